// The application object: its life-cycle calls run their hooks on the loop thread while the caller waits (the
// start also in two halves, with the caller's own work between them), tasks run there in queue order, the loop
// thread cannot wait for itself, and after Exit nothing more is handled.
#include "gui/views/application.h"
#include "gui/views/keyboardManager.h"
#include "tests/support/core/assertions.h"
#include "tests/support/gui/loopFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Notes each hook it runs.
class CountingApplication : public ClsApplication {
public:
    // The && chain stops at the first false. When initAnswer is false, "init" is still noted, but
    // the base OnInit is skipped and the hook answers false. The start test relies on this to make
    // FinishInit answer false.
    bool OnInit() override { return Note("init") && initAnswer && ClsApplication::OnInit(); }
    bool OnPause() override { return Note("pause"); }
    bool OnResume() override { return Note("resume"); }
    // "exit" is noted before the base OnExit runs, so the hook order is recorded even if the base
    // fails.
    bool OnExit() override { return Note("exit") && ClsApplication::OnExit(); }

    // One entry per hook run, in the order the hooks ran on the loop thread.
    std::vector<std::string> hooks;
    bool initAnswer = true;

private:
    // Always answers true, so noting a hook never cuts short the && chain in the hook that calls
    // it.
    bool Note(char const* hook)
    {
        hooks.push_back(hook);
        return true;
    }
};

class ApplicationTest : public LoopTest {
protected:
    // The fixture takes ownership of this CountingApplication and runs the loop for each test.
    ApplicationTest()
        : LoopTest(std::make_unique<CountingApplication>())
    {
    }
    // The static_cast holds because the constructor always hands LoopTest a CountingApplication.
    CountingApplication& App() { return static_cast<CountingApplication&>(Application()); }
};

TEST_F(ApplicationTest, EachLifeCycleCallRunsItsHookBeforeItReturns)
{
    EXPECT_EQ(ClsApplication::GetSingleton(), &App());
    EXPECT_TRUE(App().Pause());
    EXPECT_TRUE(App().Resume());
    EXPECT_TRUE(App().Init()) << "a second Init finds the loop running and runs OnInit again";
    // The first "init" comes from the fixture's own start, so only Pause, Resume and the second
    // Init add entries here.
    EXPECT_EQ(App().hooks, (std::vector<std::string> { "init", "pause", "resume", "init" }));
}

TEST_F(ApplicationTest, AnUnknownMessageDoesNothing)
{
    // The unknown ids 7 and -1, and a task message with a null payload, all answer false on the
    // loop thread.
    EXPECT_FALSE(RunOnLoop([this] { return App().OnMessage(7, nullptr); }));
    EXPECT_FALSE(RunOnLoop([this] { return App().OnMessage(ClsApplication::messageTask, nullptr); }))
        << "a task message without its task";
    EXPECT_FALSE(RunOnLoop([this] { return App().OnMessage(-1, nullptr); }));
}

TEST_F(ApplicationTest, TasksRunOnTheLoopThreadInQueueOrder)
{
    std::vector<int> order;
    // While the loop is held, the three Posts only queue. Releasing it lets them run as 0, 1, 2.
    // Send then waits for its own task, which appends 3 last.
    HoldLoop();
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(App().Post([&order, i] { order.push_back(i); }));
    ReleaseLoop();
    bool onLoop = false;
    EXPECT_TRUE(App().Send([&] {
        onLoop = App().IsLoopThread();
        order.push_back(3);
    }));
    EXPECT_TRUE(onLoop);
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3 }));
}

TEST_F(ApplicationTest, TheLoopThreadCannotWaitForItself)
{
    // Each life-cycle call made from the loop thread answers false and raises exactly one
    // assertion report, instead of waiting for itself.
    for (char const* call : { "Init", "Pause", "Resume", "Exit" }) {
        SCOPED_TRACE(call);
        std::vector<std::string> reports = AssertionsDuring([&] {
            EXPECT_FALSE(RunOnLoop([&] {
                // Copying into a std::string makes == compare the text rather than the pointers.
                std::string const name = call;
                if (name == "Init")
                    return App().Init();
                if (name == "Pause")
                    return App().Pause();
                if (name == "Resume")
                    return App().Resume();
                return App().Exit();
            }));
        });
        EXPECT_EQ(reports.size(), 1u);
    }
    EXPECT_TRUE(App().Pause()) << "the loop still runs";
}

TEST(ApplicationStartTest, AStartInTwoHalvesRunsTheHookAheadOfWhatFollowsAndAnswersWithIt)
{
    for (bool const answer : { true, false }) {
        SCOPED_TRACE(answer);
        CountingApplication application;
        application.initAnswer = answer;
        // There is no fixture here, so the application is started directly. The task is posted
        // between the two halves, and "task" follows "init" in the hooks.
        ASSERT_TRUE(application.StartInit());
        EXPECT_TRUE(application.Post([&application] { application.hooks.push_back("task"); }));
        EXPECT_EQ(application.FinishInit(), answer);
        EXPECT_EQ(application.hooks, (std::vector<std::string> { "init", "task" }));
        // Exit ends each iteration's application before the next one is built.
        EXPECT_TRUE(application.Exit());
    }
}

TEST(ApplicationExitTest, AfterExitTheLoopHandlesNothingAndTheSingletonsAreGone)
{
    auto application = std::make_unique<CountingApplication>();
    ASSERT_TRUE(application->Init());
    // Creates the keyboard manager singleton, so that the check after Exit can show it was
    // removed.
    ClsKeyboardManager::GetSingleton();
    EXPECT_TRUE(application->Exit());
    EXPECT_EQ(application->hooks, (std::vector<std::string> { "init", "exit" }));
    EXPECT_EQ(ClsKeyboardManager::Existing(), nullptr);
    EXPECT_FALSE(application->GetMessageLoop().IsRunning());
    EXPECT_FALSE(application->Pause()) << "nobody would answer";
    bool ran = false;
    EXPECT_FALSE(application->Send([&] { ran = true; }));
    // The shared_ptr is held only by the posted task. Once the application is reset, an expired
    // weak_ptr shows that the queued task was destroyed without running.
    auto captured = std::make_shared<int>(1);
    std::weak_ptr<int> const watch = captured;
    application->Post([captured = std::move(captured), &ran] { ran = true; });
    application.reset();
    EXPECT_EQ(ClsApplication::GetSingleton(), nullptr);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired()) << "the task that never ran went with the application";
}

} // namespace
