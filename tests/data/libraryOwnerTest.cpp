// The library let go when the server forgot this computer: the first account to sign in afterwards takes every row
// an account owned, whoever it was; what was made signed out stays everyone's, and no later sign-in takes anything.
#include "data/libraryOwner.h"
#include "data/play.h"
#include "tests/data/accountFixture.h"
#include "tests/data/schemaTables.h"
#include "tests/support/data/operatorLibrary.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class LibraryOwnerTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        ASSERT_TRUE(StepTables({ &ClsSettings::Upgrade, &ClsSlideFolder::Upgrade, &ClsSlide::Upgrade, &ClsSong::Upgrade,
            &ClsService::Upgrade, &ClsServiceItem::Upgrade, &ClsPlay::Upgrade }));
        m_before = StoreUser("before");
        m_another = StoreUser("another");
        m_after = StoreUser("after");
        for (long long owner : { m_before, m_another, 0LL })
            MakeRows(owner);
        // The folders a new database is seeded with, and the one made signed out.
        m_sharedFolders = Database().Scalar("SELECT count(*) FROM SlideFolders WHERE idUser IS NULL");
    }

    // The library of that owner (0: made signed out), and a play of an owner's: only the signed-in play.
    static void MakeRows(long long owner)
    {
        OperatorLibrary const made = MakeOperatorLibrary(owner);
        if (owner == 0)
            return;
        ClsPlay play;
        play.idUser = owner;
        play.idSong = made.song;
        play.datetime = ClsDateTime(2024, 3, 31, 10, 0, 0);
        ASSERT_TRUE(play.Insert()) << play.GetError();
    }

    // Each table's owners and how many rows each has, "-" standing for none.
    std::string Owners()
    {
        std::string owners;
        for (char const* table : { "SlideFolders", "Slides", "Songs", "Services", "Plays" }) {
            owners += std::string(table) + ": "
                + Database().Scalar(std::string("SELECT group_concat(owner || 'x' || n, ' ') FROM (SELECT "
                                                "ifnull(idUser, '-') AS owner, count(*) AS n FROM ")
                    + table + " GROUP BY idUser ORDER BY idUser)")
                + "\n";
        }
        return owners;
    }

    // The owners as every table has them: those given with one row each (two slides: a song's lyrics are one),
    // and the rows made signed out.
    std::string OwnersOf(std::string const& rows, std::string const& slides) const
    {
        return "SlideFolders: -x" + m_sharedFolders + " " + rows + "\nSlides: -x2 " + slides + "\nSongs: -x1 " + rows
            + "\nServices: -x1 " + rows + "\nPlays: " + rows + "\n";
    }

    long long m_before = 0;
    long long m_another = 0;
    long long m_after = 0;
    std::string m_sharedFolders;
};

TEST_F(LibraryOwnerTest, TheFirstAccountToSignInAfterTheReleaseTakesEveryOwnedRow)
{
    std::string const before = std::to_string(m_before);
    std::string const another = std::to_string(m_another);
    std::string const made = OwnersOf(before + "x1 " + another + "x1", before + "x2 " + another + "x2");
    ASSERT_EQ(Owners(), made);

    // Nothing waits: a sign-in takes nothing.
    SignIn(m_after);
    EXPECT_TRUE(ClsLibraryOwner::GiveToSignedInAccount());
    EXPECT_EQ(Owners(), made);

    ASSERT_TRUE(ClsLibraryOwner::Release());
    EXPECT_TRUE(ClsLibraryOwner::Waiting());
    // Signed out, the library waits on.
    SignIn(0);
    EXPECT_TRUE(ClsLibraryOwner::GiveToSignedInAccount());
    EXPECT_EQ(Owners(), made);
    EXPECT_TRUE(ClsLibraryOwner::Waiting());

    SignIn(m_after);
    ASSERT_TRUE(ClsLibraryOwner::GiveToSignedInAccount());
    std::string const after = std::to_string(m_after);
    std::string const taken = OwnersOf(after + "x2", after + "x4");
    EXPECT_EQ(Owners(), taken);
    ClsSettings::Free();
    EXPECT_FALSE(ClsLibraryOwner::Waiting());

    // The wait ended with the first: the account the rows were made by takes nothing back.
    SignIn(m_before);
    EXPECT_TRUE(ClsLibraryOwner::GiveToSignedInAccount());
    EXPECT_EQ(Owners(), taken);
}

} // namespace
