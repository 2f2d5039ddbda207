// The shell and its displays on SDL's dummy video driver, on the test's main thread: frames reach the window and
// come back at once when it is uncovered, the output window follows the screens and the settings and stays while
// something is live, and quit requests ask the application core.
#include "platform/shellSdl.h"

#include "core/base/directories.h"
#include "core/storage/database.h"
#include "data/slide.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/application.h"
#include "gui/views/atOnce.h"
#include "platform/mainThreadSdl.h"
#include "platform/platformServicesSdl.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/data/recordFixture.h"
#include "view/control/coreControl.h"
#include "view/operator/internalView.h"
#include "view/operator/live/liveView.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Each test gets a fresh shell whose data and content directories point into a temporary folder,
// and TearDown puts the saved directory globals back.
class ShellSdlTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The overwrite flag 1 replaces any driver the environment chose. This is set once for the
        // suite, before any test initialises SDL video, so windows are made without a real
        // display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        InstallPlatformServicesSdl();
    }
    void SetUp() override
    {
        RecordFixture::ResetProcessState();
        m_savedData = g_directoryData;
        m_savedContent = g_directoryContent;
        // The data and content directories share the temporary folder, so nothing a test stores
        // reaches the user's own directories.
        g_directoryData = m_support.Path().c_str();
        g_directoryContent = g_directoryData;
        g_directoryResource = PSALM_RESOURCE_DIR;
    }
    void TearDown() override
    {
        // The shell shuts down first, while the database singleton and the directories it was
        // launched with still stand; the process state is reset after.
        m_shell.Shutdown();
        ClsDatabase::FreeSingleton();
        RecordFixture::ResetProcessState();
        g_directoryData = m_savedData;
        g_directoryContent = m_savedContent;
    }

    // Handles the main thread's events until done answers true; false after kPatience, when a test has gone wrong.
    bool PumpUntil(std::function<bool()> done)
    {
        // The check `SDL_GetTicks() - start` is done in unsigned 32-bit arithmetic, so it stays
        // right across a tick wrap. For example, start 4294967290 and now 10 give 16.
        Uint32 const start = SDL_GetTicks();
        while (!done()) {
            if (SDL_GetTicks() - start > Uint32(kPatienceMs))
                return false;
            SDL_Event event;
            // The 10 ms wait means done is asked again at least that often, even when no event
            // arrives. Each event that does arrive goes through the shell as the real loop would
            // send it.
            if (SDL_WaitEventTimeout(&event, 10))
                m_shell.HandleEvent(event);
        }
        return true;
    }

    // Members are destroyed in reverse order, so m_shell goes before the temporary folder it was
    // pointed at.
    TempFolder m_support;
    ClsShellSdl m_shell;

private:
    ClsString m_savedData;
    ClsString m_savedContent;
};

// The second screen starts at x 800, where the first screen's width of 800 ends. The output window
// is expected at the second screen's 640 by 480.
ClsScreenRect const kSmallLaptop { 0, 0, 800, 600 };
ClsScreenRect const kSmallProjector { 800, 0, 640, 480 };

TEST_F(ShellSdlTest, OneScreenShowsNoOutputWindowAndASecondScreenGetsOneAtItsFrame)
{
    m_shell.SetScreensForTesting({ kSmallLaptop });
    ASSERT_TRUE(m_shell.Launch(false));
    EXPECT_NE(m_shell.OperatorWindow(), nullptr);
    EXPECT_EQ(m_shell.OutputWindow(), nullptr);
    EXPECT_EQ(m_shell.Core()->IsOutputShown(), false);

    // ScreenChange is called by hand after the screen list changes. The new screen is noticed
    // then, not by an event.
    m_shell.SetScreensForTesting({ kSmallLaptop, kSmallProjector });
    m_shell.ScreenChange();
    ASSERT_NE(m_shell.OutputWindow(), nullptr);
    int width = 0, height = 0;
    SDL_GetWindowSize(m_shell.OutputWindow(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_TRUE(SDL_GetWindowFlags(m_shell.OutputWindow()) & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(m_shell.Core()->IsOutputShown());

    m_shell.SetScreensForTesting({ kSmallLaptop });
    m_shell.ScreenChange();
    EXPECT_EQ(m_shell.OutputWindow(), nullptr);
}

// A style change rebuilds the window asynchronously, so the test pumps events until the count of
// windows made reaches 2. A windowed output is 20 narrower than its screen, so 640 - 20 = 620. A
// move to a 1024-wide screen resizes the window in place to 1004, and the count stays at 2.
TEST_F(ShellSdlTest, AStyleChangeRebuildsTheOutputWindowOnceAndAMoveNever)
{
    m_shell.SetScreensForTesting({ kSmallLaptop, kSmallProjector });
    ASSERT_TRUE(m_shell.Launch(false));
    ASSERT_EQ(m_shell.GetOutputWindowsMade(), 1);

    ClsExternalView& external = *m_shell.Core()->GetExternalView();
    external.setFullScreen(false);
    ASSERT_TRUE(PumpUntil([&] { return m_shell.GetOutputWindowsMade() == 2; }));
    EXPECT_FALSE(SDL_GetWindowFlags(m_shell.OutputWindow()) & SDL_WINDOW_BORDERLESS);
    int width = 0, height = 0;
    SDL_GetWindowSize(m_shell.OutputWindow(), &width, &height);
    EXPECT_EQ(width, 640 - 20);

    m_shell.SetScreensForTesting({ kSmallLaptop, { 800, 100, 1024, 768 } });
    m_shell.ScreenChange();
    // ScreenChange follows setMonitor as well, and the count after both calls proves that neither
    // call made a window.
    external.setMonitor(3);
    m_shell.ScreenChange();
    EXPECT_EQ(m_shell.GetOutputWindowsMade(), 2);
    SDL_GetWindowSize(m_shell.OutputWindow(), &width, &height);
    EXPECT_EQ(width, 1024 - 20);
}

TEST_F(ShellSdlTest, AQuitRequestEndsTheProgramWhenTheCoreAllowsIt)
{
    m_shell.SetScreensForTesting({ kSmallLaptop });
    ASSERT_TRUE(m_shell.Launch(false));
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    // HandleEvent answers false when the program is to end. Here the core allows it, both for a
    // quit and for a close of the operator window.
    EXPECT_FALSE(m_shell.HandleEvent(quit));

    SDL_Event close {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(m_shell.OperatorWindow());
    EXPECT_FALSE(m_shell.HandleEvent(close));
}

// What another window leaves on ours: SDL's dummy driver renders into the window's own pixels, so painting
// them stands in for a chooser that covered the window and closed.
TEST_F(ShellSdlTest, AnUncoveredOrRestoredWindowShowsItsLastFrameAgainAtOnce)
{
    m_shell.SetScreensForTesting({ kSmallLaptop, kSmallProjector });
    ASSERT_TRUE(m_shell.Launch(false));
    // Both displays must have presented once, so each one has a last frame to show again.
    ASSERT_TRUE(
        PumpUntil([&] { return m_shell.OperatorDisplay().HasPresented() && m_shell.OutputDisplay().HasPresented(); }));
    struct Pixel {
        unsigned char r, g, b, a;
        bool operator==(Pixel const&) const = default;
    };
    // This colour is never drawn by the views. Finding anything else at the centre afterwards
    // shows that the display's frame was put back.
    Pixel const leftOver { 1, 2, 3, 255 };
    auto centre = [](ClsDisplaySdl& display) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(display.GetRenderer(), &width, &height);
        Pixel pixel {};
        SDL_Rect const at { width / 2, height / 2, 1, 1 };
        // One RGBA32 pixel has a pitch of 4 bytes, the size of Pixel.
        EXPECT_EQ(SDL_RenderReadPixels(display.GetRenderer(), &at, SDL_PIXELFORMAT_RGBA32, &pixel, 4), 0)
            << SDL_GetError();
        return pixel;
    };
    struct Window {
        char const* name;
        SDL_Window* window;
        ClsDisplaySdl& display;
    };
    Window const windows[] = { { "operator", m_shell.OperatorWindow(), m_shell.OperatorDisplay() },
        { "output", m_shell.OutputWindow(), m_shell.OutputDisplay() } };
    struct Event {
        char const* name;
        Uint8 event;
    };
    Event const events[] = { { "exposed", SDL_WINDOWEVENT_EXPOSED }, { "shown", SDL_WINDOWEVENT_SHOWN },
        { "restored", SDL_WINDOWEVENT_RESTORED } };
    for (Window const& window : windows) {
        SDL_Renderer* renderer = window.display.GetRenderer();
        for (Event const& step : events) {
            // The renderer is cleared straight to the leftover colour. The ASSERT checks that the
            // paint took before the event is judged.
            SDL_SetRenderDrawColor(renderer, leftOver.r, leftOver.g, leftOver.b, leftOver.a);
            SDL_RenderClear(renderer);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            ASSERT_EQ(centre(window.display), leftOver);
            // Handled alone, with no frame of the render thread's let in between.
            SDL_Event event {};
            event.type = SDL_WINDOWEVENT;
            event.window.event = step.event;
            event.window.windowID = SDL_GetWindowID(window.window);
            // The pixel is read right after HandleEvent returns. A change can therefore come only
            // from the shell presenting within the event itself.
            EXPECT_TRUE(m_shell.HandleEvent(event));
            EXPECT_NE(centre(window.display), leftOver) << window.name << " " << step.name;
        }
    }
}

// The operator went to another program (no window of ours has the keyboard): the output window goes, unless the
// running order has something on it.
TEST_F(ShellSdlTest, TheOutputWindowStaysWhileAnItemIsCurrentWhenTheOperatorLeaves)
{
    m_shell.SetScreensForTesting({ kSmallLaptop, kSmallProjector });
    ASSERT_TRUE(m_shell.Launch(false));
    // Under the dummy driver no window of ours has the keyboard. That stands in for the operator
    // having gone to another program.
    ASSERT_EQ(SDL_GetKeyboardFocus(), nullptr);
    auto hidden = [&] { return (SDL_GetWindowFlags(m_shell.OutputWindow()) & SDL_WINDOW_HIDDEN) != 0; };
    ASSERT_FALSE(hidden());

    ClsInternalView& root = *m_shell.Core()->GetInternalView();
    // The slide is made and made current on the core through Send, and the assertions inside the
    // lambda run there.
    ASSERT_TRUE(m_shell.Core()->Send([&] {
        ClsPointer<ClsSlide> slide(new ClsSlide);
        slide->name = "Welcome";
        slide->SetText("Welcome to church");
        ASSERT_TRUE(slide->Insert()) << slide->GetError();
        ASSERT_TRUE(root.GetLive().AddSlide(slide));
        ASSERT_TRUE(root.GetLive().GetPlayingList().ActivateKeyboardItem());
    }));
    // The fade that is due is run directly instead of waiting for its time, so the check sees the
    // decision at once.
    m_shell.HandleFocusFadeDue();
    EXPECT_FALSE(hidden()) << "a slide made current plays nothing, yet it is live";

    // Escape leaves nothing current in the running order. The next fade check can then hide the
    // output window.
    ASSERT_TRUE(m_shell.Core()->Send([&] { ASSERT_TRUE(root.GetLive().GetPlayingList().HandleEscape()); }));
    m_shell.HandleFocusFadeDue();
    EXPECT_TRUE(hidden());
}

// A root view painted one colour.
class FilledRoot : public ClsDisplayView {
public:
    bool OnDraw(ClsViewDraw& node) override
    {
        // One rectangle fills the view's whole final width and height in opaque 200, 40, 10. The
        // test reads these values back at the window's centre.
        node.Add(new ClsRectDraw(AtOnce(0), 0, AtOnce(int(GetWidth().FinalValue())), int(GetHeight().FinalValue()),
            ClsColour(colourRGB { 200, 40, 10 }), AtOnce(255)));
        return true;
    }
};

// One display on a 64 by 48 window of its own, with no shell, run through the main thread's event
// handling.
class DisplaySdlTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        InstallPlatformServicesSdl();
    }
    void SetUp() override
    {
        // The application is initialised before SDL video and the display, and it is exited only
        // after the display is freed.
        ASSERT_TRUE(m_application.Init());
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_pWindow = SDL_CreateWindow("test", 0, 0, 64, 48, 0);
        ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
        // The display is attached to the window before Init, so the root it is given is drawn into
        // that window.
        ASSERT_TRUE(m_display.Attach(m_pWindow));
        m_root.SetShow(true);
        // m_root is declared before m_display, so it outlives the display that draws it.
        ASSERT_TRUE(m_display.Init(ClsPointer<ClsDisplayView>::NotOwning(&m_root)));
    }
    void TearDown() override
    {
        m_display.Free();
        // This runs any main-thread work that freeing the display queued, while the application is
        // still up.
        ClsMainThreadSdl::RunPending();
        m_application.Exit();
        // The display is detached while the window still exists, and only then is the window
        // destroyed.
        m_display.Attach(nullptr);
        SDL_DestroyWindow(m_pWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Runs the main thread's work until a frame of that device width was presented.
    bool PresentFrameOfWidth(int width)
    {
        Uint32 const start = SDL_GetTicks();
        // The texture's width is in device pixels, the window's 64 times the scale. With the
        // override at 2 it is 128; with 0 it is 64.
        while (m_display.GetTextureWidth() != width) {
            if (SDL_GetTicks() - start > Uint32(kPatienceMs))
                return false;
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 10))
                ClsMainThreadSdl::HandleEvent(event);
        }
        return true;
    }

    // The loop the display's messages go to; a display goes before the application.
    ClsApplication m_application;
    FilledRoot m_root;
    ClsDisplaySdl m_display;
    SDL_Window* m_pWindow = nullptr;
};

TEST_F(DisplaySdlTest, AFrameReachesTheWindowAndAScaleChangeRemakesTheTexture)
{
    m_display.SetScaleOverride(2);
    ASSERT_TRUE(m_display.ReportSize());
    ASSERT_TRUE(PresentFrameOfWidth(128));
    EXPECT_EQ(m_display.GetTexturesMade(), 1);

    m_display.SetScaleOverride(0);
    ASSERT_TRUE(m_display.ReportSize());
    ASSERT_TRUE(PresentFrameOfWidth(64));
    EXPECT_EQ(m_display.GetTexturesMade(), 2);

    // The frame again, read back as the window shows it: red, green and blue in that order, as drawn.
    SDL_RenderCopy(m_display.GetRenderer(), nullptr, nullptr, nullptr);
    unsigned char pixel[4] = {};
    // (32, 24) is the centre of the 64 by 48 window.
    SDL_Rect const centre { 32, 24, 1, 1 };
    ASSERT_EQ(SDL_RenderReadPixels(m_display.GetRenderer(), &centre, SDL_PIXELFORMAT_RGBA32, pixel, 4), 0)
        << SDL_GetError();
    // SDL_PIXELFORMAT_RGBA32 names a byte order, so pixel[0] is red whatever the machine's
    // endianness.
    EXPECT_EQ(pixel[0], 200);
    EXPECT_EQ(pixel[1], 40);
    EXPECT_EQ(pixel[2], 10);
}

} // namespace
