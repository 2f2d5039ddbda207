// The tables slides and slide folders live in, brought to the current version by their own schema steps, for
// the slide and folder tests and the record contract suite.
#pragma once

#include "data/slide.h"
#include "data/slideFolder.h"

#include <gtest/gtest.h>

// Folders step before slides, as at start-up: the slides' step to version 2 needs the folders table.
inline bool CreateSlideTables()
{
    // Foreign keys on a table that does not exist refuse every write, even of NULL; the owners' table comes
    // first at start-up.
    if (!ClsDatabase::GetSingleton()->ExecuteSQL("CREATE TABLE IF NOT EXISTS Users (id INTEGER PRIMARY KEY)"))
        return false;
    for (long from = 0; from < 5; from++) {
        if (!ClsSlideFolder::Upgrade(from, from + 1) || !ClsSlide::Upgrade(from, from + 1))
            return false;
    }
    // A slide is a song's slide when a song points at it; only that column of Songs matters here.
    return ClsDatabase::GetSingleton()->ExecuteSQL(
        "CREATE TABLE IF NOT EXISTS Songs (id INTEGER PRIMARY KEY, idSlide INTEGER NOT NULL)");
}
