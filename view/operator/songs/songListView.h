// ClsSongListView: the Songs tab of the prepare side: the library by title and subtitle, each song opening its
// detail on the tab's stack, and "Import New Song..." to add one from an MP3 file. It loads when initialised,
// after an import, and on coming back from the detail of a song it opened, listed or just imported (which may
// have renamed or deleted it). The prepare side holds it by value. Loop thread only.
#pragma once

#include "data/song.h"
#include "gui/tables/tableView.h"

class ClsSongListView : public ClsTableView {
public:
    // Titles the list "Songs" and loads it; ClsTableView::Init's answer.
    bool Init();
    // A library that cannot be read keeps the songs loaded before.
    void ReloadAll();

    // Reloads once after the detail of a song it opened was popped. True.
    bool OnPopView(ClsPointer<ClsStackableView> popped) override;
    // A song opens its detail; the import row imports and opens the new song's. True.
    bool OnRowSelected(unsigned long section, unsigned long row) override;

    ClsSongList const& GetSongs() const { return m_songs; }

private:
    // Pushes the song's detail in library mode on the stack that holds the list; the list reloads when it comes
    // back.
    void OpenSong(ClsPointer<ClsSong> const& song);

    ClsSongList m_songs;
    bool m_bReloadOnPop = false;
};
