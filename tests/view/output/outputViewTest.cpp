// The output view: its layout, the cross-fades that replace a child, the removal tick that takes a child out
// exactly when its fade ended, and the notifications of the player and the slide preview broadcaster.
#include "view/output/outputView.h"
#include "app/corePlayer.h"
#include "data/slide.h"
#include "data/utilities.h"
#include "tests/support/core/pngFiles.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/renderTree.h"
#include "tests/view/viewFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Rect {
    int x, y, width, height;
    bool operator==(Rect const&) const = default;
};
std::ostream& operator<<(std::ostream& out, Rect const& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
Rect Frame(ClsView const& view)
{
    return { int(view.GetX().FinalValue()), int(view.GetY().FinalValue()), int(view.GetWidth().FinalValue()),
        int(view.GetHeight().FinalValue()) };
}

class OutputViewTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        ClsOutputView::s_pMessageLoop = &m_loop;
        ClsOutputView::s_pIsUsingWireless = [] { return s_wireless; };
        s_wireless = false;
        m_output = ClsPointer<ClsOutputView>(new ClsOutputView);
        m_output->Init(false);
        m_output->SetSize(kWidth, kHeight, 0, animationEaseOut, 1.2);
        m_output->OnResize(kWidth, kHeight);
    }
    void TearDown() override
    {
        m_output.Free();
        ClsDisplayManager::Free();
        ClsOutputView::s_pMessageLoop = nullptr;
        ViewFixture::TearDown();
    }
    // As the display does between ticks: time passes and the tree is built again, which moves the fades.
    void Pass(int ms)
    {
        m_clock.Advance(ms);
        RenderTree::BuildFrom(*m_output, kWidth, kHeight);
    }
    void Tick() { m_output->OnMessage(0, nullptr); }
    // The alpha each child of the list is going to.
    template <typename Child> static std::vector<double> Targets(ClsList<ClsPointer<Child>> const& children)
    {
        std::vector<double> targets;
        for (auto const& child : children)
            targets.push_back(child->GetAlpha().FinalValue());
        return targets;
    }
    std::vector<ClsView*> ChildOrder() const
    {
        std::vector<ClsView*> order;
        // A removed child's entry reads empty until the list is tidied.
        for (ClsPointer<ClsView> const& child : m_output->GetChildren()) {
            if (child)
                order.push_back(child.Get());
        }
        return order;
    }

    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;
    static inline bool s_wireless = false;
    ClsMessageLoop m_loop; // never run: the tests deliver the ticks themselves
    ClsPointer<ClsOutputView> m_output;
};

TEST_F(OutputViewTest, ChildrenTakeTheirPlacesInsideTheMargins)
{
    m_output->textChanged("Amazing grace");
    m_output->nextTextChanged("How sweet the sound");
    m_output->ccliChanged("Amazing Grace\nJohn Newton\nCCLI 22025");
    m_output->backgroundChanged(ClsString(), colourRGB { 0, 0, 80 }, colourRGB { 0, 0, 0 });

    // The text ends where the credit's three lines start, 169 pixels above its block's bottom edge (1070).
    EXPECT_EQ(Frame(*m_output->GetTexts().GetTail()->data), (Rect { 19, 10, 1882, 891 }));
    EXPECT_EQ(Frame(*m_output->GetNextTexts().GetTail()->data), (Rect { 395, 1000, 1506, 70 }));
    EXPECT_EQ(Frame(*m_output->GetCcliTexts().GetTail()->data), (Rect { 19, 790, 1504, 280 }));
    EXPECT_EQ(Frame(*m_output->GetBackgrounds().GetTail()->data), (Rect { 0, 0, 1920, 1080 }));
    EXPECT_EQ(m_output->GetNextTexts().GetTail()->data->GetTextSize(), 47);

    // Margins that did not change lay nothing out again.
    m_output->SetChanged(false);
    m_output->marginsChanged(0.01f, 0.01f, 0.01f, 0.01f);
    EXPECT_FALSE(m_output->IsChanged());
    m_output->marginsChanged(0.1f, 0.1f, 0.1f, 0.1f);
    EXPECT_EQ(Frame(*m_output->GetTexts().GetTail()->data).x, 192);
}

// Each view registers with the player, which tells it its state at once; the first view to go deletes the
// player, so no view stays registered with a player that outlives it.
TEST_F(OutputViewTest, ViewsRegisterWithThePlayerAndTheFirstToGoTakesItAlong)
{
    ASSERT_EQ(m_output->GetBackgrounds().GetCount(), 1u) << "the player's background, sent at registration";
    ClsOutputView second;
    second.Init(false);
    EXPECT_EQ(second.GetBackgrounds().GetCount(), 1u);
    EXPECT_TRUE(ClsCorePlayer::GetSingleton()->RemoveDisplay(&second));
    EXPECT_TRUE(ClsCorePlayer::GetSingleton()->AddDisplay(&second));

    m_output->Free();
    EXPECT_FALSE(ClsCorePlayer::GetSingleton()->RemoveDisplay(&second)) << "a fresh player";
    EXPECT_TRUE(second.Free()) << "finds the fresh player and takes it";
}

TEST_F(OutputViewTest, AnUnchangedTextChangesNothing)
{
    m_output->textChanged("Amazing grace");
    m_output->textChanged("Amazing grace");
    EXPECT_EQ(m_output->GetTexts().GetCount(), 1u);
    Pass(0);
    Tick();
    EXPECT_FALSE(m_output->IsRemovalTimerRunning());
    m_output->textChanged("Amazing grace");
    EXPECT_FALSE(m_output->IsRemovalTimerRunning());
}

TEST_F(OutputViewTest, ACutRemovesTheOldChildOnTheNextTick)
{
    m_output->textChanged("First");
    m_output->textChanged("Second");
    EXPECT_EQ(Targets(m_output->GetTexts()), (std::vector<double> { 0.0, 1.0 }));
    EXPECT_EQ(m_output->GetTexts().GetHead()->data->GetAlpha().CurrentValue(), 0.0);
    EXPECT_TRUE(m_output->IsRemovalTimerRunning());

    Tick();
    EXPECT_EQ(Targets(m_output->GetTexts()), (std::vector<double> { 1.0 }));
    EXPECT_EQ(ChildOrder().size(), 2u) << "the player's starting background and the text";
    EXPECT_FALSE(m_output->IsRemovalTimerRunning());
}

TEST_F(OutputViewTest, AFadedChildGoesExactlyWhenItsFadeEnds)
{
    m_output->setSmoothChanges(2);
    m_output->textChanged("First");
    Pass(750);
    Tick();
    m_output->textChanged("Second");
    Pass(740);
    Tick();
    EXPECT_EQ(m_output->GetTexts().GetCount(), 2u);
    EXPECT_TRUE(m_output->IsRemovalTimerRunning());
    Pass(10);
    Tick();
    EXPECT_EQ(m_output->GetTexts().GetCount(), 1u);
    EXPECT_EQ(ChildOrder().size(), 2u) << "the player's starting background and the text";
    EXPECT_FALSE(m_output->IsRemovalTimerRunning());
}

TEST_F(OutputViewTest, AnEmptyTextFadesOutAndMakesNoChild)
{
    m_output->textChanged("First");
    m_output->textChanged(ClsString());
    EXPECT_EQ(Targets(m_output->GetTexts()), (std::vector<double> { 0.0 }));
    Tick();
    EXPECT_TRUE(m_output->GetTexts().IsEmpty());
    // Nothing was shown: the next text fades in with nothing to fade out.
    m_output->textChanged("Second");
    EXPECT_EQ(Targets(m_output->GetTexts()), (std::vector<double> { 1.0 }));
}

TEST_F(OutputViewTest, ChordTogglesWithNothingShownLeaveNoChild)
{
    m_output->textChanged("First");
    m_output->textChanged(ClsString());
    for (int i = 0; i < 10; i++)
        m_output->setShowChords(i % 2 == 0);
    Tick();
    EXPECT_TRUE(m_output->GetTexts().IsEmpty());
    EXPECT_EQ(ChildOrder().size(), 1u) << "only the player's starting background";

    // With a text shown, a toggle replaces its child.
    m_output->textChanged("[" + chordToCode("G") + "]Amazing grace");
    m_output->setShowChords(true);
    Tick();
    ASSERT_EQ(m_output->GetTexts().GetCount(), 1u);
    EXPECT_EQ(m_output->GetTexts().GetTail()->data->GetLines().GetHead()->data.chords.GetCount(), 1u);
}

TEST_F(OutputViewTest, HiddenTextStaysInvisibleUntilShownAgain)
{
    m_output->setShowText(false);
    m_output->textChanged("First");
    m_output->textChanged("Second");
    m_output->nextTextChanged("Next one");
    m_output->nextTextChanged("Next two");
    m_output->ccliChanged("Credits");
    EXPECT_EQ(Targets(m_output->GetTexts()), (std::vector<double> { 0.0, 0.0 }));

    m_output->setShowText(true);
    EXPECT_EQ(Targets(m_output->GetTexts()), (std::vector<double> { 0.0, 1.0 }));
    EXPECT_EQ(Targets(m_output->GetNextTexts()), (std::vector<double> { 0.0, 1.0 }));
    EXPECT_EQ(Targets(m_output->GetCcliTexts()), (std::vector<double> { 0.0 }));
}

TEST_F(OutputViewTest, BackgroundsStackOlderAboveNewerAndLeaveAfterTheirOwnFades)
{
    m_output->setSmoothChanges(2);
    // A background made while text shows goes beneath it.
    m_output->textChanged("Amazing grace");
    colourRGB const black { 0, 0, 0 };
    m_output->backgroundChanged(ClsString(), colourRGB { 10, 0, 0 }, black);
    Pass(250);
    m_output->backgroundChanged(ClsString(), colourRGB { 20, 0, 0 }, black);
    Pass(250);
    m_output->backgroundChanged(ClsString(), colourRGB { 30, 0, 0 }, black);

    std::vector<ClsView*> backgrounds;
    for (auto const& child : m_output->GetBackgrounds())
        backgrounds.push_back(child.Get());
    ClsView* const text = m_output->GetTexts().GetTail()->data.Get();
    // The first is the player's, sent when the view registered.
    ASSERT_EQ(backgrounds.size(), 4u);
    EXPECT_EQ(
        ChildOrder(), (std::vector<ClsView*> { backgrounds[3], backgrounds[2], backgrounds[1], backgrounds[0], text }));

    Pass(500); // the player's fade ended at 750 ms, the first made here 750 ms after the second came
    Tick();
    EXPECT_EQ(m_output->GetBackgrounds().GetCount(), 2u);
    Pass(250);
    Tick();
    EXPECT_EQ(m_output->GetBackgrounds().GetCount(), 1u);
    Pass(250);
    Tick();
    EXPECT_EQ(ChildOrder(), (std::vector<ClsView*> { backgrounds[3], text }));
    EXPECT_FALSE(m_output->IsRemovalTimerRunning());
}

TEST_F(OutputViewTest, TheKeyDecidesTheChordSpelling)
{
    struct Case {
        char const* key;
        int pitch;
        int capo;
        char const* chord;
        char const* shown;
    };
    Case const cases[] = {
        { "G", 0, 0, "C", "C" }, { "C", 1, 0, "C", "C#" }, // C up one, spelt with sharps
        { "F", 1, 0, "C", "Db" }, // F up one is Gb: flats
        { "D", 1, 2, "D", "Db" }, // sounding F (flats), chords down by the capo less the pitch
    };
    m_output->setShowChords(true);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.key);
        m_output->textChanged("[" + chordToCode(c.chord) + "]word");
        m_output->keyChanged(c.key, c.pitch, c.capo);
        ClsList<ClsTextView::Piece> const pieces = m_output->GetTexts().GetTail()->data->Pieces();
        ASSERT_FALSE(pieces.IsEmpty());
        EXPECT_EQ(pieces.GetHead()->data.text, c.shown);
        m_output->textChanged(ClsString());
    }
    // Another key text with the same pitch, capo and spelling changes nothing.
    m_output->SetChanged(false);
    m_output->keyChanged("A", 1, 2);
    m_output->keyChanged("E", 1, 2);
    m_output->SetChanged(false);
    m_output->keyChanged("B", 1, 2);
    EXPECT_FALSE(m_output->IsChanged());
}

TEST_F(OutputViewTest, TheSlidePreviewReplacesTheTextAndAnEmptyOneClearsIt)
{
    Setting("align", 1L);
    ClsPointer<ClsSlide> slide(new ClsSlide);
    slide->SetText("Page one\n\nPage two");
    slide->align = -1;
    m_output->slideChanged(slide, 1);
    ASSERT_EQ(m_output->GetTexts().GetCount(), 1u);
    EXPECT_EQ(m_output->GetTexts().GetTail()->data->GetLines().GetHead()->data.text, "Page two");
    EXPECT_GT(m_output->GetTextSize(), 0);

    m_output->slideChanged(ClsPointer<ClsSlide>(), 1);
    EXPECT_EQ(Targets(m_output->GetTexts()), (std::vector<double> { 0.0 }));
    Tick();
    // With nothing shown an empty preview only takes the stored alignment and drops the pages.
    m_output->slideChanged(ClsPointer<ClsSlide>(), 0);
    EXPECT_TRUE(m_output->GetTexts().IsEmpty());
    m_output->textChanged("Again");
    ClsList<ClsTextView::Piece> const pieces = m_output->GetTexts().GetTail()->data->Pieces();
    ClsTextViewEx const& child = *m_output->GetTexts().GetTail()->data;
    // Right-aligned: the only line ends on the right edge of its block, which is centred.
    EXPECT_EQ(pieces.GetHead()->data.x + child.GetLines().GetHead()->data.width,
        (1882 - child.GetMaximumWidth()) / 2 + child.GetMaximumWidth());
}

TEST_F(OutputViewTest, SmoothChangesFadeOnlyWhenAskedAndTheNetworkAllows)
{
    struct Case {
        long value;
        bool wireless;
        int ms;
    };
    Case const cases[] = {
        { 0, false, 0 },
        { 1, false, 750 },
        { 1, true, 0 },
        { 2, true, 750 },
        { 3, false, 0 },
    };
    for (Case const& c : cases) {
        s_wireless = c.wireless;
        m_output->setSmoothChanges(c.value);
        EXPECT_EQ(m_output->GetTransitionTime(), c.ms) << c.value << (c.wireless ? " wireless" : " wired");
    }
}

TEST_F(OutputViewTest, TheExternalInstanceReadsItsFadeAndHidesThePointer)
{
    Setting("smoothChanges", 2L);
    ClsOutputView external;
    external.Init(true);
    EXPECT_EQ(external.GetTransitionTime(), 750);
    EXPECT_EQ(m_output->GetTransitionTime(), 0);
    ClsView::eCursor cursor = ClsView::cursorArrow;
    external.OnSetCursor(0, 0, cursor);
    EXPECT_EQ(cursor, ClsView::cursorHidden);
    m_output->OnSetCursor(0, 0, cursor);
    EXPECT_EQ(cursor, ClsView::cursorArrow);
}

TEST_F(OutputViewTest, APreviewShowsItsBackgroundsInTheOutputWindowsProportions)
{
    auto screenOf = [](ClsOutputView const& view) {
        ClsBackgroundViewEx const& background = *view.GetBackgrounds().GetTail()->data;
        return std::pair { background.GetScreenWidth(), background.GetScreenHeight() };
    };
    ClsOutputView external;
    external.Init(true);
    external.SetSize(1600, 900, 0, animationEaseOut, 1.2);
    m_output->backgroundChanged(ClsString(), colourRGB { 0, 0, 0 }, colourRGB { 0, 0, 0 });
    external.backgroundChanged(ClsString(), colourRGB { 0, 0, 0 }, colourRGB { 0, 0, 0 });
    EXPECT_EQ(screenOf(*m_output), std::pair(1600, 900));
    EXPECT_EQ(screenOf(external), std::pair(0, 0)) << "the output window is the screen itself";

    // The output window on another screen: the preview's background follows at once.
    external.SetSize(1024, 768, 0, animationEaseOut, 1.2);
    EXPECT_EQ(screenOf(*m_output), std::pair(1024, 768));
}

TEST_F(OutputViewTest, BrightnessReachesEveryBackground)
{
    m_output->backgroundChanged(ClsString(), colourRGB { 0, 0, 0 }, colourRGB { 0, 0, 0 });
    m_output->backgroundChanged(ClsString(), colourRGB { 0, 0, 0 }, colourRGB { 0, 0, 0 });
    m_output->setBrightness(0.5);
    for (auto const& child : m_output->GetBackgrounds())
        EXPECT_EQ(child->GetBrightness(), 0.5);
}

TEST_F(OutputViewTest, LyricsWithChordsOverAGradientMatchTheirPicture)
{
    m_output->SetSize(640, 360, 0, animationEaseOut, 1.2);
    m_output->OnResize(640, 360);
    m_output->backgroundChanged(ClsString(), colourRGB { 20, 40, 120 }, colourRGB { 0, 0, 0 });
    m_output->foregroundChanged(colourRGB { 255, 255, 255 }, ClsString(), 0, 1.0f);
    m_output->setShowChords(true);
    ClsString const page = "[" + chordToCode("G") + "]Amazing grace, how [" + chordToCode("C") + "]sweet the ["
        + chordToCode("G") + "]sound\nThat saved a [" + chordToCode("Em") + "]wretch like [" + chordToCode("D") + "]me";
    ClsList<ClsString> pages;
    pages.AddTail(page);
    m_output->setTextSize(pages);
    m_output->textChanged(page);
    m_output->nextTextChanged("I once was lost, but now am found");

    RenderTree render(*m_output, 640, 360);
    EXPECT_TRUE(MatchesGolden(render.surface, "tests/view/golden/lyricsWithChords.png"));
}

// The operator's preview, of another shape than the output window, shows the window's whole frame with black
// beside it, and a portrait picture of a disc covers the frame as the window shows it: the disc stays round.
TEST_F(OutputViewTest, APortraitPictureStaysRoundInTheWholeFrameOnThePreview)
{
    TestPicture disc { 60, 120, {} };
    for (int y = 0; y < disc.height; y++) {
        for (int x = 0; x < disc.width; x++) {
            bool const inside = (x - 30) * (x - 30) + (y - 60) * (y - 60) < 12 * 12;
            disc.rgba.insert(disc.rgba.end(),
                { (unsigned char)(inside ? 200 : 240), (unsigned char)(inside ? 30 : 240),
                    (unsigned char)(inside ? 30 : 240), 255 });
        }
    }
    std::filesystem::create_directories(Visual(""));
    ASSERT_TRUE(WriteTestPng(Visual("disc.png"), disc));
    ClsOutputView external;
    external.Init(true);
    external.SetSize(640, 360, 0, animationEaseOut, 1.2);
    m_output->SetSize(320, 240, 0, animationEaseOut, 1.2);
    m_output->backgroundChanged("disc.png", colourRGB { 0, 0, 0 }, colourRGB { 0, 0, 0 });
    m_output->foregroundChanged(colourRGB { 20, 20, 20 }, ClsString(), 0, 1.0f);
    ClsList<ClsString> pages;
    pages.AddTail("Amazing grace");
    m_output->setTextSize(pages);
    m_output->textChanged("Amazing grace");

    RenderTree render(*m_output, 320, 240);
    EXPECT_TRUE(MatchesGolden(render.surface, "tests/view/golden/portraitPicturePreview.png"));
}

// Where the preview shows a picture in the output window's frame, with black beside it, the texts stand inside
// that frame where the window has them: the song's credit block on the frame's bottom edge, not in the band.
TEST_F(OutputViewTest, APreviewsTextsStandInsideThePicturesFrameWhereTheWindowHasThem)
{
    std::filesystem::create_directories(Visual(""));
    TestPicture field { 16, 9, {} };
    for (int pixel = 0; pixel < field.width * field.height; pixel++)
        field.rgba.insert(field.rgba.end(), { 40, 110, 60, 255 });
    ASSERT_TRUE(WriteTestPng(Visual("field.png"), field));
    ClsOutputView external;
    external.Init(true);
    external.SetSize(640, 360, 0, animationEaseOut, 1.2);
    external.OnResize(640, 360);
    m_output->SetSize(320, 240, 0, animationEaseOut, 1.2);
    m_output->OnResize(320, 240);
    ClsString const credit = "Amazing Grace\nJohn Newton\nCCLI #22025";
    for (ClsOutputView* view : { &external, m_output.Get() }) {
        view->backgroundChanged("field.png", colourRGB { 0, 0, 0 }, colourRGB { 0, 0, 0 });
        view->foregroundChanged(colourRGB { 255, 255, 255 }, ClsString(), 0, 1.0f);
        view->textChanged("Amazing grace");
        view->nextTextChanged("How sweet the sound");
        view->ccliChanged(credit);
    }
    // The window at 640 x 360 has its credit block at (6, 269, 500, 88); the preview's frame is the window at
    // half its size, 320 x 180 from y 30.
    EXPECT_EQ(Frame(*external.GetCcliTexts().GetTail()->data), (Rect { 6, 269, 500, 88 }));
    EXPECT_EQ(Frame(*m_output->GetCcliTexts().GetTail()->data), (Rect { 3, 169, 248, 40 }));
    EXPECT_EQ(Frame(*m_output->GetNextTexts().GetTail()->data), (Rect { 65, 199, 252, 10 }));
    EXPECT_EQ(Frame(*m_output->GetTexts().GetTail()->data), (Rect { 3, 31, 314, 153 }));
    RenderTree render(*m_output, 320, 240);
    EXPECT_TRUE(MatchesGolden(render.surface, "tests/view/golden/creditInsidePreviewFrame.png"));

    // A gradient fills the whole preview: the texts stand on its own edges again.
    m_output->backgroundChanged(ClsString(), colourRGB { 20, 40, 120 }, colourRGB { 0, 0, 0 });
    EXPECT_EQ(Frame(*m_output->GetCcliTexts().GetTail()->data), (Rect { 3, 198, 248, 40 }));
}

// The text size slider runs from 0 to 2.0. At each of its sizes a page made anew (the next page, and the
// first again) is drawn as the page shown was when the size changed, and never smaller than the next-text line,
// which the back of the church reads too.
TEST_F(OutputViewTest, EveryTextSizeOfTheSliderDrawsNewPagesLikeTheShownOneAndReadably)
{
    ClsString const first = "Amazing grace";
    ClsString const second = "How sweet the sound";
    ClsList<ClsString> slide;
    slide.AddTail(first);
    slide.AddTail(second);
    m_output->setTextSize(slide);
    m_output->textChanged(first);
    m_output->nextTextChanged("That saved a wretch like me");
    int const nextLineSize = m_output->GetNextTexts().GetTail()->data->GetTextSize();
    auto shownSize = [&] { return m_output->GetTexts().GetTail()->data->GetMainFont().GetSize(); };
    int larger = 0;
    for (float const scale : { 2.0f, 1.2f, 0.47f, 0.01f, 0.0f }) {
        SCOPED_TRACE(scale);
        m_output->foregroundChanged(colourRGB { 255, 255, 255 }, ClsString(), 0, scale);
        int const shown = shownSize();
        m_output->textChanged(second);
        EXPECT_GE(shownSize(), nextLineSize) << "the next page";
        m_output->textChanged(first);
        EXPECT_EQ(shownSize(), shown) << "the first page made anew";
        EXPECT_GE(shown, nextLineSize);
        if (larger != 0) {
            EXPECT_LE(shown, larger) << "a smaller setting never draws larger";
        }
        larger = shown;
    }
}

// Each page above text size 1 is fitted on its own, and a long one fills the text's rectangle to its bottom:
// while the song's credit shows (title, artists, licence line, or the licence line alone under empty lines)
// that rectangle ends where the credit starts, so no line or shadow is drawn over it at any size, whichever
// of the two came first. Once the credit goes the text has its room back.
TEST_F(OutputViewTest, NoPageAtAnyTextSizeIsDrawnOverTheCredit)
{
    int width = 640, height = 360;
    m_output->SetSize(width, height, 0, animationEaseOut, 1.2);
    colourRGB const blue { 0, 0, 200 };
    m_output->backgroundChanged(ClsString(), blue, blue);
    ClsString const longPage = "Amazing grace\nHow sweet the sound\nThat saved a wretch\nLike me\nI once was lost\n"
                               "But now am found\nWas blind\nBut now I see";
    ClsList<ClsString> pages;
    pages.AddTail(longPage);
    pages.AddTail("Amazing grace");
    // The rows of what the view draws over its blue: all of it, and with the text made transparent the credit
    // alone; the pixels that differ between the two are the text's, its shadow's included.
    auto expectTextAboveCredit = [&] {
        ASSERT_EQ(m_output->GetTexts().GetCount(), 1u);
        ClsTextViewEx& text = *m_output->GetTexts().GetTail()->data;
        RenderTree const all(*m_output, width, height);
        text.SetAlpha(0.0, 0, animationEaseOut, 1.2);
        RenderTree const credit(*m_output, width, height);
        text.SetAlpha(1.0, 0, animationEaseOut, 1.2);
        Rgba const background = credit.surface.At(width - 1, 0);
        int textBottom = -1, creditTop = height;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                if (!(all.surface.At(x, y) == credit.surface.At(x, y)))
                    textBottom = y;
                if (!(credit.surface.At(x, y) == background))
                    creditTop = std::min(creditTop, y);
            }
        }
        ASSERT_GE(textBottom, 0) << "the page draws";
        ASSERT_LT(creditTop, height) << "the credit draws";
        EXPECT_LT(textBottom, creditTop) << "the text's last row, the credit's first";
    };
    char const* const song = "Amazing Grace\nJohn Newton\nCCLI #22025";
    char const* const licence = "\n\n\nCCLI: #1234567";
    for (float const scale : { 1.0f, 1.2f, 2.0f }) {
        for (char const* const credit : { song, licence }) {
            for (bool const creditFirst : { false, true }) {
                SCOPED_TRACE(testing::Message() << "size " << scale << ", credit \"" << credit << "\" "
                                                << (creditFirst ? "before" : "after") << " the page");
                m_output->textChanged(ClsString());
                m_output->ccliChanged(ClsString());
                Tick();
                m_output->foregroundChanged(colourRGB { 255, 255, 255 }, ClsString(), 0, scale);
                m_output->setTextSize(pages);
                if (creditFirst)
                    m_output->ccliChanged(credit);
                m_output->textChanged(longPage);
                if (!creditFirst)
                    m_output->ccliChanged(credit);
                expectTextAboveCredit();
            }
        }
    }
    // The licence line alone, under its empty lines, sits in the next-text line's band: the text keeps its
    // whole height, 640 x 360 less the margins and the line's 22 pixels.
    EXPECT_EQ(Frame(*m_output->GetTexts().GetTail()->data), (Rect { 6, 3, 628, 332 }));

    // The output window on a larger screen, laid out once: the song's credit grows with it, and the text still
    // ends above it.
    m_output->ccliChanged(song);
    width = 1280;
    height = 720;
    m_output->SetSize(width, height, 0, animationEaseOut, 1.2);
    expectTextAboveCredit();

    // Without a credit the text reaches down to the next-text line again: 1280 x 720 less the margins and the
    // line's 46 pixels.
    m_output->ccliChanged(ClsString());
    EXPECT_EQ(Frame(*m_output->GetTexts().GetTail()->data), (Rect { 12, 7, 1256, 660 }));
}

// The text's rectangle ends where the credit starts, and the view clips what it draws to it. At every size of
// the slider, on the output and on the preview, a page that fills the rectangle keeps its last line whole
// above that edge: the "p", "g" and "y" down to their tips, and their shadow. The bottom of the text child is
// drawn with that edge let go: whatever shows below it is what the output's clip cuts off.
TEST_F(OutputViewTest, EveryTextSizeKeepsThePagesLastLineWholeAboveTheCredit)
{
    constexpr int kAbove = 40; // rows above the edge, where a page that fills its rectangle ends
    constexpr int kBelow = 40;
    struct Bottom {
        int rowsCut = 0; // drawn rows below the edge
        bool nearEdge = false; // anything drawn in the rows above it
    };
    // Drawn as a display draws, on the test thread, which keeps its fonts from one page to the next.
    auto bottomOf = [](ClsTextViewEx& text) {
        Rect const frame = Frame(text);
        ClsAnimatedValue opaque, top, width, height;
        opaque = 1;
        top = -(frame.height - kAbove);
        width = frame.width;
        height = frame.height + kBelow;
        ClsViewDraw node(opaque, ClsAnimatedValue(), top, width, height);
        text.Draw(node);
        TestSurface surface(frame.width, kAbove + kBelow, 1);
        ClsRect dirty;
        int nextMs = 0;
        node.Draw(surface.Surface(), 255, ClsRect(0, 0, frame.width, kAbove + kBelow), dirty, nextMs);
        Bottom bottom;
        for (int y = 0; y < kAbove + kBelow; y++) {
            for (int x = 0; x < frame.width; x++) {
                if (surface.At(x, y) == Rgba {})
                    continue;
                if (y < kAbove)
                    bottom.nearEdge = true;
                else
                    bottom.rowsCut = y - kAbove + 1;
            }
        }
        return bottom;
    };
    ClsList<ClsString> pages;
    pages.AddTail("Amazing grace\nHow sweet the sound\nThat saved a wretch\nLike me\nI once was lost\n"
                  "But now I see, praying");
    pages.AddTail("Through many dangers\nToils and snares\nI have already come\nTis grace\nMy hope, my joy");
    ClsString const credit = "Amazing Grace\nJohn Newton\nCCLI #22025";

    ClsOutputView external;
    external.Init(true);
    external.setSmoothChanges(0);
    external.SetSize(1920, 1080, 0, animationEaseOut, 1.2);
    external.OnResize(1920, 1080);
    m_output->SetSize(480, 270, 0, animationEaseOut, 1.2);
    m_output->OnResize(480, 270);
    constexpr float kSliderStored = 1.494845f; // where a church's slider stopped near 1.5
    std::vector<float> scales { kSliderStored };
    for (int step = 0; step <= 20; step++)
        scales.push_back(float(step) / 10.0f);
    for (ClsOutputView* view : { &external, m_output.Get() }) {
        view->ccliChanged(credit);
        for (float const scale : scales) {
            view->textChanged(ClsString());
            view->OnMessage(0, nullptr);
            view->foregroundChanged(colourRGB { 255, 255, 255 }, ClsString(), 0, scale);
            view->setTextSize(pages);
            for (ClsString const& page : pages) {
                SCOPED_TRACE(testing::Message() << (view == &external ? "output" : "preview") << " at size " << scale
                                                << ", the page of \"" << std::string(page.Left(13)) << "\"");
                view->textChanged(page);
                Bottom const bottom = bottomOf(*view->GetTexts().GetTail()->data);
                EXPECT_EQ(bottom.rowsCut, 0) << "rows drawn below the rectangle's edge";
                // There each page is fitted on its own and fills its rectangle down to the credit.
                if (scale == kSliderStored) {
                    EXPECT_TRUE(bottom.nearEdge) << "the page ends within " << kAbove << " rows of the edge";
                }
            }
        }
    }
}

} // namespace
