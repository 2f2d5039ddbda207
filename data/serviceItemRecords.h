// ClsServiceItemRecords: the songs, free slides and slide folders a service's items name, each kind loaded with
// one query rather than one per item. The service editor lists the items through it and the playing list plays
// them, so both find the same record for an item. Loop thread only (the database's thread).
#pragma once

#include "data/serviceItem.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "data/song.h"

class ClsServiceItemRecords {
public:
    // Loads what the items name: an item names the song when it has one, else the slide, else the folder. A
    // kind that cannot be read is traced and left empty, so its items find nothing, as the items of deleted
    // records do.
    explicit ClsServiceItemRecords(ClsList<ClsPointer<ClsServiceItem>> const& items);

    // The record of the item's kind; empty when the item names none of that kind or it could not be loaded.
    ClsPointer<ClsSong> Song(ClsServiceItem const& item) const;
    ClsPointer<ClsSlide> Slide(ClsServiceItem const& item) const;
    ClsPointer<ClsSlideFolder> Folder(ClsServiceItem const& item) const;

private:
    ClsSongSet m_songs;
    ClsSlideSet m_slides { false }; // the free slides: a song's own slide is not an item's
    ClsSlideFolderSet m_folders;
};
