/*
 * Tests ClsSingleton<T>, which makes one T when Get is first called, hands it back from Existing
 * without making one, destroys it with Free, and answers Get with null after Close until Open.
 * ClsSingletonOwner makes its listed types on Make and keeps any already made. Its Close frees
 * them in reverse order and leaves them closed, and they are open again once the owner is
 * destroyed. Construction and destruction append to s_events, so each test compares the exact
 * sequence of events. The fixture clears that log before each test and reopens and frees every
 * type afterwards.
 */
#include "core/base/singleton.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Holds the log of events: + for a construction and - for a destruction, each followed by the
// type's letter.
std::string s_events;

// Each kind notes its making and its end, and the engine looks for the player from its own destructor.
template <char Name> struct OwnedObject {
    OwnedObject() { s_events += std::string("+") + Name; }
    ~OwnedObject() { s_events += std::string("-") + Name; }
};
using Player = OwnedObject<'p'>;
using Broadcaster = OwnedObject<'b'>;
// Engine logs nothing when made. Its destructor calls Get for the Player, so the log shows whether
// a Player could still be reached while the Engine was being freed.
struct Engine {
    ~Engine() { s_events += ClsSingleton<Player>::Get() ? "-e(player)" : "-e"; }
};

class SingletonTest : public testing::Test {
protected:
    void SetUp() override { s_events.clear(); }
    // Each type is reopened before Free, so a test that closed it does not leave the next test
    // with Get returning null.
    void TearDown() override
    {
        ClsSingleton<Player>::Open();
        ClsSingleton<Player>::Free();
        ClsSingleton<Broadcaster>::Open();
        ClsSingleton<Broadcaster>::Free();
        ClsSingleton<Engine>::Open();
        ClsSingleton<Engine>::Free();
    }
};

TEST_F(SingletonTest, MadeOnFirstUseAndAgainAfterFreeButNotWhileClosed)
{
    EXPECT_EQ(ClsSingleton<Player>::Existing(), nullptr);
    Player* first = ClsSingleton<Player>::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ClsSingleton<Player>::Get(), first);
    ClsSingleton<Player>::Free();
    EXPECT_EQ(ClsSingleton<Player>::Existing(), nullptr);
    EXPECT_NE(ClsSingleton<Player>::Get(), nullptr) << "a fresh one after Free";
    // Close destroys the existing Player, which is the fourth event, and Get then returns null
    // instead of making a new one.
    ClsSingleton<Player>::Close();
    EXPECT_EQ(ClsSingleton<Player>::Get(), nullptr);
    EXPECT_EQ(ClsSingleton<Player>::Get(), nullptr);
    ClsSingleton<Player>::Open();
    EXPECT_NE(ClsSingleton<Player>::Get(), nullptr);
    // +p from the first Get, -p from Free, +p from the Get after it, -p from Close, and +p from
    // the Get after Open.
    EXPECT_EQ(s_events, "+p-p+p-p+p");
}

TEST_F(SingletonTest, TheOwnerMakesInOrderFreesInReverseAndKeepsThemClosedUntilItGoes)
{
    {
        ClsSingletonOwner<Engine, Broadcaster, Player> owner;
        ClsSingleton<Broadcaster>::Get();
        // The Broadcaster made before Make is kept, so Make adds only the Player's +p; the Engine
        // logs nothing when made.
        owner.Make();
        EXPECT_EQ(s_events, "+b+p") << "the broadcaster made before is kept";
        owner.Close();
        // Freeing in reverse order gives Player, then Broadcaster, then Engine. By then the Player
        // is closed, so the Engine's Get returns null and makes nothing.
        EXPECT_EQ(s_events, "+b+p-p-b-e") << "the engine's destructor finds the player closed";
        EXPECT_EQ(ClsSingleton<Player>::Get(), nullptr);
        EXPECT_EQ(ClsSingleton<Engine>::Get(), nullptr);

        owner.Make();
        EXPECT_NE(ClsSingleton<Player>::Existing(), nullptr) << "a second start opens them again";
        owner.Close();
    }
    EXPECT_EQ(ClsSingleton<Player>::Existing(), nullptr);
    EXPECT_NE(ClsSingleton<Player>::Get(), nullptr) << "open again once the owner is gone";
}

} // namespace
