// The tables of slides, slide folders and the songs that point at slides, brought to the current version by
// their own schema steps, for the slide and folder tests and the record contract suite.
#pragma once

#include "data/address.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "data/song.h"
#include "data/user.h"

// The owners' tables step first, then folders, slides and songs, as at start-up: foreign keys refuse every
// write to a table whose parent table is missing, the slides' step to version 2 needs the folders table, and
// which slides are songs' slides is read from the songs table.
inline bool CreateSlideTables()
{
    for (long from = 0; from < 5; from++) {
        if (!ClsAddress::Upgrade(from, from + 1) || !ClsUser::Upgrade(from, from + 1)
            || !ClsSlideFolder::Upgrade(from, from + 1) || !ClsSlide::Upgrade(from, from + 1)
            || !ClsSong::Upgrade(from, from + 1))
            return false;
    }
    return true;
}
