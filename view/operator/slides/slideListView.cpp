/*
 * Builds and drives one level of the operator's slide library as an editable table. ReloadAll
 * queries the level's folders and slides and lays them out in sections of rows; each row's m_nTag
 * picks what OnRowSelected does, and its linked index leads back into m_folders or m_slides.
 * Folder, editor and picker screens are pushed onto the parent stack above this list, and
 * OnPopView rebuilds the rows when they return, so whatever they stored shows up. Creating,
 * importing, copying, renaming, deleting and reordering each write to the database straight away,
 * then reload or push the next screen. The copy picker answers through OnSlideClicked, which
 * relies on m_pStackView having been set when the picker was opened.
 */
#include "view/operator/slides/slideListView.h"

#include "core/base/trace.h"
#include "core/storage/database.h"
#include "data/serviceItem.h"
#include "gui/graphics/surface.h"
#include "gui/tables/tableButtonRowView.h"
#include "gui/tables/tableControlRowView.h"
#include "gui/tables/tableTextRowView.h"
#include "gui/views/atOnce.h"
#include "gui/views/platformServices.h"
#include "gui/widgets/dialogView.h"
#include "gui/widgets/messageView.h"
#include "gui/widgets/questionView.h"
#include "view/operator/operatorWindow.h"
#include "view/operator/pickers/ownBackground.h"
#include "view/operator/rows.h"
#include "view/operator/slideDisplayView.h"
#include "view/operator/slides/createFolderContentView.h"
#include "view/operator/slides/slideEditView.h"
#include "view/operator/slides/slideTree.h"

namespace {

constexpr char const* s_listTitle = "Slides";
// Size given to each slide row's thumbnail view.
constexpr int kListThumbWidth = 50;
constexpr int kListThumbHeight = 32;
// The name field's place and size in the create-folder dialog.
constexpr int kNameX = 20;
constexpr int kNameY = 56;
constexpr int kNameWidth = 310;
constexpr int kNameHeight = 44;

} // namespace

ClsSlideListView::ClsSlideListView()
    : m_slides(false)
{
}

ClsSlideListView::~ClsSlideListView()
{
    ClsTableEditView::Free();
}

// m_idFolder must be set before LoadCurrentFolder, which may turn it to 0. The title set here is
// then replaced by the folder's name when the folder is found.
bool ClsSlideListView::Init(long long idFolder)
{
    ClsTableEditView::Init();
    m_idFolder = idFolder;
    SetTitle(s_listTitle);
    LoadCurrentFolder();
    ReloadAll();
    return true;
}

void ClsSlideListView::LoadCurrentFolder()
{
    // A folder that no longer exists leaves m_idFolder at 0 and m_pFolder empty. For example,
    // opening folder 42 after it was deleted loads the top level under the title "Slides".
    FindSlideFolder(m_idFolder, m_pFolder);
    SetTitle(m_pFolder ? m_pFolder->name : ClsString(s_listTitle));
}

void ClsSlideListView::ReloadAll()
{
    // A failed load is only traced; the rows are still built from whatever the lists hold.
    if (!m_folders.Load(SlideFolderFilter(m_idFolder), "name, id"))
        Trace("Failed to load slide folders: %s\n", static_cast<char const*>(m_folders.GetError()));
    if (!m_slides.Load(SlideFilter(m_idFolder), "sequence, id"))
        Trace("Failed to load slides: %s\n", static_cast<char const*>(m_slides.GetError()));
    RemoveAllRows();
    SetTitle(m_pFolder ? m_pFolder->name : ClsString(s_listTitle));
    // Every section after the first starts with its own header row.
    auto newSection = [this] {
        AddSection();
        AddHeader(HeaderRow());
    };
    // Layout example: inside a folder with 2 subfolders and 3 slides, the sections are Play
    // Folder, then the 2 folders, then the 3 slides, then the four action rows, then the folder's
    // name and delete rows. At the top level with nothing stored, only the first section is built,
    // holding the four action rows.
    AddHeader(HeaderRow());
    // Play Folder is offered only inside a folder, and only when that folder holds slides.
    if (m_pFolder && !m_slides.IsEmpty()) {
        AddRow(ButtonRow(rowPlayFolder, "Play Folder", kRunColour, true));
        newSection();
    }
    size_t folderIndex = 0;
    for (ClsPointer<ClsSlideFolder> const& folder : m_folders) {
        ClsPointer<ClsTableTextRowView> row = TextRow(rowFolder, folder->name);
        row->SetIcon(1);
        // The row keeps its index in m_folders, and LinkedRecord turns it back into the record.
        // The rows are rebuilt right after every load, so the indexes follow the lists' current
        // order.
        LinkRow(*row, folderIndex++);
        AddRow(row);
    }
    // Folders and slides get separate sections only when both exist. CanDropRow relies on this to
    // find the slides' section.
    if (!m_folders.IsEmpty() && !m_slides.IsEmpty())
        newSection();
    size_t slideIndex = 0;
    for (ClsPointer<ClsSlide> const& slide : m_slides) {
        ClsPointer<ClsTableTextRowView> row = TextRow(rowSlide, slide->name);
        row->SetIcon(3);
        ClsPointer<ClsSlideDisplayView> thumbnail(new ClsSlideDisplayView);
        thumbnail->Init(slide);
        SizeAtOnce(*thumbnail, kListThumbWidth, kListThumbHeight);
        row->SetEndView(thumbnail);
        LinkRow(*row, slideIndex++);
        AddRow(row);
    }
    // The action rows get their own section only when folder or slide rows come before them.
    if (!m_folders.IsEmpty() || !m_slides.IsEmpty())
        newSection();
    AddRow(TextRow(rowCreateSlide, "Create a text slide..."));
    AddRow(TextRow(rowImportPicture, "Import a picture slide..."));
    AddRow(TextRow(rowCopySlide, "Copy a slide..."));
    AddRow(TextRow(rowCreateFolder, "Create a folder..."));
    if (m_pFolder) {
        newSection();
        // Edits to this field are stored through OnRowChanged.
        AddRow(FieldRow(rowFolderName, "Folder Name", m_pFolder->name));
        AddRow(TextRow(rowDeleteFolder, "Delete this folder..."));
    }
    FinishedRows();
}

ClsStackView* ClsSlideListView::ParentStack() const
{
    // Null when this list is on no stack. Callers treat that as the list not being shown and do
    // nothing.
    return ClsStackView::Of(*this);
}

void ClsSlideListView::OpenEditor(ClsPointer<ClsSlide> slide)
{
    ClsStackView* stack = ParentStack();
    // A slide row whose link no longer resolves passes a null slide here and is ignored.
    if (!stack || !slide)
        return;
    ClsPointer<ClsSlideEditView> editor(new ClsSlideEditView);
    editor->Init(slide, false, ClsPointer<ClsSong>());
    // The list stays beneath the editor, and its OnPopView reloads the rows when the editor is
    // popped.
    stack->PushView(editor, ClsPointer<ClsStackableView>(GetThis()));
}

void ClsSlideListView::OpenFolder(long long idFolder)
{
    ClsStackView* stack = ParentStack();
    if (!stack)
        return;
    // The child level gets a list of its own, whose Init loads that folder.
    ClsPointer<ClsSlideListView> list(new ClsSlideListView);
    list->Init(idFolder);
    stack->PushView(list, ClsPointer<ClsStackableView>(GetThis()));
}

int ClsSlideListView::TagAt(unsigned long section, unsigned long row) const
{
    ClsPointer<ClsTableRowView> shown;
    // The row kinds start at 1, so the 0 returned for an empty position never equals rowSlide or
    // any other kind.
    return GetRow(section, row, shown) ? shown->m_nTag : 0;
}

bool ClsSlideListView::OnPopView(ClsPointer<ClsStackableView> popped)
{
    (void)popped;
    // The rows are rebuilt from the database; m_pFolder is kept as it is.
    ReloadAll();
    return true;
}

void ClsSlideListView::OnUserChange()
{
    // One that has left its stack is no longer shown.
    if (!ParentStack())
        return;
    // If the shown folder belongs to an account other than the one now signed in, the list falls
    // back to the top level.
    FindSlideFolderOfAccount(m_idFolder, m_pFolder);
    ReloadAll();
}

bool ClsSlideListView::OnRowSelected(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    if (!GetRow(section, row, shown))
        return false;
    switch (shown->m_nTag) {
    case rowCreateSlide:
        return CreateTextSlide();
    case rowImportPicture:
        ImportPictures();
        return true;
    // The picker opens at the top level without the folder choice, with this list as its target,
    // which receives the choice in OnSlideClicked.
    case rowCopySlide: {
        ClsStackView* stack = ParentStack();
        if (!stack)
            return false;
        ClsPointer<ClsSlideSelectView> picker(new ClsSlideSelectView);
        picker->SetTarget(this);
        picker->Init(0, false);
        stack->PushView(picker, ClsPointer<ClsStackableView>(GetThis()));
        // The picker can go several levels deep. OnSlideClicked uses this stack to pop back down
        // to this list.
        m_pStackView = ClsPointer<ClsStackView>(stack->GetThis()).Weak();
        return true;
    }
    case rowCreateFolder:
        ShowCreateFolder();
        return true;
    case rowDeleteFolder:
        AskDeleteFolder();
        return true;
    case rowFolder:
        // A folder row whose link no longer resolves is ignored, but it still counts as handled.
        if (ClsPointer<ClsSlideFolder> const folder = LinkedRecord(m_folders, *shown))
            OpenFolder(folder->id);
        return true;
    case rowSlide:
        OpenEditor(LinkedRecord(m_slides, *shown));
        return true;
    case rowPlayFolder:
        return PlayFolder();
    default:
        // Header rows, the folder-name row and any other row are treated as handled, with nothing
        // done.
        return true;
    }
}

bool ClsSlideListView::CreateTextSlide()
{
    ClsPointer<ClsSlide> slide(new ClsSlide);
    // The slide is inserted before the editor opens, so the editor works on a stored record. If
    // the insert fails, no editor is shown.
    slide->idUser = SlideOwner();
    slide->idFolder = m_idFolder;
    slide->sequence = ClsSlide::NextSequence(m_idFolder);
    if (!slide->Insert()) {
        ClsMessageView::Show("Error", "Failed to insert slide.");
        return false;
    }
    OpenEditor(slide);
    return true;
}

bool ClsSlideListView::PlayFolder()
{
    // This checks the slides loaded by the last reload.
    if (m_slides.IsEmpty()) {
        ClsMessageView::Show("Slides", "This folder contains no slides.");
        return false;
    }
    // The whole folder is sent as a single service item carrying only the folder's id. The result
    // is false when no operator window holds this list or presenting fails.
    ClsPointer<ClsServiceItem> item(new ClsServiceItem);
    item->idSlideFolder = m_idFolder;
    ClsList<ClsPointer<ClsServiceItem>> items;
    items.AddTail(item);
    ClsOperatorWindow* window = ClsOperatorWindow::Of(*this);
    return window && window->PresentServiceItems(items);
}

bool ClsSlideListView::PictureExtension(ClsString const& path, ClsString& extension)
{
    // The background chooser's own endings, less its videos.
    ClsString stored;
    if (!OwnBackgroundExtension(path, stored) || stored == ".webm")
        return false;
    extension = stored;
    return true;
}

bool ClsSlideListView::ImportPictures()
{
    ClsList<ClsString> types;
    for (char const* type : { "jpg", "jpeg", "png", "tiff" })
        types.AddTail(type);
    ClsList<ClsString> paths;
    // Cancelling the chooser returns false without a reload.
    if (!chooseFiles(types, paths))
        return false;
    bool whole = true;
    for (ClsString const& path : paths) {
        ClsString extension;
        // Each path is checked again by its ending, whatever filter the chooser applied.
        if (!PictureExtension(path, extension)) {
            ClsMessageView::Show("Error", "Only JPG, PNG or TIFF files are supported.");
            whole = false;
            break;
        }
        ClsString name;
        ClsSurface picture;
        // Any result other than imported ends the loop; the slides stored before it remain.
        eOwnImport const copied = CopyOwnPicture(path, extension, g_ownSmallWidth, g_ownSmallHeight, name, picture);
        if (copied != eOwnImport::imported) {
            // The background chooser's words for a picture that cannot be read.
            ClsMessageView::Show(
                "Error", copied == eOwnImport::unreadable ? "Failed to load picture" : "Failed to copy picture.");
            whole = false;
            break;
        }
        ClsSlide slide;
        slide.idUser = SlideOwner();
        slide.idFolder = m_idFolder;
        // The sequence is asked for again for each file, after the previous slide's insert.
        slide.sequence = ClsSlide::NextSequence(m_idFolder);
        // For example, the name "abc" with ".png" gives the background "User/abc.png".
        slide.background = ClsString(strUserPrefix) + name + extension;
        if (!slide.Insert()) {
            ClsMessageView::Show("Error", "Failed to insert slide.");
            whole = false;
            break;
        }
    }
    // Also after a failure: the pictures stored before it are shown at once.
    ReloadAll();
    return whole;
}

void ClsSlideListView::ShowCreateFolder()
{
    // Without a default modal host, no dialog is shown.
    if (!ClsView::s_pDefaultModal)
        return;
    // The field is kept in a member so that OnCreateFolderDialog can read its text.
    m_pFolderNameEdit = ClsPointer<ClsEditView>(new ClsEditView);
    m_pFolderNameEdit->Init();
    m_pFolderNameEdit->SetHint("Folder name");
    m_pFolderNameEdit->SetMultiline(false);
    PlaceAtOnce(*m_pFolderNameEdit, kNameX, kNameY, kNameWidth, kNameHeight);
    ClsPointer<ClsCreateFolderContentView> content(new ClsCreateFolderContentView);
    SizeAtOnce(*content, ClsCreateFolderContentView::kWidth, ClsCreateFolderContentView::kHeight);
    content->AddChild(ClsPointer<ClsView>(m_pFolderNameEdit));
    ClsPointer<ClsDialogView> dialog(
        new ClsDialogView(GetThis(), ViewCallback(&ClsSlideListView::OnCreateFolderDialog), content));
    dialog->Init();
    // Leaving the name field moves focus to the dialog's OK button.
    m_pFolderNameEdit->SetNext(ClsPointer<ClsFocusView>::NotOwning(&dialog->GetOKButton()));
    ClsView::s_pDefaultModal->PushModal(ClsPointer<ClsView>(dialog));
    m_pFolderNameEdit->SetFocus();
}

bool ClsSlideListView::OnCreateFolderDialog(ClsPointer<ClsView> sender)
{
    // Any sender that is not a dialog is refused.
    if (!dynamic_cast<ClsDialogView*>(sender.Get()))
        return false;
    auto* dialog = static_cast<ClsDialogView*>(sender.Get());
    if (!dialog->m_bOK) {
        if (ClsView::s_pDefaultModal)
            ClsView::s_pDefaultModal->PopModal();
        m_pFolderNameEdit = ClsPointer<ClsEditView>();
        return true;
    }
    ClsString name = m_pFolderNameEdit ? m_pFolderNameEdit->GetText() : ClsString();
    name.Trim(false);
    // A name left empty after Trim shows a message and returns false without popping the dialog,
    // so the operator can type again.
    if (name.IsEmpty()) {
        ClsMessageView::Show("Folder Name", "Please enter a folder name.");
        return false;
    }
    // The dialog is popped before the insert, so a failure message appears on its own and the
    // folder is not opened.
    if (ClsView::s_pDefaultModal)
        ClsView::s_pDefaultModal->PopModal();
    m_pFolderNameEdit = ClsPointer<ClsEditView>();
    ClsSlideFolder folder;
    folder.idUser = SlideOwner();
    folder.idParent = m_idFolder;
    folder.name = name;
    if (!folder.Insert()) {
        ClsMessageView::Show("Error", "Failed to create folder.");
        return true;
    }
    // The new folder opens at once as the next screen, using the id the insert left in folder.id.
    OpenFolder(folder.id);
    return true;
}

void ClsSlideListView::AskDeleteFolder()
{
    ClsOperatorWindow::AskYesNo("Delete Folder",
        "Are you sure you want to delete this folder?\n\nThe folder must be empty.", GetThis(),
        ViewCallback(&ClsSlideListView::OnDeleteFolder), ViewCallback(&ClsSlideListView::OnCancelDeleteFolder),
        ClsQuestionView::answerDestroys);
}

bool ClsSlideListView::OnDeleteFolder(ClsPointer<ClsView> sender)
{
    (void)sender;
    ClsStackView* stack = ParentStack();
    // Delete decides whether the folder may go; this list only reports a failure. On success, the
    // list pops itself, and the level beneath reloads through its OnPopView.
    if (m_pFolder && m_pFolder->Delete()) {
        if (stack)
            stack->PopView(GetThis());
        return true;
    }
    ClsMessageView::Show(
        "Error", "Failed to delete folder. Make sure it contains no folders or slides and is not used by a service.");
    return true;
}

bool ClsSlideListView::OnCancelDeleteFolder(ClsPointer<ClsView> sender)
{
    (void)sender;
    return true;
}

// Only the folder-name row inside a folder is stored; every other change is accepted without
// action.
bool ClsSlideListView::OnRowChanged(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    if (!m_pFolder || !GetRow(section, row, shown) || shown->m_nTag != rowFolderName)
        return true;
    auto* field = dynamic_cast<ClsTableEditRowView*>(shown.Get());
    if (!field)
        return true;
    ClsString const old = m_pFolder->name;
    m_pFolder->name = field->GetEditText();
    if (m_pFolder->Update()) {
        SetTitle(m_pFolder->name);
    } else {
        // The old name is restored, so m_pFolder matches the stored record after a failed update.
        m_pFolder->name = old;
        ClsMessageView::Show("Error", "Failed to rename folder.");
    }
    return true;
}

bool ClsSlideListView::SectionHoldsSlide(unsigned long section) const
{
    for (unsigned long row = 0; row < GetRowCount(section); row++) {
        if (TagAt(section, row) == rowSlide)
            return true;
    }
    return false;
}

bool ClsSlideListView::CanPickupRow(unsigned long section, unsigned long row, bool& copy)
{
    copy = false;
    // Only slide rows can be dragged, and a drag always moves the row, never copies it.
    return TagAt(section, row) == rowSlide;
}

bool ClsSlideListView::CanDropRow(unsigned long section, unsigned long row, bool& copy)
{
    copy = false;
    // Starts at the section count, which stands for no section holding slides; it then becomes the
    // first section that shows a slide.
    unsigned long slideSection = GetSectionCount();
    for (unsigned long candidate = 0; candidate < GetSectionCount(); candidate++) {
        if (SectionHoldsSlide(candidate)) {
            slideSection = candidate;
            break;
        }
    }
    // Sections after the slides' section are refused. In an earlier section, the row test below
    // fails, because only slide rows and a slide section's end are accepted.
    if (section >= GetSectionCount() || section > slideSection)
        return false;
    // The table counts the target among the rows without the one being dragged.
    ClsPointer<ClsTableRowView> const dragged = GetDraggedRow();
    unsigned long index = 0;
    for (unsigned long shown = 0; shown < GetRowCount(section); shown++) {
        ClsPointer<ClsTableRowView> candidate;
        if (!GetRow(section, shown, candidate) || candidate.Get() == dragged.Get())
            continue;
        if (index == row)
            return candidate->m_nTag == rowSlide;
        index++;
    }
    return row == index && SectionHoldsSlide(section);
}

// The arguments are ignored: the new order is read from the table as it now shows the rows.
void ClsSlideListView::DroppedRow(unsigned long section, unsigned long row, bool copy)
{
    (void)section;
    (void)row;
    (void)copy;
    // The slides take the positions 0, 1, 2 ... in the order the table shows them, all or none.
    bool const stored = ClsDatabase::GetSingleton()->InTransaction([this] {
        long counter = 0;
        for (unsigned long s = 0; s < GetSectionCount(); s++) {
            for (unsigned long r = 0; r < GetRowCount(s); r++) {
                ClsPointer<ClsTableRowView> shown;
                if (!GetRow(s, r, shown) || shown->m_nTag != rowSlide)
                    continue;
                ClsPointer<ClsSlide> const slide = LinkedRecord(m_slides, *shown);
                // Only sequences that change are written. For example, shown order C, A, B with
                // sequences 5, 0, 1 becomes 0, 1, 2, so all three are updated.
                if (slide && slide->sequence != counter) {
                    slide->sequence = counter;
                    if (!slide->Update())
                        return false;
                }
                counter++;
            }
        }
        return true;
    });
    if (!stored)
        ClsMessageView::Show("Error", "Failed to reorder slides.");
    // The list always reloads, so after a failure the stored order is shown again, not the dragged
    // one.
    ReloadAll();
}

bool ClsSlideListView::OnSlideClicked(ClsPointer<ClsSlide> chosen)
{
    if (!chosen)
        return false;
    ClsPointer<ClsSlide> copy(new ClsSlide);
    *copy = *chosen;
    // The copy takes every field of the chosen slide. Its id is cleared and its owner, folder and
    // sequence are set for this level before Insert.
    copy->id = 0;
    copy->idUser = SlideOwner();
    copy->idFolder = m_idFolder;
    copy->sequence = ClsSlide::NextSequence(m_idFolder);
    if (!copy->Insert()) {
        ClsMessageView::Show("Error", "Failed to insert slide.");
        return false;
    }
    ClsPointer<ClsSlideEditView> editor(new ClsSlideEditView);
    editor->Init(copy, false, ClsPointer<ClsSong>());
    // PopToView removes the picker levels down to this list, and the copy's editor is then pushed
    // above it. Without a stack, or when the pop fails, the result is false.
    if (!m_pStackView || !m_pStackView->PopToView(GetThis()))
        return false;
    m_pStackView->PushView(editor, ClsPointer<ClsStackableView>(GetThis()));
    return true;
}
