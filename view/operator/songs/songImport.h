// Importing a song from an MP3 file the operator chooses: the file is copied into the support folder's "cache/"
// and its tags become a new song with its lyrics slide, stored at once. The songs list and the song picker
// both offer it. Loop thread only; the file chooser blocks the loop while it is up.
#pragma once

#include "data/song.h"

// Asks for the file and imports it. True with the stored song; false when the chooser was cancelled or the
// import failed (the copy made for it removed again, and a failure the operator should know of shown).
// A file of the same name already in "cache/" serves when its bytes are the same; otherwise the copy takes
// the first free name "name-2.mp3", "name-3.mp3" and so on, so that no song ever plays another's audio.
bool ImportSong(ClsPointer<ClsSong>& song);

// The name the chosen file has in "cache/", and whether this import copied it there. False when no copy
// could be made; nothing else is then left behind.
bool PlaceSongFile(ClsString const& chosen, ClsString& name, bool& copied);
