/*
 * Checks the chord helpers: note names map to codes 1 to 12, where A is 1, a sharp adds one, a
 * flat takes one away, and Ab wraps to 12. Codes map back to sharp or flat spellings modulo
 * twelve. Chords, and bracketed chords in song text, are encoded as % plus one hexadecimal digit
 * per note and decoded with a transposition shift, and a key chooses between sharp and flat names.
 * Names outside A to G are reported through the assertion capture helper instead of stopping the
 * test.
 */
#include "data/utilities.h"
#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>

namespace {

TEST(Chords, NoteNamesGiveTheirSemitoneCodes)
{
    // Ab gives 12 rather than 0 because the flat below A wraps to the top; the empty name gives 0,
    // and enharmonic pairs such as B# and C share a code.
    struct Case {
        char const* note;
        int code;
    } const cases[] = {
        { "A", 1 },
        { "A#", 2 },
        { "Ab", 12 },
        { "B", 3 },
        { "Bb", 2 },
        { "B#", 4 },
        { "C", 4 },
        { "Cb", 3 },
        { "C#", 5 },
        { "D", 6 },
        { "Db", 5 },
        { "E", 8 },
        { "E#", 9 },
        { "Eb", 7 },
        { "F", 9 },
        { "Fb", 8 },
        { "G", 11 },
        { "G#", 12 },
        { "Gb", 10 },
        { "", 0 },
        // Only the first two characters count.
        { "Bbm7", 2 },
        { "AB", 1 },
        { "Cm", 4 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(noteToCode(c.note), c.code) << c.note;
}

TEST(Chords, NoteOutsideTheScaleIsReportedAndKeepsItsModifier)
{
    // Starting at -1 shows that a value is assigned: for "Hb" the letter adds nothing and the flat
    // takes one away, giving -1, while a null note gives 0, each with exactly one assertion.
    int code = -1;
    EXPECT_EQ(AssertionsDuring([&] { code = noteToCode("Hb"); }).size(), 1u);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(AssertionsDuring([&] { code = noteToCode(nullptr); }).size(), 1u);
    EXPECT_EQ(code, 0);
}

TEST(Chords, CodesWrapModuloTwelveIntoSharpOrFlatNames)
{
    // Codes 1 and 13 are both A, and 0 and -12 both G#/Ab; at the int limits, 2147483647 leaves 7
    // modulo 12 (D# or Eb), and the lowest int leaves -8, which plus 12 is 4 (C).
    struct Case {
        int code;
        char const* sharp;
        char const* flat;
    } const cases[] = {
        { 1, "A", "A" },
        { 2, "A#", "Bb" },
        { 3, "B", "B" },
        { 4, "C", "C" },
        { 5, "C#", "Db" },
        { 6, "D", "D" },
        { 7, "D#", "Eb" },
        { 8, "E", "E" },
        { 9, "F", "F" },
        { 10, "F#", "Gb" },
        { 11, "G", "G" },
        { 12, "G#", "Ab" },
        { 13, "A", "A" },
        { 0, "G#", "Ab" },
        { -1, "G", "G" },
        { -12, "G#", "Ab" },
        { 2147483647, "D#", "Eb" },
        { -2147483647 - 1, "C", "C" },
    };
    for (auto const& c : cases) {
        EXPECT_STREQ(codeToNote(c.code, true), c.sharp) << c.code;
        EXPECT_STREQ(codeToNote(c.code, false), c.flat) << c.code;
    }
}

TEST(Chords, ChordsEncodeTheirNoteRunsAndLeaveTheRest)
{
    // A run of note letters becomes % plus the code of its first letter in hex, taking a following
    // # or b as its modifier: Bb is %2, F is %9, Ab is %C for 12, and everything else is copied
    // unchanged.
    struct Case {
        char const* chord;
        char const* encoded;
    } const cases[] = {
        { "Bbm7/F", "%2m7/%9" },
        { "C#sus4", "%5sus4" },
        { "Ab", "%C" },
        { "Am", "%1m" },
        { "AB", "%1" }, // one run, one note
        { "ABCDEFGAB", "%1" }, // however long the run
        { "Ebm7b5", "%7m7b5" }, // a run that starts with a modifier is an extension, not a note
        { "C7b9", "%47b9" },
        { "D/F#", "%6/%A" },
        { "[G]", "[%B]" },
        { "", "" },
        { "sus", "sus" },
    };
    for (auto const& c : cases)
        EXPECT_STREQ(chordToCode(c.chord), c.encoded) << c.chord;
}

TEST(Chords, EncodedChordsDecodeMovedAndSpeltAsAsked)
{
    // Decoding reads the hex digit after %, adds the shift and names the sum with codeToNote: %2
    // shifted by 2 is 4, C, and %C shifted by 12 is 24, which wraps to Ab; the limits behave as if
    // the shift were reduced modulo 12 first, so %B with the largest int is 11 plus 7, 18, which
    // is D.
    struct Case {
        char const* encoded;
        int shift;
        bool sharp;
        char const* chord;
    } const cases[] = {
        { "%2m7/%9", 2, false, "Cm7/G" },
        { "%2m7/%9", 0, false, "Bbm7/F" },
        { "%2m7/%9", 0, true, "A#m7/F" },
        { "%4", 1, true, "C#" },
        { "%1m", -2, false, "Gm" },
        { "%C", 12, false, "Ab" },
        { "%47b9", 0, true, "C7b9" },
        { "%x", 1, true, "A" }, // not a digit: code 0 plus the shift
        { "%b", 0, true, "G" }, // lower-case digits count
        { "Am%", 0, true, "Am%" }, // a "%" at the end names no note
        { "%B", 2147483647, true, "D" },
        { "%B", -2147483647 - 1, true, "B" },
    };
    for (auto const& c : cases)
        EXPECT_STREQ(codeToChord(c.encoded, c.shift, c.sharp), c.chord) << c.encoded << " " << c.shift;
}

TEST(Chords, EveryNoteNameSurvivesEncodingAndDecoding)
{
    // Every code in both spellings, followed by m7 so there is a suffix to keep, must come back
    // unchanged after encoding and decoding without a shift.
    for (int code = 1; code <= 12; code++) {
        for (bool sharp : { true, false }) {
            ClsString name = codeToNote(code, sharp);
            EXPECT_STREQ(codeToChord(chordToCode(name + "m7"), 0, sharp), name + "m7") << code;
        }
    }
}

TEST(Chords, KeysChooseSharpOrFlatNames)
{
    // C, G, D, A, E, B and F# major and Em, F#m, Am and Bm are sharp; F, the flat-named keys, Dm,
    // Cm, Gm, Fm and the empty key are flat; a suffix other than m, as in Fmaj or Csus, follows
    // the major key.
    struct Case {
        char const* key;
        bool sharp;
    } const cases[] = {
        { "F", false },
        { "Dm", false },
        { "Gb", false },
        { "Em", true },
        { "G", true },
        { "", false },
        { "F#", true },
        { "F#m", true },
        { "Bb", false },
        { "Bbm", false },
        { "Am", true },
        { "Bm", true },
        { "Cm", false },
        { "Gm", false },
        { "Fm", false },
        { "C", true },
        { "D", true },
        { "A", true },
        { "E", true },
        { "B", true },
        { "Fmaj", false },
        { "Csus", true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(keyToSharp(c.key), c.sharp) << c.key;
}

TEST(Chords, KeyOutsideTheScaleIsReportedAsFlat)
{
    for (char const* key : { "H", "Hm", "x" }) {
        // Starting at true shows that keyToSharp really returned false for each key it asserted
        // on.
        bool sharp = true;
        EXPECT_EQ(AssertionsDuring([&] { sharp = keyToSharp(key); }).size(), 1u) << key;
        EXPECT_FALSE(sharp) << key;
    }
}

TEST(Chords, TextsLoseOrConvertTheirBracketedChords)
{
    // Each text is checked three ways: with its bracketed chords removed, encoded in place, and
    // with the encoded text decoded using sharp names, so Bb comes back as A#.
    struct Case {
        char const* text;
        char const* stripped;
        char const* encoded;
        char const* decodedSharp; // of the encoded text
    } const cases[] = {
        { "[G]Morning [D]light", "Morning light", "[%B]Morning [%6]light", "[G]Morning [D]light" },
        { "no chords", "no chords", "no chords", "no chords" },
        { "", "", "", "" },
        { "[Bb]x[]y", "xy", "[%2]x[]y", "[A#]x[]y" },
        { "end [G]", "end ", "end [%B]", "end [G]" },
        // A "[" that never closes stays with everything after it.
        { "a [G]b [Am c", "a b [Am c", "a [%B]b [Am c", "a [G]b [Am c" },
        { "]a[", "]a[", "]a[", "]a[" },
    };
    for (auto const& c : cases) {
        EXPECT_STREQ(stripChords(c.text), c.stripped) << c.text;
        EXPECT_STREQ(chordsToCodes(c.text), c.encoded) << c.text;
        EXPECT_STREQ(codesToChords(c.encoded, true), c.decodedSharp) << c.text;
    }
    // Flat names appear only when sharp is false, as the second decode shows.
    EXPECT_STREQ(codesToChords("[%B]x", true), "[G]x");
    EXPECT_STREQ(codesToChords("[%2m7/%9]x", false), "[Bbm7/F]x");
}

} // namespace
