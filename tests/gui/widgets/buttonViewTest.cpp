// The buttons and the icon: the callback that decides whether they are enabled (set, cleared, or its target
// gone), the hover highlight and the fades it leaves, the press, the arrow layout, and the icon fonts the build
// draws for them.
#include "gui/widgets/buttonView.h"
#include "gui/widgets/buttonIconTextView.h"
#include "gui/widgets/iconView.h"
#include "tests/gui/widgetFixture.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/renderTree.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A target that counts its presses and answers what it is told.
class Target : public ClsView {
public:
    // Matches the ViewCallback signature. Each call is counted and its sender kept, so the tests
    // can check how often and by whom the target was pressed. The return value is whatever the
    // test put in answer, and the view passes it back from OnClick and Activate.
    bool OnPress(ClsPointer<ClsView> sender)
    {
        ++presses;
        lastSender = sender.Get();
        return answer;
    }
    int presses = 0;
    ClsView* lastSender = nullptr;
    // False by default, so an enabled view's OnClick returns false unless a test sets it.
    bool answer = false;
};

// The contract the three views with a callback share through their pressable base.
template <typename View> constexpr int kHoverLevel = 92;
// The icon view hovers to a different level than the two button views, and the tests expect that
// level from it.
template <> constexpr int kHoverLevel<ClsIconView> = 128;

// Each type gets its own 40 by 40 view at the origin and its own Target, so the point (5, 5) that
// the tests click and hit-test always lies inside the view.
template <typename View> class PressableViewTest : public WidgetTest {
protected:
    ClsPointer<View> m_view = WidgetTest::Make<View>(0, 0, 40, 40);
    ClsPointer<Target> m_target { new Target };
};

using Pressables = testing::Types<ClsButtonView, ClsButtonIconTextView, ClsIconView>;
// Runs every TYPED_TEST below once for each of the three view types.
TYPED_TEST_SUITE(PressableViewTest, Pressables);

TYPED_TEST(PressableViewTest, EnabledExactlyWhileTheCallbackIsSetAndItsTargetLives)
{
    enum class Callback { set, cleared, targetGone };
    // Each pass makes a new Target and sets the callback again on the same view, which replaces
    // whatever the previous pass left, such as a cleared callback.
    for (Callback const state : { Callback::set, Callback::cleared, Callback::targetGone }) {
        // Makes a failing expectation report the state as 0, 1 or 2.
        SCOPED_TRACE(int(state));
        ClsPointer<Target> target(new Target);
        // Kept because target.Free() empties the pointer in the targetGone pass. It is only read
        // while target still holds the object.
        Target* const address = target.Get();
        this->m_view->SetCallback(target, ViewCallback(&Target::OnPress));
        if (state == Callback::cleared)
            this->m_view->SetCallback(target, nullptr);
        if (state == Callback::targetGone)
            target.Free();
        bool const enabled = state == Callback::set;
        EXPECT_EQ(this->m_view->IsEnabled(), enabled);
        EXPECT_EQ(this->m_view->IsClickable(5, 5), enabled);
        this->m_view->OnHot();
        // FinalValue is the level the animation is heading for, so no clock advance is needed. A
        // disabled view must not rise at all.
        EXPECT_EQ(this->m_view->GetHotLevel().FinalValue(), enabled ? kHoverLevel<TypeParam> : 0);
        // When enabled, the target answers false by default, so OnClick returns false. With no
        // usable callback it returns true.
        EXPECT_EQ(this->m_view->OnClick(5, 5), !enabled) << "the target answers false, no target true";
        // Empty in the targetGone pass, so counts are never read from the released target.
        if (target) {
            EXPECT_EQ(address->presses, enabled ? 1 : 0);
            EXPECT_EQ(address->lastSender, enabled ? this->m_view.Get() : nullptr);
        }
        // Cooling must leave a final level of 0 in every state, including those where the level
        // never rose.
        this->m_view->OnCool();
        EXPECT_EQ(this->m_view->GetHotLevel().FinalValue(), 0);
    }
}

TYPED_TEST(PressableViewTest, APressLightsTheViewOnlyUnderThePointer)
{
    this->m_view->SetCallback(this->m_target, ViewCallback(&Target::OnPress));
    // Reads the target of the hover animation, not its current point.
    auto level = [this] { return this->m_view->GetHotLevel().FinalValue(); };
    // Pressed with the pointer elsewhere, as by a key: nothing lights it, nor is left to.
    this->m_view->OnClick(5, 5);
    // No MouseMove has reached the view, so it is not hot. The click neither lights it nor starts
    // a fade.
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(this->m_view->GetHotLevel().CurrentValue(), 0);
    // The point lies inside the 40 by 40 bounds, which makes the view hot.
    this->m_view->MouseMove(5, 5);
    ASSERT_TRUE(this->m_view->IsHot());
    this->m_view->OnClick(5, 5);
    // A press while hot restarts the level from 0 and aims it back at the hover level. The current
    // value is 0 and the final value is the hover level.
    EXPECT_EQ(this->m_view->GetHotLevel().CurrentValue(), 0) << "the flash starts from nothing";
    EXPECT_EQ(level(), kHoverLevel<TypeParam>);
    // Leaving the bounds cools the view, so the target level drops to 0.
    this->m_view->MouseMove(100, 100);
    EXPECT_EQ(level(), 0);
}

// Three hover and cool pairs queue fades, and the clock moves past all of them. The test then only
// draws, never calls DoAnimation, and expects the drawing itself to finish the level at 0.
TYPED_TEST(PressableViewTest, DrawingTheHighlightDropsTheFadesThatEnded)
{
    this->m_view->SetCallback(this->m_target, ViewCallback(&Target::OnPress));
    for (int hover = 0; hover < 3; ++hover) {
        this->m_view->OnHot();
        this->m_view->OnCool();
    }
    this->m_clock.Advance(1000);
    RenderTree frame(*this->m_view, 40, 40);
    EXPECT_TRUE(this->m_view->GetHotLevel().IsFinished());
    EXPECT_EQ(this->m_view->GetHotLevel().CurrentValue(), 0);
}

// For each font file, each code point must map to a nonzero glyph index, which FreeType reserves
// for the missing glyph. It must also load with a positive advance and a non-empty outline, since
// a blank glyph can advance yet draw nothing.
TEST(IconFontTest, EveryIconHasAGlyphWithAnAdvance)
{
    struct Case {
        char const* file;
        std::vector<unsigned long> codePoints;
    };
    std::vector<Case> const cases = {
        { "faticons_normal.ttf", { 0xE002, 0xE00B, 0xE013, 0xE016, 0xE01A, 0xE01B } },
        { "material_icons.ttf", { 0xE034, 0xE037, 0xE047, 0xE056, 0xE059, 0xE1C4, 0xE88E, 0xEF71 } },
    };
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (Case const& c : cases) {
        FT_Face face;
        std::string const path = std::string(PSALM_RESOURCE_DIR) + c.file;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
        // Width 0 tells FreeType to use the same size as the height, here 20 pixels.
        FT_Set_Pixel_Sizes(face, 0, 20);
        for (unsigned long codePoint : c.codePoints) {
            FT_UInt const index = FT_Get_Char_Index(face, codePoint);
            ASSERT_NE(index, 0u) << c.file << " U+" << std::hex << codePoint;
            ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_DEFAULT), 0);
            EXPECT_GT(face->glyph->advance.x, 0) << c.file << " U+" << std::hex << codePoint;
            EXPECT_GT(face->glyph->outline.n_points, 0) << c.file << " U+" << std::hex << codePoint;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

// The info sign's letter is cut out of its disc: drawn as one more filled shape, the sign shows as a plain dot.
TEST(IconFontTest, TheInfoSignShowsItsLetterAsAHoleInTheDisc)
{
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    std::string const path = std::string(PSALM_RESOURCE_DIR) + "material_icons.ttf";
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
    unsigned const size = 100;
    // With 100 pixels per em and the 1000-unit square the coverage lambda assumes, one pixel
    // covers 10 font units.
    FT_Set_Pixel_Sizes(face, 0, size);
    // FT_LOAD_RENDER leaves an 8-bit anti-aliased bitmap in the slot, with coverage from 0 to 255.
    ASSERT_EQ(FT_Load_Char(face, 0xE88E, FT_LOAD_RENDER), 0);
    FT_GlyphSlot const slot = face->glyph;
    // Coverage at a point in the font's 1000-unit square.
    auto coverage = [&](int x, int y) {
        // Example: x 500 is pixel 50 from the origin, less bitmap_left to index the bitmap's
        // columns.
        int const column = x * int(size) / 1000 - slot->bitmap_left;
        // Bitmap rows run downward from bitmap_top while font y runs upward. So y 400, which is
        // pixel 40 above the baseline, is row bitmap_top minus 40.
        int const row = slot->bitmap_top - y * int(size) / 1000;
        // pitch is the byte length of one bitmap row.
        return slot->bitmap.buffer[row * slot->bitmap.pitch + column];
    };
    EXPECT_EQ(coverage(500, 400), 0) << "the letter's stem";
    EXPECT_EQ(coverage(500, 720), 0) << "the letter's dot";
    // Full coverage off the letter shows the disc is filled there, not drawn as a ring.
    EXPECT_EQ(coverage(300, 500), 255) << "the disc";
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Each test starts with a 200 by 40 button titled "Next" and a fresh Target.
class ButtonTest : public WidgetTest {
protected:
    ButtonTest()
    {
        m_button = Make<ClsButtonView>(0, 0, 200, 40);
        m_button->Init();
        m_button->SetTitle("Next");
        m_target->SetChanged(false);
    }
    enum class Callback { set, cleared, targetGone };
    // Always sets the callback first, so the cleared and gone states are reached from a working
    // callback, as in use.
    void Arrange(Callback state)
    {
        m_button->SetCallback(m_target, ViewCallback(&Target::OnPress));
        if (state == Callback::cleared)
            m_button->SetCallback(m_target, nullptr);
        if (state == Callback::targetGone)
            m_target.Free();
    }
    // The brightest red channel of the drawn title: white text dims with the 0.3 darker title.
    int TitleBrightness()
    {
        // Takes the brightest red anywhere on the surface, so it follows the title only while
        // nothing else drawn is brighter.
        RenderTree frame(*m_button, 200, 40);
        int brightest = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                brightest = std::max(brightest, int(frame.surface.At(x, y).r));
        return brightest;
    }

    ClsPointer<Target> m_target { new Target };
    ClsPointer<ClsButtonView> m_button;
};

TEST_F(ButtonTest, HoverPressAndLookFollowTheCallback)
{
    struct Case {
        Callback state;
        bool enabled;
        double hotLevel;
    };
    // 92 is the buttons' hover level, the same value kHoverLevel gives ClsButtonView.
    for (Case const c : { Case { Callback::set, true, 92 }, Case { Callback::cleared, false, 0 },
             Case { Callback::targetGone, false, 0 } }) {
        SCOPED_TRACE(int(c.state));
        // A new target each pass, since the targetGone pass empties m_target.
        m_target = ClsPointer<Target>(new Target);
        // Resets the button to no callback before Arrange, so no pass inherits the last one's
        // state.
        m_button->SetCallback(ClsPointer<ClsView>(), nullptr);
        Arrange(c.state);
        m_button->OnHot();
        EXPECT_EQ(m_button->GetHotLevel().FinalValue(), c.hotLevel);
        EXPECT_EQ(m_button->IsClickable(5, 5), c.enabled);
        EXPECT_EQ(m_button->OnClick(5, 5), !c.enabled) << "a disabled button reports true, the target false";
        if (m_target) {
            EXPECT_EQ(m_target->presses, c.enabled ? 1 : 0);
        }
        // 255 is full white for the enabled title, and 178 is the dimmed title when the button is
        // disabled.
        EXPECT_EQ(TitleBrightness(), c.enabled ? 255 : 178);
        m_button->OnCool();
        EXPECT_EQ(m_button->GetHotLevel().FinalValue(), 0);
    }
}

TEST_F(ButtonTest, ReturnPressesTheFocusedButtonOnceAndTabMovesOn)
{
    Arrange(Callback::set);
    ClsPointer<ClsButtonView> next = Make<ClsButtonView>(0, 50, 100, 40);
    ASSERT_TRUE(m_button->SetNext(next));
    m_button->SetFocus();
    // With answer true, the Return press reaches a target that reports it handled.
    m_target->answer = true;
    EXPECT_TRUE(ClsKeyboardManager::GetSingleton()->IsResponder(m_button.Get()));
    EXPECT_TRUE(m_button->OnKey(keyReturn, false, false));
    EXPECT_EQ(m_target->presses, 1);
    EXPECT_TRUE(m_button->OnKey(keyTab, false, false));
    // Tab moves focus on without pressing the button a second time.
    EXPECT_EQ(m_target->presses, 1);
    EXPECT_EQ(ClsFocusView::s_pFocus.Get(), next.Get());
    // Focus and the keyboard manager are process-wide, so both are cleared for the tests that
    // follow.
    ClsFocusView::ClearFocus();
    ClsKeyboardManager::Free();
}

TEST_F(ButtonTest, ClearingTheCallbackFadesTheHighlightOut)
{
    Arrange(Callback::set);
    m_button->OnHot();
    // Clearing while hovered must aim the level at 0, not leave the highlight lit.
    Arrange(Callback::cleared);
    EXPECT_EQ(m_button->GetHotLevel().FinalValue(), 0);
    EXPECT_FALSE(m_button->IsClickable(5, 5));
}

TEST_F(ButtonTest, PressFlashesAndPassesItselfAndTheAnswer)
{
    Arrange(Callback::set);
    m_target->answer = true;
    // Activate returns the target's answer each time, true and then false.
    EXPECT_TRUE(m_button->Activate());
    m_target->answer = false;
    EXPECT_FALSE(m_button->Activate());
    EXPECT_EQ(m_target->lastSender, m_button.Get());
}

// A form's Cancel, pressed under the pointer or by a key with the pointer elsewhere, closes the form; its next
// opening draws it as the first did, unlit.
TEST_F(ButtonTest, AFormOpensItsButtonsUnlitHoweverTheLastOpeningClosed)
{
    Arrange(Callback::set);
    ClsPointer<ClsView> root = Make<ClsView>(0, 0, 400, 300);
    ClsPointer<ClsView> form = Make<ClsView>(0, 0, 200, 40);
    form->AddChild(m_button);
    // Runs the animation on a local copy, so the check sees where the level now stands without
    // stepping the button's own value.
    auto unlit = [this] {
        ClsAnimatedValue level = m_button->GetHotLevel();
        level.DoAnimation();
        return !m_button->IsHot() && level.CurrentValue() == 0 && level.FinalValue() == 0;
    };
    // Centred: the button lies from (100, 130) to (300, 170).
    root->PushModal(form);
    // Inside the centred button, so it becomes hot.
    root->MouseMove(150, 150);
    ASSERT_TRUE(m_button->IsHot());
    // A down and up inside the button count as one press.
    root->MouseDown(150, 150);
    root->MouseUp(150, 150, 0, 0);
    ASSERT_EQ(m_target->presses, 1);
    // Popping and pushing again is the form's next opening.
    root->PopModal();
    root->PushModal(form);
    EXPECT_TRUE(unlit()) << "pressed under the pointer";

    // Moves the pointer off the button before pressing it as a key would.
    root->MouseMove(10, 10);
    m_button->Activate();
    root->PopModal();
    root->PushModal(form);
    EXPECT_TRUE(unlit()) << "pressed by a key";
    // Leaves the root with no modal form.
    root->PopModal();
}

TEST_F(ButtonTest, ArrowAtTheRightSitsAtTheEdgeWithTheTitleCentredBeside)
{
    ClsDisplayFont bold, icons;
    bold.Init(g_directoryResource + "inter-bold.ttf", ClsButtonView::s_text_size);
    icons.Init(g_directoryResource + "faticons_normal.ttf", ClsButtonView::s_icon_size);
    // The title is measured upper-cased, as the button holds it by default.
    int const title = bold.Width("NEXT");
    int const arrow = icons.Width(0xE00B);
    ASSERT_GT(title, 0);
    ASSERT_GT(arrow, 0);
    m_button->SetArrow(ClsButtonView::arrowRight, true);
    // The title is centred on the combined width of title and arrow, with the arrow 4 pixels from
    // the edge. Example: a title of 40 and an arrow of 12 give TitleX 74 and ArrowX 184, and on
    // the left ArrowX 4 and TitleX 86.
    EXPECT_EQ(m_button->TitleX(), (200 - (title + arrow)) / 2);
    EXPECT_EQ(m_button->ArrowX(), 200 - (arrow + 4));
    m_button->SetArrow(ClsButtonView::arrowLeft, false);
    EXPECT_EQ(m_button->ArrowX(), 4);
    EXPECT_EQ(m_button->TitleX(), (200 - (title + arrow)) / 2 + arrow);
}

TEST_F(ButtonTest, TitleIsHeldInUpperCaseAndAnEqualOneChangesNothing)
{
    ClsPointer<ClsView> parent(new ClsView);
    parent->AddChild(m_button);
    m_button->SetChanged(false);
    // Upper-cased to "NEXT", which equals the held title, so nothing is marked changed.
    m_button->SetTitle("next");
    EXPECT_EQ(ClsString(m_button->GetTitle()), "NEXT");
    EXPECT_FALSE(m_button->IsChanged());
    // A static the fixture puts back after the test. With it off, "next" differs from the held
    // "NEXT" and marks the button changed.
    ClsButtonView::s_use_uppercase = false;
    m_button->SetTitle("next");
    EXPECT_EQ(ClsString(m_button->GetTitle()), "next");
    EXPECT_TRUE(m_button->IsChanged());
}

TEST_F(ButtonTest, MinWidthAddsOneGapAndFittingTwo)
{
    for (bool startup : { false, true }) {
        if (startup)
            ApplyStartupWidgetStyle();
        ClsButtonView button;
        button.Init();
        button.SetTitle("Cancel");
        ClsDisplayFont font;
        font.Init(g_directoryResource + (startup ? "inter-regular.ttf" : "inter-bold.ttf"), startup ? 16 : 13);
        int const title = font.Width(startup ? "Cancel" : "CANCEL");
        // The gap is 8 with the default bold 13 upper-case title and 12 after the start-up style's
        // regular 16 mixed-case one. The minimum adds the gap once, and fitting adds it on both
        // sides.
        EXPECT_EQ(button.MinWidth(), title + (startup ? 12 : 8));
        button.SetWidthToFit(30);
        EXPECT_EQ(button.GetWidth().FinalValue(), title + 2 * (startup ? 12 : 8));
    }
}

TEST_F(ButtonTest, DrawsAsItsGolden)
{
    ClsPointer<ClsButtonView> button = Make<ClsButtonView>(0, 0, 120, 32);
    button->Init();
    button->SetTitle("Back");
    button->SetColour(ClsColour(colourRGB { 40, 90, 200 }));
    button->SetArrow(ClsButtonView::arrowLeft, false);
    button->SetCallback(m_target, ViewCallback(&Target::OnPress));
    RenderTree frame(*button, 120, 32);
    EXPECT_TRUE(MatchesGolden(frame.surface, "tests/gui/golden/backButton.png"));
}

TEST_F(WidgetTest, IconWithoutItsSquareShowsTheGlyphInTheSquaresColour)
{
    ClsPointer<ClsIconView> icon = Make<ClsIconView>(0, 0, 24, 24);
    icon->Init("material_icons.ttf");
    icon->SetIcon(0xE047);
    icon->OnResize(24, 24);
    icon->SetBackground(ClsColour(colourRGB { 200, 30, 30 }));
    // The background is cleared after it is set. The glyph must still take that colour while no
    // square is drawn, leaving the corner empty.
    icon->ClearBackground();
    RenderTree frame(*icon, 24, 24);
    EXPECT_TRUE(frame.surface.PixelIs(12, 12, Rgba { 200, 30, 30, 255 })) << "the stop square's middle";
    EXPECT_TRUE(frame.surface.PixelIs(1, 1, Rgba {})) << "no square behind";
}

TEST_F(WidgetTest, SelectingDropsTheHoverAndHoverWaitsForTheSelectionToClear)
{
    ClsPointer<Target> target(new Target);
    ClsPointer<ClsButtonIconTextView> button = Make<ClsButtonIconTextView>(0, 0, 100, 40);
    button->Init("material_icons.ttf", 20);
    button->SetCallback(target, ViewCallback(&Target::OnPress));
    button->OnHot();
    button->SetSelected(true);
    // Selecting drops the hover, and OnHot is ignored while selected.
    EXPECT_EQ(button->GetHotLevel().FinalValue(), 0);
    button->OnHot();
    EXPECT_EQ(button->GetHotLevel().FinalValue(), 0);
    button->SetSelected(false);
    button->OnHot();
    // Once the selection clears, hovering rises to the buttons' usual level.
    EXPECT_EQ(button->GetHotLevel().FinalValue(), 92);
}

TEST_F(WidgetTest, IconTextButtonShowsDarkerColoursUntilItHasACallback)
{
    ClsPointer<Target> target(new Target);
    ClsButtonIconTextView button;
    // Takes the colour by value, so the animation runs on the copy after the clock has moved past
    // it.
    auto settledRed = [this](ClsColour colour) {
        m_clock.Advance(1000);
        colour.DoAnimation();
        return int(colourRGB(colour).r);
    };
    button.SetColour(ClsColour(colourRGB { 200, 200, 200 }));
    EXPECT_EQ(settledRed(button.GetShownColour()), 149) << "0.2 darker: brightness 0.784 - 0.2";
    button.SetCallback(target, ViewCallback(&Target::OnPress));
    // With a callback set, the shown colour settles at the colour set, with no darkening.
    EXPECT_EQ(settledRed(button.GetShownColour()), 200);
}

} // namespace
