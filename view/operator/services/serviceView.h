// ClsServiceView: the editor of one service, the running order of a Sunday: its name and its items (songs,
// slides, slide folders and pauses). Items are added through the song and slide pickers, which it pops up over
// the left column, opened by a click, reordered by dragging their handle and deleted by dragging them below the
// list; every change is stored at once, and a failed store says so and shows the stored state again. "Run
// Service" hands the items to the live screen. The services list makes one for each opening and pushes it on
// its stack. Loop thread only.
#pragma once

#include "data/service.h"
#include "data/slideFolder.h"
#include "data/song.h"
#include "gui/tables/tableEditView.h"
#include "view/operator/slides/slideSelectView.h"
#include "view/operator/songs/songSelectView.h"

class ClsServiceItemRecords;

class ClsServiceView : public ClsTableEditView, public ClsSongSelectViewTarget, public ClsSlideSelectViewTarget {
public:
    ClsServiceView();
    ~ClsServiceView() override;

    // Takes the service (shared with the list), titles the editor with its name (none while it is empty), builds
    // it and becomes the pickers' listener; ClsTableEditView::Init's answer.
    bool Init(ClsPointer<ClsService> service);
    void ReloadAll();
    bool Free();

    // True exactly while nobody is signed in; the service itself is not examined.
    bool hasDataChanged() const;

    // The delete question's answers. True.
    bool OnDelete(ClsPointer<ClsView> sender);
    bool OnCancelDelete(ClsPointer<ClsView> sender);

    // A screen it pushed or popped up has gone: it is built again, so that changes made there show. True.
    bool OnPopView(ClsPointer<ClsStackableView> popped) override;
    bool OnRowSelected(unsigned long section, unsigned long row) override;
    // Stores a new name. True.
    bool OnRowChanged(unsigned long section, unsigned long row) override;
    // Only item rows move, and they move themselves.
    bool CanPickupRow(unsigned long section, unsigned long row, bool& copy) override;
    // Above the items the row goes back; below them it leaves the table, which deletes its item.
    bool CanDropRow(unsigned long section, unsigned long row, bool& remove) override;
    // Stores the items in their new table order, numbered from 0, deleting those dragged out.
    void DroppedRow(unsigned long section, unsigned long row, bool flag) override;

    // A picker's choice joins the service at its end; every picker closes either way. True.
    bool OnSongClicked(ClsPointer<ClsSong> song) override;
    bool OnSlideClicked(ClsPointer<ClsSlide> slide) override;
    bool OnSlideFolderClicked(ClsPointer<ClsSlideFolder> folder) override;

    ClsPointer<ClsService> const& GetService() const { return m_pService; }
    ClsSongSelectView& GetSongPicker() { return m_songSelectView; }
    ClsSlideSelectView& GetSlidePicker() { return m_slideSelectView; }

private:
    // A new item at the end of the service, of the kind its one set id says (none: a pause), stored. False
    // when the store failed; the service's items are then unchanged.
    bool AddItem(long long idSong, long long idSlide, long long idSlideFolder);
    // After a pick, failed or not: every picker goes, down to the switcher.
    void ClosePickers();
    // Pops the picker up over the left column.
    void OpenPicker(ClsStackableView& picker);
    // A picked record joins the service, or the failure is told; then every picker goes. True.
    bool AddPicked(bool picked, long long idSong, long long idSlide, long long idSlideFolder, char const* failure);
    // The row of one item, filled from its song, slide or folder.
    ClsPointer<ClsTableRowView> ItemRow(ClsServiceItem const& item, ClsServiceItemRecords const& records) const;
    // The first section holding an item row; false when there is none.
    bool FindItemsSection(unsigned long& section) const;
    // The screen's own pointer as its stacks take it.
    ClsPointer<ClsStackableView> Self() const;

    ClsPointer<ClsService> m_pService;
    ClsSongSelectView m_songSelectView;
    ClsSlideSelectView m_slideSelectView;
    ClsArray<ClsPointer<ClsServiceItem>> m_items; // the items of the item rows of the last build
};
