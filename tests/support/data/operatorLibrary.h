// A library as an operator makes it on a computer, for the tests of what becomes of it when the server forgets the
// computer: a slide folder with a slide in it, a song with its lyrics, and a service of the song, the slide and the
// folder, all of one owner (0: made signed out). Needs the tables of slides, songs and services.
#pragma once

#include "data/service.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "data/song.h"
#include "tests/support/data/serviceItems.h"

#include <gtest/gtest.h>

struct OperatorLibrary {
    long long song = 0;
    long long slide = 0;
    long long folder = 0;
    long long service = 0;
};

inline OperatorLibrary MakeOperatorLibrary(long long owner)
{
    ClsSlideFolder folder;
    folder.idUser = owner;
    folder.name = "Notices";
    EXPECT_TRUE(folder.Insert()) << folder.GetError();
    ClsSlide slide;
    slide.idUser = owner;
    slide.idFolder = folder.id;
    slide.name = "Welcome";
    slide.SetText("Welcome to the Easter service");
    EXPECT_TRUE(slide.Insert()) << slide.GetError();
    ClsSong song;
    song.idUser = owner;
    song.title = "Grace";
    song.filename = "grace.mp3";
    song.slide = ClsPointer<ClsSlide>(new ClsSlide);
    song.slide->idUser = owner;
    song.slide->SetText("Grace verse");
    EXPECT_TRUE(song.Insert()) << song.GetError();
    ClsService service;
    service.idUser = owner;
    service.name = "Easter";
    service.items.AddTail(ServiceItemOf(song.id));
    service.items.AddTail(ServiceItemOf(0, slide.id));
    service.items.AddTail(ServiceItemOf(0, 0, folder.id));
    EXPECT_TRUE(service.Insert()) << service.GetError();
    return { song.id, slide.id, folder.id, service.id };
}
