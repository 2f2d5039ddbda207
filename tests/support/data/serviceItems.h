// A service item as the tests write them: the song, slide and folder it names by id (0: none), unstored.
#pragma once

#include "data/serviceItem.h"

inline ClsPointer<ClsServiceItem> ServiceItemOf(long long idSong, long long idSlide = 0, long long idSlideFolder = 0)
{
    ClsPointer<ClsServiceItem> item(new ClsServiceItem);
    item->idSong = idSong;
    item->idSlide = idSlide;
    item->idSlideFolder = idSlideFolder;
    return item;
}
