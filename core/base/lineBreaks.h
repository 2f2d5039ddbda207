// Where a line of text may break other than at a space or a tab: the one rule of the font's wrapped lines, the
// text field's word wrap and slide pagination, so a lyric breaks at the same place in the editor, in the
// thumbnails and on the output.
//
// Chinese and Japanese are written without spaces: a line may break between any two of their characters, and
// between one of them and a neighbour of another script, except before closing punctuation, small kana and
// marks that lean on the character before (、。）」ー…), and after opening punctuation (（「). Korean is written
// with spaces between its words and breaks there only: a Hangul syllable is a letter like a Latin one, as a
// word broken in its middle reads as two words.
#pragma once

// A space or a tab: a line may break at a run of them.
inline bool IsSpaceOrTab(unsigned long c)
{
    return c == ' ' || c == '\t';
}

// Whether the character belongs to a script written without spaces between words: a CJK ideograph, kana,
// bopomofo, or the punctuation and full-width forms that go with them. Hangul does not.
bool IsUnspacedCharacter(unsigned long c);

// The slow part of MayBreakBetween, for a pair with a character from U+2E80 on.
bool MayBreakBetweenWide(unsigned long before, unsigned long after);

// Whether a line may break between two adjacent characters, neither a blank nor a line end.
inline bool MayBreakBetween(unsigned long before, unsigned long after)
{
    // Every unspaced character lies from U+2E80 on: a pair below it, as all of a Latin text is, costs one test.
    if ((before | after) < 0x2E80)
        return false;
    return MayBreakBetweenWide(before, after);
}
