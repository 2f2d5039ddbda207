// Whole scenes through RenderTree, as a display draws them: frames redrawn only over the areas the frame
// before reported end exactly as a fresh drawing of where the animations ended; composed scenes are pinned by
// checksum and one by a golden picture.
#include "gui/graphics/displayFont.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/graphics/textDraw.h"
#include "gui/views/view.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/gui/goldens.h"
#include "tests/support/gui/renderTree.h"
#include "tests/support/gui/sceneViews.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

class DrawSceneTest : public FakeClockTest {
protected:
    DrawSceneTest() { m_font.Init((std::string(PSALM_RESOURCE_DIR) + "inter-regular.ttf").c_str(), 14); }

    static ClsPointer<SceneView> View(int x, int y, int width, int height, SceneView::Content content)
    {
        return MakeSceneView(x, y, width, height, std::move(content));
    }
    // Lyrics and a panel over a gradient, or over one colour: a redrawn part of a gradient dithers afresh, so
    // only the plain background redraws exactly.
    ClsPointer<SceneView> Scene(bool gradient)
    {
        auto root = View(0, 0, 160, 90, [gradient](SceneView& view, ClsViewDraw& node) {
            if (gradient)
                node.Add(new ClsGradientFillDraw(view.Height(), Rgb(20, 40, 120), Rgb(120, 20, 60), 255));
            else
                node.Add(
                    new ClsRectDraw(Fixed(0), 0, Fixed(view.Width()), view.Height(), Rgb(20, 40, 120), Fixed(255)));
        });
        auto panel = View(20, 8, 60, 30, [](SceneView& view, ClsViewDraw& node) {
            node.Add(new ClsRoundedRectDraw(
                Fixed(0), Fixed(0), Fixed(view.Width()), Fixed(view.Height()), Rgb(240, 200, 80), Fixed(220), 8, 0));
        });
        ClsDisplayFont const& font = m_font;
        auto lyrics = View(10, 44, 140, 40, [&font](SceneView& view, ClsViewDraw& node) {
            node.Add(new ClsFontWrappedDraw(
                font, "Amazing grace how sweet the sound", 0, 0, Rgb(255, 255, 255), view.fade, 2, view.Width(), 0));
        });
        root->AddChild(panel);
        root->AddChild(lyrics);
        m_panel = panel;
        m_lyrics = lyrics;
        return root;
    }
    void PushDialog(ClsPointer<SceneView> const& root)
    {
        root->PushModal(View(0, 0, 50, 20, [](SceneView& view, ClsViewDraw& node) {
            node.Add(new ClsRectDraw(Fixed(0), 0, Fixed(view.Width()), view.Height(), Rgb(250, 250, 250), Fixed(255)));
        }));
    }

    ClsDisplayFont m_font;
    ClsPointer<SceneView> m_panel;
    ClsPointer<SceneView> m_lyrics;
};

TEST_F(DrawSceneTest, FramesRedrawnOverTheirDirtyAreasEndAsAFreshDrawing)
{
    for (int scale : { 1, 2 }) {
        auto root = Scene(false);
        m_panel->SetPosition(-40, 60, 0, animationEaseOut, 1.2);
        m_panel->SetPosition(90, 10, 300, animationEaseOut, 1.2);
        m_panel->SetAlpha(0.5, 250, animationLinear, 1.2);
        m_lyrics->fade = Fixed(0);
        m_lyrics->fade.AddAnimation(255, 350, animationEaseOut, 1.2);
        PushDialog(root);

        RenderTree frames(*root, 160, 90, scale);
        int drawn = 1;
        for (; frames.nextMs != 0 && drawn < 50; drawn++) {
            m_clock.Advance(40);
            frames.DrawAgain();
        }
        EXPECT_LT(drawn, 50) << "the animations end";
        EXPECT_GT(drawn, 8);
        RenderTree fresh(*root, 160, 90, scale);
        EXPECT_TRUE(frames.surface.SameAs(fresh.surface)) << "scale " << scale;
    }
}

TEST_F(DrawSceneTest, ComposedScenesDrawAsPinned)
{
    // FNV-1a of the drawn area; after a deliberate change to what the primitives or the fonts draw, take the
    // new values from the failure messages and look at the pictures the harness writes.
    struct {
        char const* what;
        bool gradient;
        bool dialog;
        int scale;
        uint32_t checksum;
    } const cases[] = {
        { "lyrics and panel over a gradient", true, false, 1, 844244506u },
        { "the same at scale 2", true, false, 2, 2675106213u },
        { "with a shaded dialog", false, true, 1, 4203112442u },
    };
    for (auto const& c : cases) {
        auto root = Scene(c.gradient);
        if (c.dialog) {
            PushDialog(root);
            m_clock.Advance(300);
        }
        RenderTree frame(*root, 160, 90, c.scale);
        EXPECT_EQ(frame.surface.ClipChecksum(), c.checksum) << c.what;
    }
}

TEST_F(DrawSceneTest, ALyricsSceneMatchesItsGolden)
{
    auto root = Scene(true);
    PushDialog(root);
    m_clock.Advance(150);
    RenderTree frame(*root, 160, 90, 1);
    EXPECT_TRUE(MatchesGolden(frame.surface, "tests/gui/golden/lyricsScene.png"));
}

} // namespace
