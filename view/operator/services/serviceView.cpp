/*
 * The editor of one service builds its table from the shared service, with fixed rows for running,
 * naming, adding and deleting, and one row per item linked to that item's index in m_items. Clicks
 * are routed by row tag. The add rows pop up member pickers that answer through OnSongClicked and
 * its siblings, which store a new item at the end and rebuild. After a drag, DroppedRow reads the
 * item rows back in table order and stores the renumbered set through Sync. It then rebuilds from
 * whatever state was stored, so the row links match the rows shown.
 */
#include "view/operator/services/serviceView.h"

#include "data/serviceItemRecords.h"
#include "data/session.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "gui/views/atOnce.h"
#include "gui/widgets/messageView.h"
#include "gui/widgets/questionView.h"
#include "gui/widgets/stackView.h"
#include "view/operator/operatorWindow.h"
#include "view/operator/rows.h"
#include "view/operator/services/serviceItemTextRowView.h"
#include "view/operator/slideDisplayView.h"
#include "view/operator/slides/slideEditView.h"
#include "view/operator/slides/slideListView.h"
#include "view/operator/songs/songView.h"

namespace {

// Rows are told apart by these tags in OnRowSelected, CanPickupRow, CanDropRow and DroppedRow;
// every item row carries kItemRow whatever its kind.
enum ServiceRow {
    kRunServiceRow = 1,
    kNameRow,
    kAddSongRow,
    kAddSlideRow,
    kAddPauseRow,
    kDeleteServiceRow,
    kItemRow,
};

// A record by id through the set; an empty pointer when it cannot be loaded.
template <typename Set> ClsPointer<typename Set::Record> LoadById(Set set, long long id)
{
    // The set is taken by value, so a temporary such as ClsSongSet() can be passed straight in.
    ClsPointer<typename Set::Record> found;
    if (!set.Load(id, found))
        return ClsPointer<typename Set::Record>();
    return found;
}

} // namespace

ClsServiceView::ClsServiceView() = default;

ClsServiceView::~ClsServiceView()
{
    Free();
}

bool ClsServiceView::Init(ClsPointer<ClsService> service)
{
    // The service must be set first and must not be null: SetTitle and ReloadAll both read it.
    m_pService = service;
    SetTitle(m_pService->name);
    ReloadAll();
    // The pickers are members made once with the view; pointing them here routes their clicks to
    // OnSongClicked, OnSlideClicked and OnSlideFolderClicked.
    m_songSelectView.m_pTarget = this;
    m_slideSelectView.SetTarget(this);
    return ClsTableEditView::Init();
}

bool ClsServiceView::Free()
{
    // The rows are removed and the empty table finished before the base class frees itself.
    RemoveAllRows();
    FinishedRows();
    return ClsTableEditView::Free();
}

ClsPointer<ClsTableRowView> ClsServiceView::ItemRow(
    ClsServiceItem const& item, ClsServiceItemRecords const& records) const
{
    // The kind is chosen from the ids in the order song, slide, folder, and pause when all three
    // are zero; an item with more than one id set is shown by the first nonzero one.
    ClsPointer<ClsServiceItemTextRowView> row
        = TextRow<ClsServiceItemTextRowView>(kItemRow, ClsString(), ClsString(), 3);
    // A record that cannot be loaded leaves its row empty, as the row of a deleted one is.
    if (item.idSong) {
        if (ClsPointer<ClsSong> const song = records.Song(item)) {
            row->SetText(song->title);
            row->SetDetailText(song->artists);
        }
    } else if (item.idSlide) {
        if (ClsPointer<ClsSlide> const slide = records.Slide(item)) {
            row->SetText(slide->name);
            // A slide row gets a rendering of the slide as its end view, sized 50 by 32.
            ClsPointer<ClsSlideDisplayView> thumbnail(new ClsSlideDisplayView);
            thumbnail->Init(slide);
            SizeAtOnce(*thumbnail, 50, 32);
            row->SetEndView(thumbnail);
        }
    } else if (item.idSlideFolder) {
        if (ClsPointer<ClsSlideFolder> const folder = records.Folder(item))
            row->SetText(folder->name);
    } else {
        row->SetText("(Pause)");
    }
    return row;
}

void ClsServiceView::ReloadAll()
{
    // m_items is emptied with the rows because each item row is linked to its position in m_items,
    // which holds for this build only.
    m_items.RemoveAll();
    RemoveAllRows();
    AddHeader(HeaderRow());
    AddRow(ButtonRow(kRunServiceRow, "Run Service", kRunColour));
    AddSection();
    AddHeader(HeaderRow());
    AddRow(FieldRow(kNameRow, "Name", m_pService->name));
    AddSection();
    // The Items section exists only when there are items, so for an empty service FindItemsSection
    // fails and CanDropRow refuses every drop.
    if (!m_pService->items.IsEmpty()) {
        AddHeader(HeaderRow("Items"));
        // The records are built once from the whole item list, and ItemRow looks up each item's
        // song, slide or folder in them.
        ClsServiceItemRecords const records(m_pService->items);
        for (ClsPointer<ClsServiceItem> const& item : m_pService->items) {
            m_items.Add(item);
            ClsPointer<ClsTableRowView> row = ItemRow(*item, records);
            // Example: the third item is added as m_items[2], so GetCount() - 1 is 2 and
            // LinkedRecord later reads index 2 back for this row.
            LinkRow(*row, m_items.GetCount() - 1);
            AddRow(row);
        }
        AddFooter(FooterRow("(Drag rows down to delete them.)"));
    }
    AddSection();
    AddHeader(HeaderRow());
    AddRow(TextRow(kAddSongRow, "Add a song..."));
    AddRow(TextRow(kAddSlideRow, "Add a slide or folder..."));
    AddRow(TextRow(kAddPauseRow, "Add a pause"));
    AddSection();
    AddHeader(HeaderRow());
    AddRow(ButtonRow(kDeleteServiceRow, "Delete Service", kRemoveColour));
    AddFooter(FooterRow(ClsString()));
    FinishedRows();
}

bool ClsServiceView::hasDataChanged() const
{
    return ClsSession::GetCurrentSession()->idUser == 0;
}

ClsPointer<ClsStackableView> ClsServiceView::Self() const
{
    return ClsPointer<ClsStackableView>(GetThis());
}

bool ClsServiceView::OnRowSelected(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    // A click that finds no row is ignored; true is returned either way.
    if (!GetRow(section, row, shown))
        return true;
    switch (shown->m_nTag) {
    case kRunServiceRow: {
        // The live screen gets the service's current item list; outside an operator window nothing
        // happens.
        if (ClsOperatorWindow* window = ClsOperatorWindow::Of(*this))
            window->PresentServiceItems(m_pService->items);
        break;
    }
    case kAddSongRow:
        // The member picker is initialised afresh on each opening before it is popped up.
        m_songSelectView.Init();
        OpenPicker(m_songSelectView);
        break;
    case kAddSlideRow:
        m_slideSelectView.Init(0, true);
        OpenPicker(m_slideSelectView);
        break;
    case kAddPauseRow:
        // A pause is an item with no ids; on a failed store the table is left as it was.
        if (AddItem(0, 0, 0))
            ReloadAll();
        else
            ClsMessageView::Show("Error", "Failed to insert pause.");
        break;
    case kDeleteServiceRow: {
        ClsString message;
        message.Format(
            "Are you sure you want to delete the \"%s\" service?", static_cast<char const*>(m_pService->name));
        // The answer calls OnDelete or OnCancelDelete on this view.
        ClsOperatorWindow::AskYesNo("Delete Service", message, GetThis(), ViewCallback(&ClsServiceView::OnDelete),
            ViewCallback(&ClsServiceView::OnCancelDelete), ClsQuestionView::answerDestroys);
        break;
    }
    case kItemRow: {
        auto* stack = ClsStackView::Of(*this);
        // The item comes from m_items through the row's link, so it is the item as of the last
        // build.
        ClsPointer<ClsServiceItem> const linked = LinkedRecord(m_items, *shown);
        if (!stack || !linked)
            break;
        ClsServiceItem const& item = *linked;
        if (item.idSong) {
            // The song or slide is read from storage again by id; one that cannot be loaded opens
            // nothing.
            if (ClsPointer<ClsSong> song = LoadById(ClsSongSet(), item.idSong)) {
                ClsPointer<ClsSongView> detail(new ClsSongView);
                detail->Init(song, false);
                // Pushing with Self as the parent brings the stack back to OnPopView here when the
                // screen goes, which rebuilds the rows.
                stack->PushView(detail, Self());
            }
        } else if (item.idSlide) {
            if (ClsPointer<ClsSlide> slide = LoadById(ClsSlideSet(false), item.idSlide)) {
                ClsPointer<ClsSlideEditView> editor(new ClsSlideEditView);
                editor->Init(slide, false, ClsPointer<ClsSong>());
                stack->PushView(editor, Self());
            }
        } else if (item.idSlideFolder) {
            // A folder item opens the folder's slide list by id, without loading the folder first.
            ClsPointer<ClsSlideListView> slides(new ClsSlideListView);
            slides->Init(item.idSlideFolder);
            stack->PushView(slides, Self());
        }
        break;
    }
    default:
        break;
    }
    return true;
}

bool ClsServiceView::OnRowChanged(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    // Only the name field is handled; changes to any other row are ignored.
    if (!GetRow(section, row, shown) || shown->m_nTag != kNameRow)
        return true;
    ClsPointer<ClsTableEditRowView> const edit(shown);
    // The shared service's name changes before the store is tried, so after a failure it holds the
    // new text while the title keeps the old one.
    m_pService->name = edit->GetEditText();
    if (!m_pService->UpdateInternal())
        ClsMessageView::Show("Error", "Failed to update Service.");
    else
        SetTitle(m_pService->name);
    return true;
}

bool ClsServiceView::AddItem(long long idSong, long long idSlide, long long idSlideFolder)
{
    ClsPointer<ClsServiceItem> item(new ClsServiceItem);
    item->idService = m_pService->id;
    // The sequence is the current count, so the item follows the last: with items numbered 0 to 2
    // it gets 3.
    item->sequence = long(m_pService->items.GetCount());
    item->idSong = idSong;
    item->idSlide = idSlide;
    item->idSlideFolder = idSlideFolder;
    if (!item->Insert())
        return false;
    m_pService->items.AddTail(item);
    return true;
}

void ClsServiceView::ClosePickers()
{
    // A picker of a sub-folder stands on the one that opened it: popping only the top would leave the first.
    if (ClsOperatorWindow* window = ClsOperatorWindow::Of(*this))
        window->CloseToSwitcher();
}

void ClsServiceView::OpenPicker(ClsStackableView& picker)
{
    if (ClsOperatorWindow* window = ClsOperatorWindow::Of(*this))
        window->PopUp(ClsPointer<ClsStackableView>::NotOwning(&picker), Self());
}

bool ClsServiceView::AddPicked(
    bool picked, long long idSong, long long idSlide, long long idSlideFolder, char const* failure)
{
    // With nothing picked, AddItem is never called and the failure text is shown.
    if (picked && AddItem(idSong, idSlide, idSlideFolder))
        ReloadAll();
    else
        ClsMessageView::Show("Error", "%s", failure);
    // The pickers close after the message is raised, whatever the outcome.
    ClosePickers();
    return true;
}

bool ClsServiceView::OnSongClicked(ClsPointer<ClsSong> song)
{
    // A null song gives picked false and id 0; otherwise only the song id is set, making a song
    // item.
    return AddPicked(bool(song), song ? song->id : 0, 0, 0, "Failed to insert service item.");
}

bool ClsServiceView::OnSlideClicked(ClsPointer<ClsSlide> slide)
{
    return AddPicked(bool(slide), 0, slide ? slide->id : 0, 0, "Failed to insert service item.");
}

bool ClsServiceView::OnSlideFolderClicked(ClsPointer<ClsSlideFolder> folder)
{
    // A folder becomes a single item holding the folder's id; its slides are not copied into the
    // service.
    return AddPicked(bool(folder), 0, 0, folder ? folder->id : 0, "Failed to add folder slides.");
}

bool ClsServiceView::FindItemsSection(unsigned long& section) const
{
    // Returns the first section holding a kItemRow, which with ReloadAll's layout is section 2; on
    // false, section is left equal to the section count.
    for (section = 0; section < GetSectionCount(); section++) {
        for (unsigned long row = 0; row < GetRowCount(section); row++) {
            ClsPointer<ClsTableRowView> shown;
            if (GetRow(section, row, shown) && shown->m_nTag == kItemRow)
                return true;
        }
    }
    return false;
}

bool ClsServiceView::CanPickupRow(unsigned long section, unsigned long row, bool& copy)
{
    // copy is false, so a picked-up item row is moved, not duplicated.
    copy = false;
    ClsPointer<ClsTableRowView> shown;
    return GetRow(section, row, shown) && shown->m_nTag == kItemRow;
}

bool ClsServiceView::CanDropRow(unsigned long section, unsigned long row, bool& remove)
{
    remove = false;
    unsigned long items = 0;
    // Drops above the Items section are refused, as is every drop when no item row exists.
    if (!FindItemsSection(items) || section < items)
        return false;
    // Example: with items in section 2, a drop into the Add section 3 or the Delete section 4 is
    // accepted with remove set.
    if (section > items) {
        remove = true;
        return true;
    }
    ClsPointer<ClsTableRowView> shown;
    // Inside the Items section, a drop onto a row counts only if that row is an item row; past the
    // rows it is accepted only at exactly the end.
    if (GetRow(section, row, shown))
        return shown->m_nTag == kItemRow;
    return row == GetRowCount(section);
}

void ClsServiceView::DroppedRow(unsigned long section, unsigned long row, bool flag)
{
    (void)section;
    (void)row;
    (void)flag;
    // The arguments go unused because the order is read from the table as it now stands. The copy
    // is what gets stored, so the live service changes only when Sync succeeds.
    ClsService reordered(*m_pService);
    reordered.items.RemoveAll();
    unsigned long items = 0;
    if (FindItemsSection(items)) {
        long sequence = 0;
        // Example: items A, B, C with B dragged below the list give the copy A as 0 and C as 1; if
        // no item row is left, the copy is empty and every item goes.
        for (unsigned long index = 0; index < GetRowCount(items); index++) {
            ClsPointer<ClsTableRowView> shown;
            if (!GetRow(items, index, shown) || shown->m_nTag != kItemRow)
                continue;
            ClsPointer<ClsServiceItem> const linked = LinkedRecord(m_items, *shown);
            if (!linked)
                continue;
            // Each item is copied, so renumbering leaves m_items and the live service alone until
            // the store succeeds.
            ClsPointer<ClsServiceItem> item(new ClsServiceItem(*linked));
            item->sequence = sequence++;
            reordered.items.AddTail(item);
        }
    }
    if (!m_pService->Sync(reordered))
        ClsMessageView::Show("Error", "Failed to reorder service items.");
    else
        *m_pService = reordered;
    // The table is rebuilt in both cases, so after a failure the stored order shows again.
    ReloadAll();
}

bool ClsServiceView::OnDelete(ClsPointer<ClsView> sender)
{
    (void)sender;
    // On success the editor pops itself off its stack; on failure it stays open. SetChanged(true)
    // runs in both cases.
    if (!m_pService->Delete()) {
        ClsMessageView::Show("Error", "Failed to delete service.");
    } else if (auto* stack = ClsStackView::Of(*this)) {
        stack->PopView(GetThis());
    }
    SetChanged(true);
    return true;
}

bool ClsServiceView::OnCancelDelete(ClsPointer<ClsView> sender)
{
    (void)sender;
    return true;
}

bool ClsServiceView::OnPopView(ClsPointer<ClsStackableView> popped)
{
    (void)popped;
    ReloadAll();
    return true;
}
