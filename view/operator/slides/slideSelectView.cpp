/*
 * Builds one level of the slide picker as a plain table and sends choices to its target. Folder
 * rows push another picker for the child level with the same target and folder option. Slide rows
 * and "Add this folder" call the target, and the empty-level row pushes a slides list for that
 * level. Each row carries a tag for its kind and an index into m_folders or m_slides.
 */
#include "view/operator/slides/slideSelectView.h"

#include "core/base/trace.h"
#include "gui/tables/tableTextRowView.h"
#include "gui/views/atOnce.h"
#include "gui/widgets/stackView.h"
#include "view/operator/rows.h"
#include "view/operator/slideDisplayView.h"
#include "view/operator/slides/slideListView.h"
#include "view/operator/slides/slideTree.h"

namespace {

constexpr char const* s_pickerTitle = "Select a slide";
constexpr int kSlidePickerThumbWidth = 50;
constexpr int kSlidePickerThumbHeight = 32;

} // namespace

ClsSlideSelectView::ClsSlideSelectView()
    : m_slides(false)
{
}

ClsSlideSelectView::~ClsSlideSelectView()
{
    ClsTableView::Free();
}

bool ClsSlideSelectView::Init(long long idFolder, bool allowFolder)
{
    ClsTableView::Init();
    SetTitle(s_pickerTitle);
    m_idFolder = idFolder;
    m_bAllowFolder = allowFolder;
    LoadCurrentFolder();
    ReloadAll();
    return true;
}

void ClsSlideSelectView::LoadCurrentFolder()
{
    // A folder that no longer exists turns m_idFolder to 0, so the picker shows the top level.
    FindSlideFolder(m_idFolder, m_pFolder);
}

void ClsSlideSelectView::ReloadAll()
{
    RemoveAllRows();
    SetTitle(m_pFolder ? m_pFolder->name : ClsString(s_pickerTitle));
    // The folder choice gets its own first section, and only inside a folder opened with
    // allowFolder.
    if (m_pFolder && m_bAllowFolder) {
        ClsPointer<ClsTableTextRowView> row = TextRow(rowAddFolder, "Add this folder");
        row->SetDetailText("Uses its current slides and order");
        AddRow(row);
        AddSection();
    }
    if (!m_folders.Load(SlideFolderFilter(m_idFolder), "name, id"))
        Trace("Failed to load slide folders: %s\n", static_cast<char const*>(m_folders.GetError()));
    if (!m_slides.Load(SlideFilter(m_idFolder), "sequence, id"))
        Trace("Failed to load slides: %s\n", static_cast<char const*>(m_slides.GetError()));
    size_t folderIndex = 0;
    for (ClsPointer<ClsSlideFolder> const& folder : m_folders) {
        ClsPointer<ClsTableTextRowView> row = TextRow(rowFolder, folder->name);
        row->SetIcon(1);
        LinkRow(*row, folderIndex++);
        AddRow(row);
    }
    // The offer to add slides appears, after any folder rows, only when the level has no slides.
    if (m_slides.IsEmpty())
        AddRow(TextRow(rowAddSlides, "Add your own slides here..."));
    size_t slideIndex = 0;
    for (ClsPointer<ClsSlide> const& slide : m_slides) {
        ClsPointer<ClsTableTextRowView> row = TextRow(rowSlide, slide->name);
        ClsPointer<ClsSlideDisplayView> thumbnail(new ClsSlideDisplayView);
        thumbnail->Init(slide);
        SizeAtOnce(*thumbnail, kSlidePickerThumbWidth, kSlidePickerThumbHeight);
        row->SetEndView(thumbnail);
        LinkRow(*row, slideIndex++);
        AddRow(row);
    }
    FinishedRows();
}

bool ClsSlideSelectView::OnPopView(ClsPointer<ClsStackableView> popped)
{
    (void)popped;
    // The folder record is read again, because a slides list pushed from here may have renamed or
    // deleted this folder.
    LoadCurrentFolder();
    ReloadAll();
    return true;
}

void ClsSlideSelectView::OnUserChange()
{
    if (!ClsStackView::Of(*this))
        return;
    FindSlideFolderOfAccount(m_idFolder, m_pFolder);
    ReloadAll();
}

bool ClsSlideSelectView::OnRowSelected(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    if (!GetRow(section, row, shown))
        return false;
    auto* stack = ClsStackView::Of(*this);
    switch (shown->m_nTag) {
    case rowFolder: {
        ClsPointer<ClsSlideFolder> const folder = LinkedRecord(m_folders, *shown);
        if (!folder || !stack)
            return false;
        ClsPointer<ClsSlideSelectView> next(new ClsSlideSelectView);
        // The child picker gets the same target pointer, which it does not own, and the same
        // folder option.
        next->SetTarget(m_pTarget);
        next->Init(folder->id, m_bAllowFolder);
        stack->PushView(next, ClsPointer<ClsStackableView>(GetThis()));
        return true;
    }
    case rowSlide: {
        ClsPointer<ClsSlide> const slide = LinkedRecord(m_slides, *shown);
        // The result is false for a stale link, a missing target or a target that refuses, which
        // keeps the picker where it is.
        return slide && m_pTarget && m_pTarget->OnSlideClicked(slide);
    }
    case rowAddFolder:
        return m_pFolder && m_pTarget && m_pTarget->OnSlideFolderClicked(m_pFolder);
    case rowAddSlides: {
        if (!stack)
            return false;
        ClsPointer<ClsSlideListView> list(new ClsSlideListView);
        list->Init(m_idFolder);
        stack->PushView(list, ClsPointer<ClsStackableView>(GetThis()));
        return true;
    }
    default:
        return false;
    }
}
