// The one rule of where a line may break besides its blanks, as every wrapper of the program reads it.
#include "core/base/lineBreaks.h"
#include "core/base/string2.h"

#include <gtest/gtest.h>

namespace {

TEST(LineBreaksTest, ChineseAndJapaneseBreakBetweenCharactersButNotAroundTheirPunctuation)
{
    struct Case {
        char const* pair; // two characters in UTF-8
        bool breaks;
    };
    Case const cases[] = {
        { "神愛", true }, // ideographs
        { "あい", true }, // hiragana
        { "カタ", true }, // katakana
        { "神の", true },
        { "𠀀𠀁", true }, // ideographs beyond the first plane
        { "ㄅㄆ", true }, // bopomofo
        { "a神", true }, // a neighbour of another script
        { "神a", true },
        { "、神", true }, // after closing punctuation
        { "」神", true },
        { "　神", true }, // after an ideographic space
        { "神、", false }, // before closing punctuation
        { "神。", false },
        { "神）", false },
        { "神」", false },
        { "神』", false },
        { "神】", false },
        { "神,", false },
        { "神.", false },
        { "神!", false },
        { "神？", false },
        { "神…", false },
        { "神　", false },
        { "（神", false }, // after opening punctuation
        { "「神", false },
        { "『神", false },
        { "“神", false },
        { "きゃ", false }, // small kana
        { "きっ", false },
        { "カー", false }, // the prolonged sound mark
        { "人々", false }, // the iteration mark
        { "神[", true }, // a chord stays with the syllable it stands over
        { "]神", false },
        { "[神", false },
        { "ab", false }, // Latin breaks at blanks only
        { "a-", false },
        { "한국", false }, // Korean too
        { "국어", false },
        { "Ää", false },
    };
    for (Case const& c : cases) {
        ClsString const pair(c.pair);
        unsigned long pos = 0;
        unsigned long const before = pair.NextCodePoint(pos);
        unsigned long const after = pair.NextCodePoint(pos);
        ASSERT_EQ(pair.NextCodePoint(pos), 0u) << c.pair;
        EXPECT_EQ(MayBreakBetween(before, after), c.breaks) << c.pair;
    }
}

TEST(LineBreaksTest, TheUnspacedScriptsEndAtTheirBlocksAndLeaveHangulOut)
{
    struct Case {
        unsigned long c;
        bool unspaced;
    };
    Case const cases[] = {
        { 'A', false },
        { 0x2E7F, false },
        { 0x2E80, true }, // the first CJK radical
        { 0x3042, true },
        { 0x3130, false }, // Hangul compatibility jamo
        { 0x3131, false },
        { 0x318F, false },
        { 0x3190, true },
        { 0x4E00, true },
        { 0x9FFF, true },
        { 0xAC00, false }, // Hangul syllables
        { 0xD7A3, false },
        { 0xFF08, true }, // full-width forms
        { 0xFFA0, false }, // half-width Hangul
        { 0x1F600, false }, // emoji
        { 0x20000, true },
        { 0x3FFFD, true },
        { 0x40000, false },
    };
    for (Case const& c : cases)
        EXPECT_EQ(IsUnspacedCharacter(c.c), c.unspaced) << std::hex << c.c;
}

} // namespace
