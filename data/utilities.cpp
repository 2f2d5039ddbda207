#include "data/utilities.h"

#include "core/base/trace.h"
#include "core/base/utilities.h"

#include <cstring>

namespace {

char const* const s_sharpNames[12] = { "A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#" };
char const* const s_flatNames[12] = { "A", "Bb", "B", "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab" };

bool IsNoteCharacter(char c)
{
    return (c >= 'A' && c <= 'G') || c == 'b' || c == '#';
}

// Appends the encoded form of one note run. A run that starts with a modifier is no note but part of an
// extension, as the "b9" of "C7b9": encoding it would turn it into a different chord, so it stays as written.
void AppendEncodedRun(ClsString& out, char const* run, size_t length)
{
    if (run[0] == 'b' || run[0] == '#') {
        out += ClsString(run, length);
        return;
    }
    // A run holds no NUL, so noteToCode reads at most its first two characters and never past it.
    char const digits[3] = { '%', intToHex(noteToCode(ClsString(run, length))), '\0' };
    out += digits;
}

// The walk shared by the whole-text conversions: plain text is copied; each bracketed chord, from "[" up
// to but without its "]", goes to convert, which appends what replaces it. A "[" without a "]" and
// everything after it is copied as it is.
template <typename Convert> ClsString WalkChords(ClsString const& text, bool dropBrackets, Convert&& convert)
{
    ClsString result;
    char const* position = text;
    while (*position) {
        char const* open = strchr(position, '[');
        char const* close = open ? strchr(open, ']') : nullptr;
        if (!close) {
            result += position;
            break;
        }
        result += ClsString(position, static_cast<unsigned long>(open - position));
        if (dropBrackets) {
            position = close + 1;
            continue;
        }
        result += convert(ClsString(open, static_cast<unsigned long>(close - open)));
        position = close;
    }
    return result;
}

} // namespace

int noteToCode(char const* note)
{
    if (!note) {
        Assert("note != nullptr", __FILE__, __LINE__);
        return 0;
    }
    if (!*note)
        return 0;
    int code = 0;
    switch (note[0]) {
    case 'A':
        code = 1;
        break;
    case 'B':
        code = 3;
        break;
    case 'C':
        code = 4;
        break;
    case 'D':
        code = 6;
        break;
    case 'E':
        code = 8;
        break;
    case 'F':
        code = 9;
        break;
    case 'G':
        code = 11;
        break;
    default:
        Assert("false", __FILE__, __LINE__);
        break;
    }
    if (note[1] == '#')
        code++;
    else if (note[1] == 'b')
        code = code == 1 ? 12 : code - 1;
    return code;
}

char const* codeToNote(int code, bool sharp)
{
    // Reduced before the subtraction so that no integer overflows.
    int index = Modulo(code % 12 - 1, 12);
    return sharp ? s_sharpNames[index] : s_flatNames[index];
}

ClsString chordToCode(ClsString const& chord)
{
    ClsString result;
    char const* text = chord;
    char const* run = nullptr;
    for (char const* p = text;; p++) {
        if (*p && IsNoteCharacter(*p)) {
            if (!run)
                run = p;
            continue;
        }
        if (run) {
            AppendEncodedRun(result, run, static_cast<size_t>(p - run));
            run = nullptr;
        }
        if (!*p)
            break;
        result += ClsString(p, 1);
    }
    return result;
}

ClsString codeToChord(ClsString const& encoded, int shift, bool sharp)
{
    ClsString result;
    for (char const* p = encoded; *p; p++) {
        // A "%" with nothing after it names no note: it stays as it is.
        if (*p != '%' || !p[1]) {
            result += ClsString(p, 1);
            continue;
        }
        p++;
        result += codeToNote(hexToInt(*p) + shift % 12, sharp);
    }
    return result;
}

bool keyToSharp(ClsString const& key)
{
    if (key.IsEmpty())
        return false;
    char const* text = key;
    if (key.Length() >= 2) {
        if (text[1] == '#')
            return true;
        if (text[1] == 'b')
            return false;
        if (text[1] == 'm') {
            switch (text[0]) {
            case 'A':
            case 'B':
            case 'E':
                return true;
            case 'C':
            case 'D':
            case 'F':
            case 'G':
                return false;
            default:
                Assert("false", __FILE__, __LINE__);
                return false;
            }
        }
    }
    switch (text[0]) {
    case 'F':
        return false;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'G':
        return true;
    default:
        Assert("false", __FILE__, __LINE__);
        return false;
    }
}

ClsString stripChords(ClsString const& text)
{
    return WalkChords(text, true, [](ClsString const&) { return ClsString(); });
}

ClsString codesToChords(ClsString const& text, bool sharp)
{
    return WalkChords(text, false, [sharp](ClsString const& chord) { return codeToChord(chord, 0, sharp); });
}

ClsString chordsToCodes(ClsString const& text)
{
    return WalkChords(text, false, [](ClsString const& chord) { return chordToCode(chord); });
}
