// Views held back until the loop message ends: released on the loop of whichever application is current,
// also when an earlier application went with a release still queued on its loop.
#include "gui/views/releaseLater.h"

#include "tests/support/gui/loopFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Notes its destruction.
class WatchedView : public ClsView {
public:
    explicit WatchedView(std::atomic<int>& released)
        : m_released(released)
    {
    }
    ~WatchedView() override { m_released++; }

private:
    std::atomic<int>& m_released;
};

TEST(ReleaseLaterTest, EachApplicationInTurnReleasesOnItsOwnLoop)
{
    std::atomic<int> released { 0 };
    auto holdOne = [&] { ReleaseAfterMessage(ClsPointer<ClsView>(new WatchedView(released))); };
    {
        LoopFixture first;
        first.RunOnLoop([&] {
            holdOne();
            EXPECT_EQ(released, 0) << "held while the message runs";
        });
        first.RunOnLoop([] {});
        EXPECT_EQ(released, 1);
    }
    {
        // This one goes before its loop ever runs, taking the queued release with it.
        ClsApplication unstarted;
        holdOne();
    }
    EXPECT_EQ(released, 1) << "still held";
    LoopFixture second;
    second.RunOnLoop(holdOne);
    second.RunOnLoop([] {});
    EXPECT_EQ(released, 3) << "the new application's loop releases what the gone one left";
}

} // namespace
