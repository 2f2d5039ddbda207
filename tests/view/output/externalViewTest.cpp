// The output window's root view: the output shrunk about its centre with black bars in the margin, and the
// logo in the output's lower-left corner. Also the logo view's own sizing and scaling.
#include "view/output/externalView.h"
#include "tests/support/gui/pictureFixtures.h"
#include "tests/support/gui/renderTree.h"
#include "tests/view/viewFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Expected pixel colours in the renders; the output is filled with white, so a bar pixel reads
// black and an output pixel reads white.
Rgba const g_white { 255, 255, 255, 255 };
Rgba const g_black { 0, 0, 0, 255 };
colourRGB const g_whiteColour { 255, 255, 255 };

// Each test starts from a 1920 x 1080 external view that has been initialised, sized and resized,
// with the zoom at 1.0.
class ExternalViewTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The player's starting background fills the output: white, so the black bars stand out against it.
        Setting("colourFrom", g_whiteColour);
        Setting("colourTo", g_whiteColour);
        // Both colour settings are written before Init, so the view is built with them already in
        // place.
        m_external.Init();
        // A duration of 0 sets the size at once, and OnResize then lays the children out from it.
        m_external.SetSize(1920, 1080, 0, animationEaseOut, 1.2);
        m_external.OnResize(1920, 1080);
    }
    void TearDown() override
    {
        // The display manager is freed first, before the base fixture's own teardown runs.
        ClsDisplayManager::Free();
        ViewFixture::TearDown();
    }
    // Reads each value's final target, so a layout can be checked before any animation runs. The
    // result holds left, top, right and bottom, each truncated to int.
    static ClsRect Frame(ClsView const& view)
    {
        int const x = int(view.GetX().FinalValue()), y = int(view.GetY().FinalValue());
        return ClsRect(x, y, x + int(view.GetWidth().FinalValue()), y + int(view.GetHeight().FinalValue()));
    }

    ClsExternalView m_external;
};

TEST_F(ExternalViewTest, ZoomRefusesValuesOutsideItsRangeAndTheCurrentOne)
{
    // 1.5 is above the range, -0.1 is below it, NaN is not a number, and 1.0 equals the current
    // zoom. setZoom refuses all four and the zoom stays at 1.0.
    for (double zoom : { 1.5, -0.1, std::nan(""), 1.0 }) {
        EXPECT_FALSE(m_external.setZoom(zoom)) << zoom;
        EXPECT_EQ(m_external.GetZoom(), 1.0);
    }
    EXPECT_EQ(Frame(m_external.GetOutput()), ClsRect(0, 0, 1920, 1080));
}

TEST_F(ExternalViewTest, ZoomShrinksTheOutputAboutItsCentreBetweenBlackBars)
{
    ASSERT_TRUE(m_external.setZoom(0.9));
    // Worked: 1920 x 0.9 = 1728 and 1080 x 0.9 = 972. That leaves bars of (1920 - 1728) / 2 = 96
    // at the sides and (1080 - 972) / 2 = 54 at the top and bottom.
    EXPECT_EQ(Frame(m_external.GetOutput()), ClsRect(96, 54, 96 + 1728, 54 + 972));
    int const logoHeight = m_external.GetLogo().GetHeightFromWidth(200);
    EXPECT_EQ(logoHeight, 50);
    // The logo sits 15 pixels in from the output's left edge (96 + 15 = 111) and 15 pixels above
    // its bottom edge (54 + 972 = 1026).
    EXPECT_EQ(Frame(m_external.GetLogo()), ClsRect(111, 1026 - logoHeight - 15, 311, 1026 - 15));

    RenderTree render(m_external, 1920, 1080, 1, std::nullopt, g_white);
    struct Probe {
        int x, y;
        Rgba expected;
    };
    // Each bar's inner edge, against the first pixel of the output.
    Probe const probes[] = {
        { 960, 53, g_black },
        { 960, 54, g_white },
        { 95, 540, g_black },
        { 96, 540, g_white },
        { 1824, 540, g_black },
        { 1823, 540, g_white },
        { 960, 1026, g_black },
        { 960, 1025, g_white },
    };
    for (Probe const& p : probes)
        EXPECT_EQ(render.surface.At(p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST_F(ExternalViewTest, FullZoomDrawsNoBars)
{
    // The logo is made transparent at once, so the corners show only the output itself.
    m_external.GetLogo().SetAlpha(0.0, 0, animationEaseOut, 1.2);
    RenderTree render(m_external, 1920, 1080, 1, std::nullopt, g_white);
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 1919, 1079 }, std::pair { 0, 1079 } })
        EXPECT_EQ(render.surface.At(x, y), g_white);
}

TEST_F(ExternalViewTest, TheZoomSettingIsReadAtStart)
{
    // The setting is written before a fresh view's Init, which is where the zoom is read.
    Setting("zoom", 0.8);
    ClsExternalView external;
    external.Init();
    EXPECT_EQ(external.GetZoom(), 0.8);
}

TEST_F(ExternalViewTest, TheLogoFadesOverOneSecond)
{
    ClsLogoView& logo = m_external.GetLogo();
    EXPECT_EQ(logo.GetAlpha().CurrentValue(), 1.0);
    // Hiding starts a fade. At 500 ms the alpha lies strictly between 0 and 1, and at 1000 ms it
    // reaches 0.
    m_external.ShowLogo(false);
    m_clock.Advance(500);
    logo.DoAnimation();
    EXPECT_GT(logo.GetAlpha().CurrentValue(), 0.0);
    EXPECT_LT(logo.GetAlpha().CurrentValue(), 1.0);
    m_clock.Advance(500);
    logo.DoAnimation();
    EXPECT_EQ(logo.GetAlpha().CurrentValue(), 0.0);
    m_external.ShowLogo(true);
    m_clock.Advance(1000);
    logo.DoAnimation();
    EXPECT_EQ(logo.GetAlpha().CurrentValue(), 1.0);
}

TEST_F(ExternalViewTest, TheLogoKeepsItsProportionsAndIsEmptyWithoutAPicture)
{
    ClsLogoView logo;
    // Before Init the logo has no picture, so every derived size is 0.
    EXPECT_EQ(logo.GetHeightFromWidth(400), 0);
    logo.OnResize(400, 100);
    ASSERT_TRUE(logo.Init(false));
    EXPECT_EQ(logo.GetHeightFromWidth(400), 100);
    EXPECT_EQ(logo.GetWidthFromHeight(100), 400);

    // The resource directory points at a folder with no logo picture. It is restored before the
    // assertions so that later tests still find the picture.
    ClsString const saved = g_directoryResource;
    g_directoryResource = m_support.Path().c_str();
    ClsLogoView missing;
    missing.Init(false);
    g_directoryResource = saved;
    EXPECT_EQ(missing.GetHeightFromWidth(200), 0);
    EXPECT_EQ(missing.GetWidthFromHeight(50), 0);
}

TEST_F(ExternalViewTest, AResizedLogoIsScaledAgainAtTheNextDraw)
{
    ClsLogoView logo;
    ASSERT_TRUE(logo.Init(false));
    // The second pass checks that a logo already scaled at 200 wide is scaled again at 400 wide.
    for (int width : { 200, 400 }) {
        logo.SetSize(width, width / 4, 0, animationEaseOut, 1.2);
        logo.OnResize(width, width / 4);
        RenderTree render(logo, width, width / 4);
        EXPECT_EQ(SurfaceRect(logo.GetScaled()), ClsRect(0, 0, width, width / 4));
    }
}

} // namespace
