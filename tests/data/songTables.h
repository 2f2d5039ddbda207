// The tables songs live in, stepped up to the current version in the order of the start-up upgrade, so that the
// slides' rebuilds run while the songs table already refers to theirs; for the song tests and the contract suite.
#pragma once

#include "data/slide.h"
#include "data/slideFolder.h"
#include "data/song.h"

inline bool CreateSongTables()
{
    // Foreign keys on a table that does not exist refuse every write, even of NULL.
    if (!ClsDatabase::GetSingleton()->ExecuteSQL("CREATE TABLE IF NOT EXISTS Users (id INTEGER PRIMARY KEY)"))
        return false;
    for (long from = 0; from < 5; from++) {
        if (!ClsSlideFolder::Upgrade(from, from + 1) || !ClsSlide::Upgrade(from, from + 1)
            || !ClsSong::Upgrade(from, from + 1))
            return false;
    }
    return true;
}
