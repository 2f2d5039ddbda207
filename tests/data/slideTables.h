// The tables slides and slide folders live in, brought to the current version by their own schema steps, for
// the slide and folder tests and the record contract suite.
#pragma once

#include "data/address.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "data/user.h"

#include <gtest/gtest.h>

// The owners' tables step first, then folders, then slides, as at start-up: foreign keys refuse every write to
// a table whose parent table is missing, and the slides' step to version 2 needs the folders table.
inline bool CreateSlideTables()
{
    for (long from = 0; from < 5; from++) {
        if (!ClsAddress::Upgrade(from, from + 1) || !ClsUser::Upgrade(from, from + 1)
            || !ClsSlideFolder::Upgrade(from, from + 1) || !ClsSlide::Upgrade(from, from + 1))
            return false;
    }
    // A slide is a song's slide when a song points at it; only that column of Songs matters here.
    return ClsDatabase::GetSingleton()->ExecuteSQL(
        "CREATE TABLE IF NOT EXISTS Songs (id INTEGER PRIMARY KEY, idSlide INTEGER NOT NULL)");
}
