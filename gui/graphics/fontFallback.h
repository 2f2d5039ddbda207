// Glyph fallback: the installed font that draws a character the chosen font lacks, found through fontconfig.
// ClsFont asks once per character it cannot draw itself and keeps what it measured and rendered, so text that
// the chosen font covers never comes here. Any thread may ask: fontconfig is not safe to call from two threads
// at once, so every call into it is made under one lock, and the answers are kept for the life of the process.
#pragma once

#include "core/base/string2.h"

// A face of an installed font file: its path and its index within the file (a collection holds several).
struct ClsFallbackFont {
    ClsString path;
    int index = 0;
    bool operator==(ClsFallbackFont const& other) const { return index == other.index && path == other.path; }
};

// The font that has an outline glyph for the character, bold or regular as the asking font is. A font given
// before for another character comes first when it has this one too, so a line of Hangul keeps to one face.
// Colour fonts are passed over (their bitmaps would draw blank). False when no installed font has the character
// or fontconfig cannot start.
bool FindFallbackFont(unsigned long codePoint, bool bold, ClsFallbackFont& font);
