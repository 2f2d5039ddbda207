// Chords and keys: the note names of lyric chords and song keys as semitone codes, the transposable encoded
// form of bracketed chords ("[%2m7/%9]" for "[Bbm7/F]"), the sharp or flat spelling of a key, and lyric text
// without its chords. The lyric and output views and the song screens call them; they keep no state.
#pragma once

#include "core/base/string2.h"

// The semitone code of a note name counted from A = 1 ("Bb" 2, "C#" 5, "Ab" 12); only the first two
// characters count. An empty text gives 0; a null text or a first character outside A-G is reported.
int noteToCode(char const* note);
// The name of a code, which wraps modulo 12 (13 is "A", 0 is "G#" or "Ab"), spelt with sharps or flats.
char const* codeToNote(int code, bool sharp);

// One chord with every note run written as "%" and its code's hexadecimal digit: "Bbm7/F" gives "%2m7/%9".
ClsString chordToCode(ClsString const& chord);
// An encoded chord with every note moved by shift semitones and spelt with sharps or flats.
ClsString codeToChord(ClsString const& encoded, int shift, bool sharp);
// Whether names in this key are written with sharps ("E", "F#m") rather than flats ("F", "Dm", "Gb").
bool keyToSharp(ClsString const& key);

// The text without its bracketed chords, brackets included.
ClsString stripChords(ClsString const& text);
// Every bracketed chord of the text decoded without transposition, or encoded.
ClsString codesToChords(ClsString const& text, bool sharp);
ClsString chordsToCodes(ClsString const& text);
