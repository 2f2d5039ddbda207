// The reader of the ID3 tags of song files: ID3v2.3 and v2.4 text, lyrics, comment and user text frames in
// their four text encodings, the ID3v1 block as a fallback, and the split of "Title (Subtitle)". Song import
// (data/song.h) hands it the whole file; it needs nothing but the core, so the fuzz target can drive it alone.
#pragma once

#include "core/base/string2.h"

#include <cstddef>

// What a song takes from its tags. The caller fills it with the song's current values: frames found replace
// them, while the ID3v1 block and the title split fill only what is still empty.
struct ClsSongTags {
    ClsString title;
    ClsString subtitle;
    ClsString artists;
    ClsString key;
    long bpm = 0;
    long ccli = 0;
    // The text of the last unsynchronised-lyrics frame, else of the first comment with text.
    ClsString lyrics;
    // Set once any ID3v2 frame was read: the song's slide then takes lyrics, even an empty text.
    bool lyricsRead = false;
};

// Reads the tags of a whole file held in memory. Every size and offset is checked against length, so a
// damaged or hostile tag gives what could be read before the damage and never a read outside the data.
void ReadSongTags(unsigned char const* data, size_t length, ClsSongTags& tags);

// Frame text (encoding byte first: 0 ISO-8859-1, 1 UTF-16 with an optional byte-order mark, 2 UTF-16BE,
// 3 UTF-8) as UTF-8, up to its first NUL. Empty for no data or another encoding. UTF-8 text is copied byte
// for byte, valid or not; a lone UTF-16 surrogate becomes "?".
ClsString DecodeTagText(unsigned char const* data, size_t length);
// Drops tabs, line feeds, carriage returns and spaces from both ends.
void TrimTagText(ClsString& text);
// Leading white space, an optional "-", then decimal digits up to the first other character; 0 without a
// digit. Values beyond the range of long give its limit.
long TagTextToLong(char const* text);
