// The SDL display's present on SDL's dummy video driver, fed frames by hand on the test's main thread: only the
// area a frame drew reaches the window's texture, areas of frames not shown yet add up (also while the renderer
// is still being made), and a frame of another size fills a new texture whole.
#include "platform/displaySdl.h"
#include "gui/graphics/raster.h"
#include "gui/graphics/surface.h"
#include "platform/mainThreadSdl.h"
#include "platform/platformServicesSdl.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

struct Colour {
    unsigned char r, g, b;
    bool operator==(Colour const&) const = default;
};

Colour const kRed { 200, 40, 10 }, kBlue { 10, 40, 200 }, kGreen { 20, 180, 30 };

class DisplaySdlAreaTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        InstallPlatformServicesSdl();
    }
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_pWindow = SDL_CreateWindow("test", 0, 0, 8, 6, 0);
        ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
        ASSERT_TRUE(m_display.Attach(m_pWindow));
    }
    void TearDown() override
    {
        ClsMainThreadSdl::RunPending();
        m_display.Attach(nullptr);
        SDL_DestroyWindow(m_pWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // A frame of that size in one colour, as a render thread hands it over with the area it drew.
    static ClsSurface Frame(int width, int height, Colour colour)
    {
        ClsSurface frame;
        frame.Alloc(width, height, 1, 0);
        drawRect(frame, 0, 0, width, height, colour.r, colour.g, colour.b, 255);
        return frame;
    }
    void Post(ClsSurface& frame, ClsRect clip) { ASSERT_TRUE(m_display.OnPostRender(frame, clip)); }

    // The texture as the window shows it.
    Colour Shown(int x, int y)
    {
        SDL_RenderCopy(m_display.GetRenderer(), nullptr, nullptr, nullptr);
        unsigned char pixel[4] = {};
        SDL_Rect const at { x, y, 1, 1 };
        EXPECT_EQ(SDL_RenderReadPixels(m_display.GetRenderer(), &at, SDL_PIXELFORMAT_RGBA32, pixel, 4), 0)
            << SDL_GetError();
        return Colour { pixel[0], pixel[1], pixel[2] };
    }

    ClsDisplaySdl m_display;
    SDL_Window* m_pWindow = nullptr;
};

TEST_F(DisplaySdlAreaTest, OnlyTheAreaAFrameDrewReachesTheWindow)
{
    ClsSurface red = Frame(8, 6, kRed);
    Post(red, ClsRect(0, 0, 8, 6));
    EXPECT_EQ(Shown(7, 5), kRed);

    // The whole buffer is blue now, but the frame says it drew only (2, 1)-(5, 3).
    ClsSurface blue = Frame(8, 6, kBlue);
    Post(blue, ClsRect(2, 1, 5, 3));
    EXPECT_EQ(Shown(2, 1), kBlue);
    EXPECT_EQ(Shown(4, 2), kBlue);
    EXPECT_EQ(Shown(5, 2), kRed);
    EXPECT_EQ(Shown(2, 3), kRed);
    EXPECT_EQ(Shown(0, 0), kRed);

    // A frame that drew nothing changes nothing and asks for no present.
    Post(red, ClsRect());
    EXPECT_FALSE(m_display.Present());
    EXPECT_EQ(Shown(4, 2), kBlue);
    EXPECT_EQ(m_display.GetTexturesMade(), 1);
}

TEST_F(DisplaySdlAreaTest, FramesNotShownYetAreShownTogether)
{
    ClsSurface red = Frame(8, 6, kRed);
    Post(red, ClsRect(0, 0, 8, 6));
    // Two frames from the render thread before the main thread presents: two corners, far apart.
    ClsSurface green = Frame(8, 6, kGreen);
    std::thread renderThread([&] {
        Post(green, ClsRect(0, 0, 1, 1));
        Post(green, ClsRect(7, 5, 8, 6));
    });
    renderThread.join();
    ClsMainThreadSdl::RunPending();
    EXPECT_EQ(Shown(0, 0), kGreen);
    EXPECT_EQ(Shown(7, 5), kGreen);
    // Between them the texture holds what was last drawn there.
    EXPECT_EQ(Shown(3, 3), kRed);
}

TEST_F(DisplaySdlAreaTest, AFrameOfAnotherSizeFillsANewTextureWhole)
{
    ClsSurface small = Frame(8, 6, kRed);
    Post(small, ClsRect(0, 0, 8, 6));
    // Even with a smaller drawn area, a new size leaves nothing of an older frame.
    ClsSurface larger = Frame(8, 5, kBlue);
    Post(larger, ClsRect(0, 0, 1, 1));
    EXPECT_EQ(m_display.GetTexturesMade(), 2);
    EXPECT_EQ(m_display.GetTextureWidth(), 8);
    EXPECT_EQ(Shown(7, 4), kBlue);

    // A new renderer (a window made again) gets the whole frame too.
    ASSERT_TRUE(m_display.Attach(m_pWindow));
    Post(larger, ClsRect(0, 0, 1, 1));
    EXPECT_EQ(m_display.GetTexturesMade(), 3);
    EXPECT_EQ(Shown(7, 4), kBlue);
}

TEST_F(DisplaySdlAreaTest, AFrameDrawnBeforeTheRendererWaitsForItAndShowsWithIt)
{
    // The window as the shell makes it at launch: its renderer comes later.
    m_display.SetWindow(m_pWindow);
    ASSERT_EQ(m_display.GetRenderer(), nullptr);
    ClsSurface red = Frame(8, 6, kRed);
    Post(red, ClsRect(0, 0, 8, 6));
    ClsSurface blue = Frame(8, 6, kBlue);
    Post(blue, ClsRect(0, 0, 1, 1));
    EXPECT_FALSE(m_display.Present()) << "nothing shows without a renderer";
    EXPECT_FALSE(m_display.HasPresented());

    ASSERT_TRUE(m_display.MakeRenderer());
    EXPECT_TRUE(m_display.HasPresented()) << "the waiting frame went on screen with the renderer";
    EXPECT_EQ(m_display.GetTexturesMade(), 1);
    EXPECT_EQ(Shown(0, 0), kBlue);
    EXPECT_EQ(Shown(7, 5), kRed);
}

} // namespace
