// Slide pages: the split at blank lines, the wrapping by the real interface font at 50 pixels, the page under
// a caret position, and pages that follow the text through copies and edits. At that size the font's advances
// are whole pixels: space 14, "a" 28, "e" with acute 29, "i" 12, "m" 43, "x" 27.
#include "data/slide.h"
#include "tests/support/core/tempFolder.h"

#include "core/base/directories.h"
#include "gui/views/view.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class SlidePagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_resources = g_directoryResource;
        m_fontName = ClsView::s_font_name;
        g_directoryResource = PSALM_RESOURCE_DIR;
        ClsView::s_font_name = "inter-regular.ttf";
    }
    void TearDown() override
    {
        g_directoryResource = m_resources;
        ClsView::s_font_name = m_fontName;
    }

    static std::vector<std::string> Pages(char const* text)
    {
        ClsSlide slide;
        slide.SetText(text);
        return Pages(slide);
    }
    static std::vector<std::string> Pages(ClsSlide& slide)
    {
        std::vector<std::string> pages;
        for (ClsString const& page : slide.GetPages())
            pages.emplace_back(page);
        return pages;
    }

private:
    ClsString m_resources;
    ClsString m_fontName;
};

// Five words of "mmmm" with the spaces between them: 916 pixels.
#define FIVE "mmmm mmmm mmmm mmmm mmmm"

TEST_F(SlidePagesTest, TextSplitsAtBlankLinesAndWrapsAt1024Pixels)
{
    struct Case {
        char const* text;
        std::vector<std::string> pages;
    };
    Case const cases[] = {
        { "", {} },
        { "Verse one\nline two\n\nChorus", { "Verse one\nline two", "Chorus" } },
        { "Verse one\r\n\r\nChorus", { "Verse one", "Chorus" } },
        // Four line ends leave an empty page between; three leave the third at the start of the next page.
        { "A\n\n\n\nB", { "A", "", "B" } },
        { "A\n\n\nB", { "A", "\nB" } },
        { "A\n\n", { "A", "" } },
        // 1024 pixels exactly still fit; one more moves the last word to a line of its own, and the space
        // before it stays behind.
        { FIVE " mxii", { FIVE " mxii" } },
        { FIVE " maii", { FIVE " \nmaii" } },
        { FIVE " m\xC3\xA9ii", { FIVE " \nm\xC3\xA9ii" } },
        // Blanks that cross the width become the line break.
        { FIVE " mxii x", { FIVE " mxii\nx" } },
        { FIVE " mxii   xx", { FIVE " mxii\nxx" } },
        // Chords take no width, hidden or drawn above the words: the line breaks where the same words without
        // them break. A "[" without a "]" after it is text and measures as such.
        { "[C]" FIVE " [G7/B]mxii", { "[C]" FIVE " [G7/B]mxii" } },
        { "[C]" FIVE " [G]maii", { "[C]" FIVE " \n[G]maii" } },
        { "[" FIVE " mxii", { "[" FIVE " \nmxii" } },
        // A line end starts the measure again.
        { FIVE "\n" FIVE, { FIVE "\n" FIVE } },
        { FIVE " mm\n" FIVE " mm x", { FIVE " mm\n" FIVE " mm\nx" } },
        // A line that crosses the width twice breaks twice.
        { FIVE " " FIVE " " FIVE, { FIVE " \n" FIVE " \n" FIVE } },
        // A word wider than a line is never split; it stands alone, even at the start of a page.
        { "a mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm b", { "a \nmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm\nb" } },
        { "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm\n\nx", { "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm", "x" } },
    };
    for (Case const& c : cases)
        EXPECT_EQ(Pages(c.text), c.pages) << c.text;
}

// Chinese and Japanese, drawn from the installed CJK font one em (50 pixels) wide: twenty to a line.
TEST_F(SlidePagesTest, ChineseAndJapaneseWrapBetweenCharactersAndKeepTheirPunctuation)
{
    auto times = [](char const* text, int n) {
        std::string repeated;
        while (n-- > 0)
            repeated += text;
        return repeated;
    };
    std::string const twenty = times("神", 20);
    std::string const nineteen = times("神", 19);
    struct Case {
        std::string text;
        std::string page;
    };
    Case const cases[] = {
        { twenty, twenty },
        { twenty + "愛", twenty + "\n愛" },
        { twenty + twenty + "愛", twenty + "\n" + twenty + "\n愛" },
        // A stop or a closing bracket does not begin a line: the character before it goes along.
        { twenty + "。", nineteen + "\n神。" },
        { twenty + "」", nineteen + "\n神」" },
        { twenty + "、愛", nineteen + "\n神、愛" },
        // An opening bracket does not end one.
        { nineteen + "「愛」", nineteen + "\n「愛」" },
        // Nor does a chord leave the syllable after it; the chord itself takes no room.
        { nineteen + "[G]愛", nineteen + "[G]愛" },
        { twenty + "[G]愛", twenty + "\n[G]愛" },
        // Beside Latin ("mm" is 86 pixels) too, which itself breaks only at blanks.
        { "mm" + nineteen, "mm" + times("神", 18) + "\n神" },
        { nineteen + "mm", nineteen + "\nmm" },
        // Korean breaks at its spaces only: a word wider than the line stands whole.
        { times("한", 30), times("한", 30) },
    };
    for (Case const& c : cases)
        EXPECT_EQ(Pages(c.text.c_str()), std::vector<std::string> { c.page }) << c.text;
}

TEST_F(SlidePagesTest, PagesOutsideTheSlideAreEmpty)
{
    ClsSlide slide;
    slide.SetText("one\n\ntwo");
    EXPECT_STREQ(slide.GetPage(0), "one");
    EXPECT_STREQ(slide.GetPage(1), "two");
    EXPECT_STREQ(slide.GetPage(-1), "");
    EXPECT_STREQ(slide.GetPage(2), "");
    EXPECT_STREQ(ClsSlide().GetPage(0), "");
}

TEST_F(SlidePagesTest, TheCaretFindsItsPageAndNoneInsideABlankLine)
{
    struct Case {
        char const* text;
        std::vector<long> pages; // for the positions 0, 1, 2, ...
    };
    Case const cases[] = {
        { "A\n\nB", { 0, 0, -1, 1, 1 } },
        { "A\n\n\n\nB", { 0, 0, -1, 1, -1, 2, 2 } },
        { "A\n\n\nB", { 0, 0, -1, 1, 1, 1 } },
        { "AB\nC", { 0, 0, 0, 0, 0 } },
        // Positions count characters, not bytes.
        { "\xC3\xA9\n\nB", { 0, 0, -1, 1, 1 } },
        { "\n\nB", { 0, -1, 1, 1 } },
    };
    for (Case const& c : cases) {
        ClsSlide slide;
        slide.SetText(c.text);
        std::vector<long> pages;
        for (unsigned long pos = 0; pos < c.pages.size(); pos++)
            pages.push_back(slide.GetPageFromPosition(pos));
        EXPECT_EQ(pages, c.pages) << c.text;
        // The page the caret names holds the same text as the page list's entry.
        EXPECT_EQ(slide.GetPages().GetCount(), static_cast<size_t>(c.pages.back() + 1)) << c.text;
    }
}

TEST_F(SlidePagesTest, PagesFollowTheTextThroughEditsAndCopies)
{
    ClsSlide slide;
    slide.SetText("one\n\ntwo");
    ASSERT_EQ(Pages(slide).size(), 2u);

    slide.SetText("three");
    EXPECT_EQ(Pages(slide), std::vector<std::string> { "three" });

    ClsJson json;
    json.AddObject("text", CreateJsonString("four\r\n\r\nfive"));
    ASSERT_TRUE(slide.FromJson(json));
    EXPECT_EQ(Pages(slide), (std::vector<std::string> { "four", "five" }));

    // A copy builds its pages from its own text; a slide assigned to drops those of its old text.
    ClsSlide copy(slide);
    EXPECT_EQ(Pages(copy), (std::vector<std::string> { "four", "five" }));
    ClsSlide other;
    other.SetText("six");
    ASSERT_EQ(Pages(other).size(), 1u);
    other = slide;
    EXPECT_EQ(Pages(other), (std::vector<std::string> { "four", "five" }));
}

TEST_F(SlidePagesTest, WithoutItsFontNothingWrapsUntilTheFontCanBeOpened)
{
    char const* const text = FIVE " maii";
    TempFolder resources;
    g_directoryResource = resources.Path().c_str();
    EXPECT_EQ(Pages(text), std::vector<std::string> { text });

    // The same path again, now with the font there: the failed attempt is not kept.
    std::filesystem::copy_file(
        std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf", resources.File("inter-regular.ttf"));
    EXPECT_EQ(Pages(text), std::vector<std::string> { FIVE " \nmaii" });

    // Another interface font is opened in place of the one kept.
    ClsView::s_font_name = "missing.ttf";
    EXPECT_EQ(Pages(text), std::vector<std::string> { text });
}

#undef FIVE

} // namespace
