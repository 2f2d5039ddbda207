// What the slide screens share about the slide-folder tree: the filters that pick one level of it for the
// signed-in user (or the shared folders when nobody is signed in) and the look-up of a level's own folder. Loop
// thread only.
#pragma once

#include "data/slide.h"
#include "data/slideFolder.h"

// The folders directly inside idFolder (0 the top level) that belong to the signed-in user, or to nobody
// while nobody is signed in.
ClsString SlideFolderFilter(long long idFolder);
// The slides directly inside idFolder (0 the top level), whoever owns them.
ClsString SlideFilter(long long idFolder);
// The folder whose id idFolder holds; a folder that is gone turns idFolder to 0, the top level. The folder is
// empty at the top level.
void FindSlideFolder(long long& idFolder, ClsPointer<ClsSlideFolder>& folder);
// As FindSlideFolder, after a change of account: a folder of another account than the one signed in (signed out,
// any account's) is out of the library shown, and idFolder turns to 0 as for a folder that is gone.
void FindSlideFolderOfAccount(long long& idFolder, ClsPointer<ClsSlideFolder>& folder);
// The user new slides and folders belong to: the signed-in one, or 0 (nobody) when signed out.
long long SlideOwner();
