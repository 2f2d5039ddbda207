// ClsSongTitlesView: the Songs tab until its song list is built: the library's songs by title, loaded afresh
// whenever the tab comes on screen. A click hands the song to the live screen and brings the live side in. The
// prepare side owns it by value. Loop thread only.
#pragma once

#include "data/song.h"
#include "gui/tables/tableView.h"

class ClsSongTitlesView : public ClsTableView {
public:
    // Loads the songs and builds a row for each. A library that cannot be read shows no rows.
    void ReloadAll();

    ClsSongList const& GetSongs() const { return m_songs; }

    bool OnShow(bool shown) override;
    // The song of the row goes live. False when the live screen refused it.
    bool OnRowSelected(unsigned long section, unsigned long row) override;

private:
    ClsSongList m_songs;
};
