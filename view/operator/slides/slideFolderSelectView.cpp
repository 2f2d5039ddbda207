/*
 * Lists one level of the slide-folder tree as a move target and hands the choice to its target.
 * Init opens a level, ReloadAll fills a "here" row plus one row per subfolder linked to m_folders
 * by index, and OnRowSelected either chooses a folder through SelectFolder or pushes a deeper
 * picker that shares the target and return view, so an accepted choice pops every level at once.
 */
#include "view/operator/slides/slideFolderSelectView.h"

#include "core/base/trace.h"
#include "gui/tables/tableTextRowView.h"
#include "gui/widgets/stackView.h"
#include "view/operator/rows.h"
#include "view/operator/slides/slideTree.h"

ClsSlideFolderSelectView::ClsSlideFolderSelectView() = default;

ClsSlideFolderSelectView::~ClsSlideFolderSelectView()
{
    ClsTableView::Free();
}

bool ClsSlideFolderSelectView::Init(long long idFolder)
{
    // The slide editor opens the one it holds again each time.
    if (!GetScrollView().GetParent())
        ClsTableView::Init();
    m_idFolder = idFolder;
    LoadCurrentFolder();
    ReloadAll();
    return true;
}

void ClsSlideFolderSelectView::SetReturnView(ClsPointer<ClsView> view)
{
    m_pReturnView = view.Weak();
}

void ClsSlideFolderSelectView::LoadCurrentFolder()
{
    FindSlideFolder(m_idFolder, m_pFolder);
}

void ClsSlideFolderSelectView::ReloadAll()
{
    RemoveAllRows();
    // With no folder found, as at the top level, the title reads "Move Slide".
    SetTitle(m_pFolder ? m_pFolder->name : ClsString("Move Slide"));
    AddHeader(HeaderRow("Move to..."));
    AddRow(TextRow(rowHere, m_pFolder ? "(Here)" : "(Top Level)"));
    AddSection();
    AddHeader(HeaderRow());
    if (!m_folders.Load(SlideFolderFilter(m_idFolder), "name, id"))
        Trace("Failed to load slide folders: %s\n", static_cast<char const*>(m_folders.GetError()));
    size_t folderIndex = 0;
    for (ClsPointer<ClsSlideFolder> const& folder : m_folders) {
        ClsPointer<ClsTableTextRowView> row = TextRow(rowFolder, folder->name);
        if (HasChildFolders(folder->id))
            row->SetIcon(1);
        // The index ties the row to its record in m_folders for LinkedRecord in OnRowSelected.
        LinkRow(*row, folderIndex++);
        AddRow(row);
    }
    FinishedRows();
}

bool ClsSlideFolderSelectView::HasChildFolders(long long idFolder)
{
    // The user's own subfolders only: another user's would open a level that shows nothing.
    ClsSlideFolderList children;
    return children.Load(SlideFolderFilter(idFolder), ClsString()) && !children.IsEmpty();
}

bool ClsSlideFolderSelectView::SelectFolder(long long idFolder)
{
    if (!m_pTarget || !m_pTarget->OnSlideFolderClicked(idFolder))
        return false;
    auto* stack = ClsStackView::Of(*this);
    // Pops straight back to the return view, past any deeper pickers.
    return stack && stack->PopToView(m_pReturnView);
}

void ClsSlideFolderSelectView::OnUserChange()
{
    if (!ClsStackView::Of(*this))
        return;
    FindSlideFolderOfAccount(m_idFolder, m_pFolder);
    ReloadAll();
}

bool ClsSlideFolderSelectView::OnRowSelected(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    if (!GetRow(section, row, shown))
        return false;
    switch (shown->m_nTag) {
    case rowHere:
        return SelectFolder(m_idFolder);
    case rowFolder: {
        ClsPointer<ClsSlideFolder> const folder = LinkedRecord(m_folders, *shown);
        if (!folder)
            return false;
        long long const idFolder = folder->id;
        // A folder without subfolders is chosen at once; one with subfolders opens a new owned
        // picker on it.
        if (!HasChildFolders(idFolder))
            return SelectFolder(idFolder);
        auto* stack = ClsStackView::Of(*this);
        if (!stack)
            return false;
        ClsPointer<ClsSlideFolderSelectView> next(new ClsSlideFolderSelectView);
        // Sharing the target and return view lets a choice made deep down still reach the opener
        // and pop back to it.
        next->m_pTarget = m_pTarget;
        next->m_pReturnView = m_pReturnView;
        next->Init(idFolder);
        stack->PushView(next, ClsPointer<ClsStackableView>(GetThis()));
        return true;
    }
    default:
        return false;
    }
}
