// Plays: the log of the signed-in user's song plays, its filter, the plays report's query, and the upload
// time the server stamps.
#include "data/play.h"
#include "data/song.h"
#include "tests/data/accountFixture.h"
#include "tests/data/schemaTables.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/core/localeScope.h"
#include "tests/support/core/statementLog.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each test has two stored users, the song and play tables, and the songs InsertSongs(40, 41)
// stores, among them song 40 that every Play() names.
class PlayTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        m_user = StoreUser("player");
        m_other = StoreUser("other");
        ASSERT_TRUE(StepTables({ &ClsSlideFolder::Upgrade, &ClsSlide::Upgrade, &ClsSong::Upgrade, &ClsPlay::Upgrade }));
        ASSERT_TRUE(InsertSongs(40, 41));
    }

    // Returns an unsaved play at 19:30 on the given February 2024 day, shown on the external
    // screen on even days. Tests pick distinct days so the day identifies a play.
    static ClsPlay Play(long long idUser, unsigned short day, double length)
    {
        ClsPlay play;
        play.idUser = idUser;
        play.idSong = 40;
        play.datetime = ClsDateTime(2024, 2, day, 19, 30, 0);
        play.length = length;
        play.externalScreen = day % 2 == 0;
        return play;
    }

    // The days of the plays in list order.
    static std::vector<int> Days(ClsPlayList const& list)
    {
        std::vector<int> days;
        for (ClsPointer<ClsPlay> const& play : list) {
            short year = 0;
            unsigned short month = 0, day = 0, hour = 0, minute = 0, second = 0;
            // Get fills every part of the time; only the day is kept, in list order, so a test
            // sees the order a load returned.
            play->datetime.Get(year, month, day, hour, minute, second);
            days.push_back(day);
        }
        return days;
    }

    long long m_user = 0;
    long long m_other = 0;
};

TEST_F(PlayTest, OnlyTheFirstStepCreatesTheTable)
{
    // The log records each statement run while it lives: steps 1→2 through 4→5 must succeed
    // without running any.
    StatementLog log;
    for (long from = 1; from < 5; from++)
        EXPECT_TRUE(ClsPlay::Upgrade(from, from + 1)) << from;
    EXPECT_TRUE(log.Statements().empty());
}

TEST_F(PlayTest, ThePlaysReportListsTheUsersLongerPlaysNewestFirst)
{
    // The lengths are day 3 240.5, 9 12.0, 6 30.0 and 12 31.0, plus the other user's day 15 300.0.
    // "length > 30.0" leaves days 3 and 12 of the user, and newest first gives 12, 3.
    for (ClsPlay play : { Play(m_user, 3, 240.5), Play(m_user, 9, 12.0), Play(m_user, 6, 30.0), Play(m_user, 12, 31.0),
             Play(m_other, 15, 300.0) })
        ASSERT_TRUE(play.Insert());

    SignIn(m_user);
    ClsPlayList report;
    ASSERT_TRUE(report.Load("length > 30.0", "datetime DESC"));
    EXPECT_EQ(Days(report), (std::vector<int> { 12, 3 }));

    // An OR in the where text stays within the user's plays.
    ClsPlayList widened;
    // An unscoped OR would bring in day 15; instead the user's four plays come back in ascending
    // time.
    ASSERT_TRUE(widened.Load("length > 1000 OR 1 = 1", "datetime"));
    EXPECT_EQ(Days(widened), (std::vector<int> { 3, 6, 9, 12 }));

    // Signed out, neither the list nor the set loads any of the five stored plays.
    SignIn(0);
    ClsPlayList signedOut;
    ASSERT_TRUE(signedOut.Load(ClsString(), ClsString()));
    EXPECT_TRUE(signedOut.IsEmpty());
    ClsPlaySet set;
    ASSERT_TRUE(set.Load(ClsString()));
    EXPECT_TRUE(set.IsEmpty());
}

// A play is the log of what was sung: deleting the song leaves its plays, which the report still counts under the
// song's id, and a play of a song deleted while it sang is still stored when it ends.
TEST_F(PlayTest, APlayOutlivesItsSongAndStillCountsInTheReport)
{
    for (ClsPlay play : { Play(m_user, 3, 240.5), Play(m_user, 12, 31.0) })
        ASSERT_TRUE(play.Insert());
    SignIn(m_user);
    ClsSongSet songs;
    ClsPointer<ClsSong> played;
    ASSERT_TRUE(songs.Load(40, played));
    ASSERT_TRUE(played->Delete());
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Songs WHERE id = 40"), "0");

    ClsPlay lastOne = Play(m_user, 14, 200.0);
    // The insert still succeeds with song 40 gone, and its 200.0 play on day 14 heads the report.
    EXPECT_TRUE(lastOne.Insert());

    ClsPlayList report;
    ASSERT_TRUE(report.Load("length > 30.0", "datetime DESC"));
    EXPECT_EQ(Days(report), (std::vector<int> { 14, 12, 3 }));
    for (ClsPointer<ClsPlay> const& play : report)
        EXPECT_EQ(play->idSong, 40);
}

// Holds one filter request, whether ProcessFilterParameters accepts it, and the where text left
// either way.
struct PlayFilterCase {
    std::vector<std::pair<char const*, char const*>> parameters;
    bool accepted;
    char const* where;
};

TEST_F(PlayTest, FilterParametersBecomeCheckedConditions)
{
    // since maps to >, upto to <=, longer to >, shorter to <=, idSong to ==, joined by AND. id = 3
    // is written before the unknown title rejects, so where keeps it. A non-numeric length or
    // "true" rejects with where empty, and a quote in a date is doubled.
    PlayFilterCase const cases[] = {
        { {}, true, "" },
        { { { "since", "2024-01-01" }, { "longer", "30" } }, true, "datetime > '2024-01-01' AND length > 30" },
        { { { "idSong", "40" }, { "upto", "2024-02-10" }, { "shorter", "60.5" } }, true,
            "idSong == 40 AND datetime <= '2024-02-10' AND length <= 60.5" },
        { { { "externalScreen", "1" }, { "subscribed", "0" } }, true, "externalScreen = 1 AND subscribed = 0" },
        { { { "id", "3" }, { "title", "x" } }, false, "id = 3" },
        { { { "longer", "30 OR 1=1" } }, false, "" },
        { { { "externalScreen", "true" } }, false, "" },
        { { { "since", "2024' OR '1'='1" } }, true, "datetime > '2024'' OR ''1''=''1'" },
    };
    for (PlayFilterCase const& c : cases) {
        ClsList<ClsHttpParameter> parameters = Parameters(c.parameters);
        ClsString where;
        EXPECT_EQ(ClsPlay::ProcessFilterParameters(parameters, where), c.accepted) << c.where;
        EXPECT_STREQ(where, c.where);
    }

    ClsPlayList list;
    // A load whose filter is rejected fails with "Bad Request".
    EXPECT_FALSE(list.Load(Parameters({ { "title", "Amazing" } })));
    EXPECT_STREQ(list.GetError(), "Bad Request");
}

// The operator's locale may write "30,5"; a request's filter and the stored plays mean what they say anyway.
TEST_F(PlayTest, ARealFilterSelectsTheSamePlaysUnderTheOperatorsLocale)
{
    for (ClsPlay play :
        { Play(m_user, 3, 240.5), Play(m_user, 9, 12.0), Play(m_user, 6, 30.0), Play(m_user, 12, 31.0) })
        ASSERT_TRUE(play.Insert());
    SignIn(m_user);
    LocaleScope german(s_germanLocale);
    if (!german.IsSet())
        GTEST_SKIP() << s_germanLocaleMissing;

    ClsPlayList longer;
    // "30.5" is read with a point whatever the locale: days 3 (240.5) and 12 (31.0) are longer.
    // They are sorted because no order was given.
    ASSERT_TRUE(longer.Load(Parameters({ { "longer", "30.5" } }))) << longer.GetError();
    std::vector<int> days = Days(longer);
    std::sort(days.begin(), days.end());
    EXPECT_EQ(days, (std::vector<int> { 3, 12 }));

    ClsPlayList comma;
    // Under the German locale a comma still rejects the request.
    EXPECT_FALSE(comma.Load(Parameters({ { "longer", "30,5" } })));
    EXPECT_STREQ(comma.GetError(), "Bad Request");
}

TEST_F(PlayTest, ANullUploadIsStoredEmptyAndTheServerStampsItsOwnTime)
{
    ClsPlay play = Play(m_user, 3, 100.0);
    ASSERT_TRUE(play.Insert());
    // quote() of an empty string is '', so off the server a missing upload is stored as empty
    // text, not NULL. Loaded back it reads as a null time and the play equals the inserted one.
    EXPECT_EQ(Database().Scalar("SELECT quote(uploaded) FROM Plays"), "''");
    SignIn(m_user);
    ClsPlaySet set;
    ClsPointer<ClsPlay> loaded;
    ASSERT_TRUE(set.Load(play.id, loaded));
    EXPECT_TRUE(loaded->uploaded.IsNull());
    EXPECT_FALSE(*loaded != play);

    ClsDataObjectBase::setServer(true);
    ClsPlay uploaded = Play(m_user, 4, 100.0);
    uploaded.uploaded = ClsDateTime(2000, 1, 1, 0, 0, 0);
    ClsDateTime const before = ClsDateTime::GetSystemDateTime();
    // On the server the row gets the server's time, at or after before, while the record in memory
    // keeps the 2000 value.
    ASSERT_TRUE(uploaded.Insert());
    EXPECT_TRUE(uploaded.uploaded == ClsDateTime(2000, 1, 1, 0, 0, 0)); // the record keeps its own
    ClsDateTime stored;
    stored.SetString(Database().Scalar("SELECT uploaded FROM Plays WHERE id = " + std::to_string(uploaded.id)).c_str());
    EXPECT_GE(stored, before);

    uploaded.length = 101.0;
    // The update writes the new length but not the record's 2000 upload time.
    ASSERT_TRUE(uploaded.Update());
    EXPECT_EQ(Database().Scalar("SELECT length FROM Plays WHERE id = " + std::to_string(uploaded.id)), "101.0");
    EXPECT_NE(Database().Scalar("SELECT uploaded FROM Plays WHERE id = " + std::to_string(uploaded.id)),
        "2000-01-01 00:00:00");

    ClsPlay unstored = Play(m_user, 5, 1.0);
    StatementLog log;
    // A play never inserted fails Update before any statement runs.
    EXPECT_FALSE(unstored.Update());
    EXPECT_TRUE(log.Statements().empty());
}

// The order indexes the owners array below: self is the signed-in user, other the second user,
// nobody 0.
enum class Owner { self, other, nobody };

struct OwnerCase {
    Owner owner;
    bool server;
    bool allowed;
};

TEST_F(PlayTest, APlayBelongsToItsUser)
{
    SignIn(m_user);
    OwnerCase const cases[] = {
        { Owner::self, false, true },
        { Owner::self, true, true },
        { Owner::other, false, true },
        { Owner::other, true, false },
        { Owner::nobody, true, false },
    };
    // Off the server any play may change and sync, even another user's. On the server only the
    // signed-in user's own may, and a play of user 0 may not. canChange and canSync agree in every
    // case.
    for (OwnerCase const& c : cases) {
        ClsDataObjectBase::setServer(c.server);
        long long const owners[] = { m_user, m_other, 0 };
        ClsPlay play = Play(owners[static_cast<int>(c.owner)], 1, 1.0);
        EXPECT_EQ(play.canChange(), c.allowed) << static_cast<int>(c.owner) << " " << c.server;
        EXPECT_EQ(play.canSync(), c.allowed) << static_cast<int>(c.owner) << " " << c.server;
    }
}

} // namespace
