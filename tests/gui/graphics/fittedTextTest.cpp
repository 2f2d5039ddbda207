// Text cut to its column with "…": one line, and the words of wrapped text, in the interface font.
#include "gui/graphics/fittedText.h"
#include "gui/graphics/displayFont.h"
#include "tests/gui/widgetFixture.h"

#include <string>

namespace {

class FittedTextTest : public WidgetTest {
protected:
    FittedTextTest() { m_font.Init(g_directoryResource + ClsView::s_font_name, 18); }
    int Width(std::string const& text) const { return m_font.Width(ClsString(text.c_str())); }

    ClsDisplayFont m_font;
};

TEST_F(FittedTextTest, TextWiderThanItsRoomEndsInAnEllipsisWithinIt)
{
    std::string const name = "ServiceOfTheFirstSundayAfterEpiphany";
    int const room = Width(name) / 2;
    struct Case {
        std::string text;
        int width;
        std::string fitted; // empty: cut, ending in the ellipsis
    };
    Case const cases[] = {
        { name, Width(name), name },
        { name, room, "" },
        // The blanks before the cut go with it.
        { "Sunday" + std::string(40, ' ') + "x", Width("Sunday") + 2 * Width(" ") + Width("\xE2\x80\xA6"),
            "Sunday\xE2\x80\xA6" },
        // No room even for a letter: the ellipsis alone.
        { name, 1, "\xE2\x80\xA6" },
    };
    EXPECT_STREQ(FittedText(m_font, "", 0), "");
    for (Case const& c : cases) {
        std::string const fitted(FittedText(m_font, c.text.c_str(), c.width));
        if (!c.fitted.empty()) {
            EXPECT_EQ(fitted, c.fitted) << c.text;
            continue;
        }
        EXPECT_LE(Width(fitted), c.width) << fitted;
        ASSERT_GT(fitted.size(), 3u) << "some of the name shows";
        EXPECT_EQ(fitted.substr(fitted.size() - 3), "\xE2\x80\xA6");
        EXPECT_EQ(fitted.substr(0, fitted.size() - 3), name.substr(0, fitted.size() - 3));
    }
}

TEST_F(FittedTextTest, WrappedTextCutsOnlyTheWordsWiderThanALine)
{
    std::string const word = "ServiceOfTheFirstSundayAfterEpiphany";
    int const line = Width(word) / 2;
    std::string const text = "Morning " + word + " at ten\n" + word;
    std::string const fitted(FittedWords(m_font, text.c_str(), line));
    std::string const cut(FittedText(m_font, word.c_str(), line));
    EXPECT_EQ(fitted, "Morning " + cut + " at ten\n" + cut);
    EXPECT_EQ(std::string(FittedWords(m_font, "Morning service at ten", line)), "Morning service at ten");
}

} // namespace
