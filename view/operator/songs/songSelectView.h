// ClsSongSelectView: the song picker a service editor pops up over the left column for "Add a song...": the
// library by id, or, while it is empty, an offer to import one, which goes to the listener at once. The
// editor holds it by value, points m_pTarget at itself and initialises it afresh at every use. Loop thread
// only.
#pragma once

#include "data/song.h"
#include "gui/tables/tableView.h"

// The picker's listener. Called on the loop thread with the chosen song, a stored record; its answer is the
// picker's.
class ClsSongSelectViewTarget {
public:
    virtual bool OnSongClicked(ClsPointer<ClsSong> song) = 0;

protected:
    ~ClsSongSelectViewTarget() = default;
};

class ClsSongSelectView : public ClsTableView {
public:
    // Titles the picker "Select a song" and loads it; ClsTableView::Init's answer.
    bool Init();
    void ReloadAll();

    // A song row goes to the listener; the import row imports and hands over the new song. False when nothing
    // was handed over.
    bool OnRowSelected(unsigned long section, unsigned long row) override;

    ClsSongList m_songs;
    // Held, not owned: the editor that holds the picker outlives it.
    ClsSongSelectViewTarget* m_pTarget = nullptr;
};
