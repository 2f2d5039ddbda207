// The slide thumbnail: which background it takes, how its font is fitted to every page of the slide (and never
// below size 1), when it refits, and how justified lines spread their spare pixels.
#include "view/operator/slideDisplayView.h"

#include "core/base/colourPacking.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/atOnce.h"
#include "tests/support/gui/loopFixture.h"
#include "tests/support/gui/renderTree.h"
#include "tests/view/viewFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class SlideDisplayViewTest : public ViewFixture {
protected:
    static ClsPointer<ClsSlide> Slide(char const* text, long align = 0)
    {
        ClsPointer<ClsSlide> slide(new ClsSlide);
        slide->SetText(text);
        slide->align = align;
        return slide;
    }
    // Inits the thumbnail on the slide, expecting success, then sizes it with a duration of 0 so
    // the size is final at once; 50 by 32 is the size most cases fit to.
    static ClsPointer<ClsSlideDisplayView> Thumbnail(ClsPointer<ClsSlide> const& slide, int width = 50, int height = 32)
    {
        ClsPointer<ClsSlideDisplayView> view(new ClsSlideDisplayView);
        EXPECT_TRUE(view->Init(slide));
        view->SetSize(width, height, 0, animationEaseOut, 1.2);
        return view;
    }
    // Packs a colour into the long form that a slide's colourFrom and colourTo hold, so a case can
    // give the slide a colour of its own.
    static long Packed(colourRGB colour)
    {
        long packed = 0;
        RGBtoLong(colour, packed);
        return packed;
    }
    // Renders a colour as "r,g,b", so a gradient's end compares as one string and a failure prints
    // readable numbers.
    static std::string Text(colourRGB const& colour)
    {
        return std::to_string(colour.r) + "," + std::to_string(colour.g) + "," + std::to_string(colour.b);
    }
};

TEST_F(SlideDisplayViewTest, TheSlidesOwnBackgroundWinsOverTheOutputsDefault)
{
    struct Case {
        char const* what;
        char const* name; // the slide's
        long from, to; // the slide's
        char const* settingName; // the settings' "background"; null: not set
        ClsBackgroundView::eKind kind;
        char const* shownName;
        char const* shownFrom;
        char const* shownTo;
    };
    // Red is packed once; the last case gives the slide both colours and a picture too, and the
    // picture wins over the colours.
    long const red = Packed({ 200, 0, 0 });
    Case const cases[] = {
        { "nothing of its own: the settings' gradient", "", 0, 0, nullptr, ClsBackgroundView::kindGradient, "",
            "10,20,30", "40,50,60" },
        { "nothing of its own: the settings' picture", "", 0, 0, "User/hall.png", ClsBackgroundView::kindPicture,
            "User/hall.png", "", "" },
        { "one colour of its own: its gradient, black for the other", "", red, 0, "User/hall.png",
            ClsBackgroundView::kindGradient, "", "200,0,0", "0,0,0" },
        { "its own video", "User/waves.webm", 0, 0, nullptr, ClsBackgroundView::kindVideo, "User/waves.webm", "", "" },
        { "its own picture", "User/cross.jpg", red, red, nullptr, ClsBackgroundView::kindPicture, "User/cross.jpg", "",
            "" },
    };
    // The settings' gradient stays 10,20,30 to 40,50,60 for every case; only "background" changes
    // from case to case.
    Setting("colourFrom", colourRGB { 10, 20, 30 });
    Setting("colourTo", colourRGB { 40, 50, 60 });
    for (Case const& c : cases) {
        // Each case sets or unsets "background" itself, since the settings keep what the case
        // before left there.
        if (c.settingName)
            Setting("background", ClsString(c.settingName));
        else
            (void)ClsSettings::GetSingleton()->Unset("background");
        ClsPointer<ClsSlide> slide = Slide("Amazing grace");
        slide->background = c.name;
        slide->colourFrom = c.from;
        slide->colourTo = c.to;
        ClsPointer<ClsSlideDisplayView> view = Thumbnail(slide);
        ClsBackgroundView const& background = view->GetBackground();
        // The background is a child of the thumbnail itself, and its width, checked last, is the
        // thumbnail's full 50.
        EXPECT_EQ(background.GetParent().Get(), view.Get()) << c.what;
        EXPECT_EQ(background.GetKind(), c.kind) << c.what;
        EXPECT_EQ(std::string(background.GetName()), c.shownName) << c.what;
        // Only a gradient has colours to compare; for a picture or a video the expected colour
        // strings are empty and go unchecked.
        if (c.kind == ClsBackgroundView::kindGradient) {
            EXPECT_EQ(Text(background.GetColourFrom()), c.shownFrom) << c.what;
            EXPECT_EQ(Text(background.GetColourTo()), c.shownTo) << c.what;
        }
        EXPECT_EQ(int(background.GetWidth().FinalValue()), 50) << c.what;
    }
}

TEST_F(SlideDisplayViewTest, AFontThatDoesNotLoadLeavesTheThumbnailWithoutBackground)
{
    // With the bold font pointed at a file that is not there, Init fails before the background is
    // attached, so the background has no parent.
    ClsView::s_bold_font_name = "missing.ttf";
    ClsPointer<ClsSlideDisplayView> view(new ClsSlideDisplayView);
    EXPECT_FALSE(view->Init(Slide("Amazing grace")));
    EXPECT_FALSE(view->GetBackground().GetParent());
}

TEST_F(SlideDisplayViewTest, TheFontFitsTheWidestAndTheTallestPageAndRefitsOnlyAtARealSize)
{
    struct Case {
        char const* what;
        char const* text;
        int width, height;
        bool fitted; // below 100
    };
    // Size 100 is the unfitted size, the one the next test measures at; empty text, or a width or
    // height of 0, leaves the font at 100 or more.
    Case const cases[] = {
        { "no text: ratio 1", "", 50, 32, false },
        { "a page wider than the view", "Amazing grace, how sweet the sound\n\nThat saved", 50, 32, true },
        { "width 0: no refit", "Amazing grace, how sweet the sound", 0, 32, false },
        { "height 0: no refit", "Amazing grace, how sweet the sound", 50, 0, false },
    };
    for (Case const& c : cases) {
        ClsPointer<ClsSlideDisplayView> view = Thumbnail(Slide(c.text), c.width, c.height);
        int const size = view->GetFont().GetSize();
        EXPECT_EQ(size < 100, c.fitted) << c.what << ": " << size;
        // Whatever the case, the size is at least 1.
        EXPECT_GE(size, 1) << c.what;
    }
}

TEST_F(SlideDisplayViewTest, TheFittedSizeIsTheSmallerOfTheWidthAndTheHeightRatios)
{
    ClsPointer<ClsSlide> slide = Slide("Grace\n\nAmazing grace");
    ClsPointer<ClsSlideDisplayView> view = Thumbnail(slide, 400, 300);
    ClsDisplayFont measure;
    // Measured at size 100 like the view, so the expected size is the smaller ratio times 100,
    // truncated: ratios of 0.8 by width and 0.6 by height give 60. "Amazing grace" is the widest
    // and tallest page.
    measure.Init(g_directoryResource + ClsView::s_bold_font_name, 100);
    float const byWidth = 400.0f / float(measure.Width("Amazing grace"));
    float const byHeight = 300.0f / float(measure.HeightWrapped("Amazing grace", 400));
    EXPECT_EQ(view->GetFont().GetSize(), int(std::min(byWidth, byHeight) * 100.0));
    EXPECT_EQ(view->GetPage(), 0);
    // Pages count from 0; a new page keeps the size, since the fit already covers every page of
    // the slide.
    view->SetPage(1);
    EXPECT_EQ(view->GetPage(), 1);
    EXPECT_EQ(view->GetFont().GetSize(), int(std::min(byWidth, byHeight) * 100.0)) << "a page change keeps the fit";
}

// Thumbnails share what they measured of a slide's pages: what one learnt must never be read for other pages.
TEST_F(SlideDisplayViewTest, ThumbnailsOfSlidesFitTheirOwnPagesAsTheyAreNow)
{
    ClsPointer<ClsSlide> shortSlide = Slide("Grace\n\nLove");
    ClsPointer<ClsSlide> longSlide = Slide("Amazing grace, how sweet the sound\n\nThat saved");
    // Each size comes from a fresh thumbnail; the long slide has to fit smaller, or the
    // interleaving below could not tell the two slides apart.
    int const shortSize = Thumbnail(shortSlide)->GetFont().GetSize();
    int const longSize = Thumbnail(longSlide)->GetFont().GetSize();
    ASSERT_LT(longSize, shortSize);
    // Interleaved, each slide's thumbnails keep their own fit.
    for (int round = 0; round < 3; round++) {
        EXPECT_EQ(Thumbnail(shortSlide)->GetFont().GetSize(), shortSize);
        EXPECT_EQ(Thumbnail(longSlide)->GetFont().GetSize(), longSize);
    }
    // A copy of the slide, as the playing list takes, fits as the slide does.
    ClsPointer<ClsSlide> copy(new ClsSlide(*longSlide));
    EXPECT_EQ(Thumbnail(copy)->GetFont().GetSize(), longSize);
    // The short slide takes the long text: its thumbnail refits to it.
    ClsPointer<ClsSlideDisplayView> view = Thumbnail(shortSlide);
    // SetText alone changes only the slide; the call to OnSlideChange is what makes this thumbnail
    // refit to the new pages.
    shortSlide->SetText(longSlide->content);
    view->OnSlideChange();
    EXPECT_EQ(view->GetFont().GetSize(), longSize);
    // At another width the same pages fit again.
    EXPECT_NE(Thumbnail(longSlide, 200, 32)->GetFont().GetSize(), longSize);
}

TEST_F(SlideDisplayViewTest, AThumbnailDrawnAgainPlacesItsTextAsAFreshOneWould)
{
    // The pages differ in their number of lines, so a placing kept from before would move the text; the first
    // is the widest and the tallest, so the fit stays when the second is edited.
    char const* const first = "Amazing grace abounds\nto us\nand all\nthe world";
    ClsPointer<ClsSlide> slide = Slide((std::string(first) + "\n\nLove").c_str());
    ClsPointer<ClsSlideDisplayView> view = Thumbnail(slide);
    // Draws the thumbnail into a surface and checksums the clipped area, so two drawings compare
    // as one number.
    auto drawn = [](ClsSlideDisplayView& thumbnail, int width, int height) {
        return RenderTree(thumbnail, width, height).surface.ClipChecksum();
    };
    // A new thumbnail of the same slide, at the same page and size, gives the reference that the
    // kept thumbnail must match.
    auto fresh = [&](int page, int width, int height) {
        ClsPointer<ClsSlideDisplayView> other = Thumbnail(slide, width, height);
        other->SetPage(page);
        return drawn(*other, width, height);
    };
    EXPECT_EQ(drawn(*view, 50, 32), fresh(0, 50, 32));
    view->SetPage(1);
    EXPECT_EQ(drawn(*view, 50, 32), fresh(1, 50, 32)) << "another page";
    int const size = view->GetFont().GetSize();
    // Only the second page grows, by a line; the first page is still the widest and tallest, so
    // the size asserted next must not change.
    slide->SetText((std::string(first) + "\n\nLove\nthat will").c_str());
    view->OnSlideChange();
    ASSERT_EQ(view->GetFont().GetSize(), size);
    EXPECT_EQ(drawn(*view, 50, 32), fresh(1, 50, 32)) << "the slide's text edited";
    view->SetSize(80, 40, 0, animationEaseOut, 1.2);
    EXPECT_EQ(drawn(*view, 80, 40), fresh(1, 80, 40)) << "another size";
}

// A column 100 high over a list of 40 thumbnails 50 apart, as a folder's rows hold them.
class ThumbnailColumnTest : public SlideDisplayViewTest {
protected:
    // With 40 rows 50 apart the content is 2000 high; the 100 high column shows two rows at a
    // time, rows 0 and 1 at the top.
    static constexpr int kRows = 40;
    static constexpr int kPitch = 50;

    // The column is 60 by 100; the content holds one 50 by 32 thumbnail per row at y = row * 50,
    // and each thumbnail's text carries its row number.
    void MakeColumn()
    {
        m_column = ClsPointer<ClsView>(new ClsView);
        SizeAtOnce(*m_column, 60, 100);
        m_content = ClsPointer<ClsView>(new ClsView);
        SizeAtOnce(*m_content, 60, kRows * kPitch);
        m_column->AddChild(m_content);
        for (int row = 0; row < kRows; row++) {
            ClsPointer<ClsSlideDisplayView> thumbnail(new ClsSlideDisplayView);
            std::string const text = "Amazing grace " + std::to_string(row) + "\n\nHow sweet the sound";
            EXPECT_TRUE(thumbnail->Init(Slide(text.c_str())));
            PlaceAtOnce(*thumbnail, 0, row * kPitch, 50, 32);
            m_content->AddChild(thumbnail);
        }
    }
    // Empties the content and then the column of their children before both pointers are dropped.
    void FreeColumn()
    {
        m_content->RemoveAllChilds();
        m_column->RemoveAllChilds();
        m_content = ClsPointer<ClsView>();
        m_column = ClsPointer<ClsView>();
    }
    // The content's top moves to -top, at once or over 300 ms.
    void ScrollTo(int top, bool animated)
    {
        // A top of 1000 shows rows 20 (y 1000) and 21 (y 1050); a top of 1500 shows rows 30 and
        // 31.
        m_content->SetPosition(0, -top, animated ? 300 : 0, animationEaseOut, 1.2);
    }
    // The thumbnails whose text a tree of the column draws.
    int TextsDrawn()
    {
        // Builds one drawing tree of the column's 60 by 100 frame and counts the text it holds.
        std::unique_ptr<ClsDraw> const tree = TreeFrames::BuildFrom(*m_column, 60, 100);
        return Texts(*tree);
    }
    // Wrapped text counts 1 and is not walked into; only view nodes are walked, child by child.
    static int Texts(ClsDraw& node)
    {
        if (dynamic_cast<ClsFontWrappedDraw*>(&node))
            return 1;
        int texts = 0;
        if (auto* view = dynamic_cast<ClsViewDraw*>(&node)) {
            for (ClsDraw* child : view->GetChildren())
                texts += Texts(*child);
        }
        return texts;
    }

    ClsPointer<ClsView> m_column;
    ClsPointer<ClsView> m_content;
};

TEST_F(ThumbnailColumnTest, OnlyTheRowsATreeShowsFitAndDrawTheirText)
{
    MakeColumn();
    EXPECT_EQ(TextsDrawn(), 2) << "the first frame: rows 0 and 1";
    ScrollTo(1000, false);
    EXPECT_EQ(TextsDrawn(), 2) << "rows 20 and 21";
    // Without a loop to come back on, every row on the scroll's way draws in its one tree.
    ScrollTo(1500, true);
    // The animated scroll from 1000 to 1500 crosses rows 20 to 31, so 12 of them draw.
    EXPECT_EQ(TextsDrawn(), 12) << "rows 20 to 31";
    FreeColumn();
}

TEST_F(ThumbnailColumnTest, RowsAScrollOnlyBringsIntoViewFitAFewPerLoopTurn)
{
    LoopFixture loop;
    loop.RunOnLoop([this] {
        MakeColumn();
        ScrollTo(1000, false);
    });
    EXPECT_EQ(loop.RunOnLoop([this] { return TextsDrawn(); }), 2);
    // Rows 20 and 21 are on screen; of the ten on the way, eight this turn and two the next.
    EXPECT_EQ(loop.RunOnLoop([this] {
        ScrollTo(1500, true);
        return TextsDrawn();
    }),
        10);
    // Two rows on the way are still unfitted, so the column marks itself changed and the next turn
    // builds another tree.
    EXPECT_EQ(loop.RunOnLoop([this] { return m_column->IsChanged(); }), true) << "the next turn asks for a tree";
    EXPECT_EQ(loop.RunOnLoop([this] { return TextsDrawn(); }), 12);
    loop.RunOnLoop([this] { FreeColumn(); });
}

TEST_F(SlideDisplayViewTest, APageFarTooLongForTheThumbnailDrawsAtSizeOne)
{
    // Three words of 400 W's each are far wider than 50 pixels, so the fit would fall below size
    // 1; the size is held at 1.
    std::string const word(400, 'W');
    ClsPointer<ClsSlideDisplayView> view = Thumbnail(Slide((word + " " + word + "\n" + word).c_str()));
    EXPECT_EQ(view->GetFont().GetSize(), 1);
    // FreeType is asked for a face of size 1, not 0.
    RenderTree render(*view, 50, 32);
    EXPECT_TRUE(render.surface.UnchangedOutsideClip());
}

TEST_F(SlideDisplayViewTest, JustifiedLinesSpreadTheirSparePixelsFromTheFirstGap)
{
    ClsDisplayFont font;
    font.Init(g_directoryResource + ClsView::s_bold_font_name, 20);
    // Widths at size 20, from which each expected x is built, starting at the left edge of 10 that
    // is passed in.
    int const a = font.Width("aa");
    int const b = font.Width("bbb");
    int const space = font.Width((unsigned long)' ');
    int const line = font.Width("aa bbb aa");
    using Placed = std::vector<ClsSlideDisplayView::PlacedWord>;
    struct Case {
        char const* what;
        char const* text;
        bool last;
        int width;
        Placed placed;
    };
    // Five spare pixels over two gaps give 5 / 2 = 2 each, with the remainder of 1 added to the
    // first gap: 3, then 2.
    Case const cases[] = {
        { "five spare pixels over two gaps: 3 and 2", "aa bbb aa", false, line + 5,
            { { "aa", 10 }, { "bbb", 10 + a + space + 3 }, { "aa", 10 + a + space + 3 + b + space + 2 } } },
        { "runs of blanks are one gap", "aa \t bbb", false, font.Width("aa \t bbb") + 4,
            { { "aa", 10 }, { "bbb", 10 + a + space + 4 } } },
        { "the page's last line", "aa bbb aa", true, line + 5, { { "aa bbb aa", 10 } } },
        { "one word", "bbbbbbbbbb", false, font.Width("bbbbbbbbbb") + 2, { { "bbbbbbbbbb", 10 } } },
        { "under three quarters of the block", "aa bbb aa", false, line * 4 / 3 + 2, { { "aa bbb aa", 10 } } },
        { "as wide as the block", "aa bbb aa", false, line, { { "aa bbb aa", 10 } } },
    };
    for (Case const& c : cases)
        EXPECT_EQ(ClsSlideDisplayView::JustifyLine(font, c.text, c.last, 10, c.width), c.placed) << c.what;
}

TEST_F(SlideDisplayViewTest, AJustifiedPageDrawsWordByWordAndOthersAsOneBlock)
{
    struct Case {
        long align;
        size_t nodes; // above the background
    };
    // The first line is most of the widest, the second; the third is the page's last.
    char const* const text = "aaaa bbbb cccc\naaaa bbbb cccc dd\nend";
    // With align 2 the first line is justified into 3 word nodes, while the second, as wide as the
    // block, and the last line draw one node each: 3 + 1 + 1 = 5. Aligns 0 and 1 draw the page as
    // one node.
    for (Case const c : { Case { 0, 1 }, Case { 1, 1 }, Case { 2, 5 } }) {
        ClsPointer<ClsSlideDisplayView> view = Thumbnail(Slide(text, c.align), 600, 400);
        // A node at the thumbnail's own 600 by 400, built at once, that OnDraw2 fills with its
        // children.
        ClsViewDraw node(AtOnce(1), AtOnce(0), AtOnce(0), AtOnce(600), AtOnce(400));
        view->OnDraw2(node);
        EXPECT_EQ(node.GetChildren().GetCount(), c.nodes) << "align " << c.align;
    }
}

} // namespace
