// A song for the tests that need the player to play: three seconds of audio in two pages, "Grace verse" and
// "Grace chorus". Its audio goes into the support folder's "cache/" before the core starts; its record into the
// library on the loop thread, once the database is open.
#pragma once

#include "data/song.h"
#include "tests/support/core/mp3Files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// support: the support folder, ending in "/".
inline void WriteSongAudio(std::string const& support)
{
    std::filesystem::create_directory(support + "cache");
    WriteWave(support + "song.wav", 44100, 2, 44100 * 3, false);
    ASSERT_TRUE(EncodeMP3(support + "song.wav", support + "cache/song.mp3"));
}

inline void InsertSong()
{
    ClsSong song;
    song.filename = "song.mp3";
    song.title = "Grace";
    song.duration = 3;
    song.slide = ClsPointer<ClsSlide>(new ClsSlide);
    song.slide->SetText("Grace verse\n\nGrace chorus");
    ASSERT_TRUE(song.Insert()) << song.GetError();
}
