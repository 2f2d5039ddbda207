#include "platform/platformServicesSdl.h"
#include "core/system/messageloop.h"
#include "gui/views/platformServices.h"
#include "platform/mainThreadSdl.h"
#include "tests/support/core/patience.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// SDL's dummy video driver, set up as the shell sets it up, on the test's main thread. The services are the
// shell's but for a short wait for the main thread, so that a call that gives up does so quickly.
class PlatformServicesSdlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        InstallPlatformServicesSdl();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite()
    {
        ClsMainThreadSdl::RunPending();
        ClsPlatformServices::Install(nullptr);
        SDL_Quit();
    }
    void SetUp() override { ClsPlatformServices::Install(&m_services); }
    void TearDown() override
    {
        ClsMainThreadSdl::RunPending();
        ClsPlatformServices::Install(nullptr);
    }

    // Handles SDL's events on this, the main thread, until done is set.
    static void HandleEventsUntil(std::atomic<bool> const& done)
    {
        SDL_Event event;
        while (!done) {
            if (SDL_WaitEventTimeout(&event, 10))
                ClsMainThreadSdl::HandleEvent(event);
        }
    }

    ClsPlatformServicesSdl m_services { 200 };
};

TEST_F(PlatformServicesSdlTest, ClipboardKeepsTextAndTreatsEmptyAsNone)
{
    ASSERT_TRUE(ClsClipboard::SetText("Amazing grace, how sweet ☺"));
    ClsString text;
    EXPECT_TRUE(ClsClipboard::GetText(text));
    EXPECT_EQ(text, "Amazing grace, how sweet ☺");
    EXPECT_TRUE(ClsClipboard::HasText());
    ASSERT_TRUE(ClsClipboard::SetText(""));
    EXPECT_FALSE(ClsClipboard::GetText(text));
    EXPECT_EQ(text, "Amazing grace, how sweet ☺");
    EXPECT_FALSE(ClsClipboard::HasText());
}

// A desktop with a mouse and a keyboard, whose browser opens the web host's pages.
TEST_F(PlatformServicesSdlTest, AnswersAsADesktop)
{
    EXPECT_TRUE(hasPointer());
    EXPECT_TRUE(hasKeyboard());
    EXPECT_TRUE(canOpenStore());
}

TEST_F(PlatformServicesSdlTest, ClipboardFromAnotherThreadRunsOnTheMainThread)
{
    // The main thread handles events all along, so the other thread may wait for it as long as it takes: a busy
    // machine may let the main thread wait longer than the fixture's short wait.
    ClsPlatformServicesSdl patient { kPatienceMs };
    ClsPlatformServices::Install(&patient);
    std::atomic<bool> done { false };
    bool written = false;
    bool read = false;
    ClsString text;
    std::thread other([&] {
        written = ClsClipboard::SetText("from the loop");
        read = ClsClipboard::GetText(text);
        done = true;
    });
    HandleEventsUntil(done);
    other.join();
    EXPECT_TRUE(written);
    EXPECT_TRUE(read);
    EXPECT_EQ(text, "from the loop");
}

// The loop thread's clipboard call while the main thread waits for the loop: the call gives up instead of
// hanging both, and what it asked for never happens later.
class ClipboardWriter : public ClsMessageTarget {
public:
    bool OnMessage(int, void*) override
    {
        written = ClsClipboard::SetText("too late");
        return true;
    }
    bool written = true;
};

TEST_F(PlatformServicesSdlTest, ClipboardCallFromTheLoopGivesUpWhileTheMainThreadWaits)
{
    ASSERT_TRUE(ClsClipboard::SetText("before"));
    ClsMessageLoop loop;
    ASSERT_TRUE(loop.Start(0));
    ClipboardWriter writer;
    EXPECT_TRUE(loop.WaitMessage(&writer, 1, nullptr, false));
    EXPECT_FALSE(writer.written);
    ClsMainThreadSdl::RunPending();
    ClsString text;
    EXPECT_TRUE(ClsClipboard::GetText(text));
    EXPECT_EQ(text, "before");
    loop.Stop();
}

TEST_F(PlatformServicesSdlTest, CloseAppQueuesQuit)
{
    SDL_FlushEvent(SDL_QUIT);
    EXPECT_TRUE(closeApp());
    SDL_Event event;
    EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1);
}

TEST_F(PlatformServicesSdlTest, ModifierKeysFollowTheKeyboardState)
{
    struct Case {
        SDL_Keymod held;
        bool shift;
        bool control;
    };
    Case const cases[] = {
        { KMOD_NONE, false, false },
        { KMOD_LSHIFT, true, false },
        { KMOD_RCTRL, false, true },
        { static_cast<SDL_Keymod>(KMOD_RSHIFT | KMOD_LCTRL), true, true },
        { KMOD_LALT, false, false },
    };
    for (Case const& c : cases) {
        SDL_SetModState(c.held);
        EXPECT_EQ(getShiftKey(), c.shift) << c.held;
        EXPECT_EQ(getControlKey(), c.control) << c.held;
    }
    SDL_SetModState(KMOD_NONE);
}

TEST_F(PlatformServicesSdlTest, PreventSleepHoldsOffTheScreenSaverUntilTheLastRelease)
{
    ASSERT_TRUE(SDL_IsScreenSaverEnabled());
    EXPECT_TRUE(preventSleep(true));
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_TRUE(preventSleep(true));
    EXPECT_TRUE(preventSleep(false));
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_TRUE(preventSleep(false));
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    // The player asks from the loop thread: the switch waits for the main thread's events.
    std::thread([] { EXPECT_TRUE(preventSleep(true)); }).join();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    ClsMainThreadSdl::RunPending();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_TRUE(preventSleep(false));
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

} // namespace
