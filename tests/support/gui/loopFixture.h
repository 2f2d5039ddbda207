// LoopFixture: a running application loop for the tests of anything that lives on the loop thread (views,
// displays, the keyboard, widgets). It makes an application (a plain ClsApplication, or the one given), starts
// its loop with Init and ends it with Exit. RunOnLoop runs a piece of the test on the loop thread and waits for
// it; HoldLoop parks the loop thread behind a gate message, so the test can queue several messages and let
// them go at once with ReleaseLoop.
//
// LoopTest is the same as a GoogleTest fixture.
#pragma once

#include "gui/views/application.h"
#include "tests/support/core/blocker.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class LoopFixture {
public:
    explicit LoopFixture(std::unique_ptr<ClsApplication> application = std::make_unique<ClsApplication>())
        : m_pApplication(std::move(application))
    {
        EXPECT_TRUE(m_pApplication->Init()) << "the application loop did not start";
    }
    ~LoopFixture()
    {
        ReleaseLoop();
        m_pApplication->Exit();
    }
    LoopFixture(LoopFixture const&) = delete;
    LoopFixture& operator=(LoopFixture const&) = delete;

    ClsApplication& Application() { return *m_pApplication; }

    // Runs fn on the loop thread and returns its result once it has run.
    template <typename Fn> std::invoke_result_t<Fn&> RunOnLoop(Fn&& fn)
    {
        using Result = std::invoke_result_t<Fn&>;
        if constexpr (std::is_void_v<Result>) {
            Call call([&] { fn(); });
            EXPECT_TRUE(m_pApplication->Send(&call, 0, nullptr)) << "the loop did not run the call";
        } else {
            std::optional<Result> result;
            Call call([&] { result.emplace(fn()); });
            EXPECT_TRUE(m_pApplication->Send(&call, 0, nullptr)) << "the loop did not run the call";
            return result ? std::move(*result) : Result {};
        }
    }

    // Returns once the loop thread waits at the gate: messages posted now queue behind it.
    void HoldLoop()
    {
        if (m_bHeld)
            return;
        m_blocker.entered.Reset();
        m_pApplication->Post(&m_blocker, 0, nullptr);
        m_blocker.entered.Wait();
        m_bHeld = true;
    }
    // Opens the gate; nothing when the loop is not held.
    void ReleaseLoop()
    {
        if (!m_bHeld)
            return;
        m_bHeld = false;
        m_blocker.gate.Signal(1);
    }

private:
    class Call : public ClsMessageTarget {
    public:
        explicit Call(std::function<void()> fn)
            : m_fn(std::move(fn))
        {
        }
        bool OnMessage(int, void*) override
        {
            m_fn();
            return true;
        }

    private:
        std::function<void()> m_fn;
    };

    std::unique_ptr<ClsApplication> m_pApplication;
    Blocker m_blocker; // goes before the application's loop
    bool m_bHeld = false;
};

class LoopTest : public testing::Test, public LoopFixture {
protected:
    explicit LoopTest(std::unique_ptr<ClsApplication> application = std::make_unique<ClsApplication>())
        : LoopFixture(std::move(application))
    {
    }
};
