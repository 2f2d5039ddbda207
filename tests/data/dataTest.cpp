/*
 * Tests of UpgradeDatabase, the driver that walks a list of upgrade rows from the version stored
 * in Settings up to the current one. The fixture points a file-level StepLog pointer at its own
 * log, so template step functions used as plain function pointers in the rows can record each call
 * as "letter from" and fail on the step named in the log. Upgrade captures standard error around
 * each run so tests can compare the per-version trace lines, and helpers read back the stored
 * version and the sorted table names. Later tests run the program's own rows, alone or with a
 * failing or process-killing row appended, and check that an interrupted upgrade resumes.
 */
#include "data/data.h"
#include "data/settings.h"
#include "tests/support/data/recordFixture.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Rows that record their steps, so a test sees which steps ran in which order, and fail where told.
struct StepLog {
    // Each entry is a step's one-letter name, a space and its from version, in call order; the
    // cases compare the whole vector.
    std::vector<std::string> steps;
    std::string failing; // "beta 2": the step of beta from 2 fails
};
// Set only between the fixture's SetUp and TearDown; RecordStep dereferences it with no check, so
// rows holding RecordStep may run only while a fixture is set up.
StepLog* s_pLog = nullptr;

// Builds the step text (Name 'b' with from 2 gives "b 2") and checks that the driver always asks
// for exactly one version up. It returns false only when the text equals the log's failing entry,
// which is how a case makes one chosen step fail.
template <char Name> bool RecordStep(long from, long to)
{
    std::string step = std::string(1, Name) + " " + std::to_string(from);
    EXPECT_EQ(to, from + 1) << step;
    s_pLog->steps.push_back(step);
    return step != s_pLog->failing;
}

// Three rows with distinct letters, the middle one only in server mode, so cases see both how rows
// interleave within each version and how serverOnly rows are skipped. The names are the ones the
// driver puts into its failure text, e.g. "Failed to upgrade betas from 2 to 3".
constexpr ClsUpgradeRow s_testRows[] = {
    { &RecordStep<'a'>, "alphas", ClsUpgradeRuns::always },
    { &RecordStep<'s'>, "server things", ClsUpgradeRuns::serverOnly },
    { &RecordStep<'b'>, "betas", ClsUpgradeRuns::always },
};

class UpgradeDatabaseTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        // Set after the base SetUp and cleared before the base TearDown, so no step can reach
        // m_log outside the test body.
        s_pLog = &m_log;
    }
    void TearDown() override
    {
        s_pLog = nullptr;
        RecordFixture::TearDown();
    }

    // Runs the upgrade and gives its result, its error text and what it traced.
    bool Upgrade(std::span<ClsUpgradeRow const> rows, ClsString& error, std::string& traced)
    {
        // The result is kept in a local so that capture always ends before returning; the
        // "Upgraded to version = N" lines the cases expect arrive in traced.
        testing::internal::CaptureStderr();
        bool upgraded = UpgradeDatabase(rows, error);
        traced = testing::internal::GetCapturedStderr();
        return upgraded;
    }
    // The program's rows and one more, alphas, whose step from that version fails: the upgrade stops there.
    bool UpgradeFailingAt(long version, ClsString& error, std::string& traced)
    {
        // alphas is appended after the program's rows, so it runs last within each version step.
        // Failing "a 2" therefore stops the step from 2 to 3, and the stored version stays 2.
        m_log.failing = "a " + std::to_string(version);
        std::vector<ClsUpgradeRow> rows(DatabaseUpgradeRows().begin(), DatabaseUpgradeRows().end());
        rows.push_back(s_testRows[0]);
        return Upgrade(rows, error, traced);
    }
    // The version is compared as text; after a full run with these rows the tests expect "9".
    std::string Version() { return Database().Scalar("SELECT value FROM Settings WHERE key = 'version'"); }
    // Table names in sorted order joined by single spaces, so a whole schema compares as one
    // string.
    std::string Tables()
    {
        return Database().Scalar("SELECT GROUP_CONCAT(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = "
                                 "'table' ORDER BY name)");
    }

    StepLog m_log;
};

// One driver case: the starting state (stored version, server mode, failing step) and every result
// the test checks.
struct DriverCase {
    char const* name;
    long storedVersion; // -1: none stored, as in a new database
    bool server;
    // Step text to fail, in RecordStep's format; "" fails none.
    char const* failing;
    std::vector<std::string> steps;
    bool upgraded;
    char const* version; // afterwards
    // Expected error text. The error starts as "left over", so an expected "" shows that the
    // driver cleared it.
    char const* error;
    char const* traced;
};

TEST_F(UpgradeDatabaseTest, StepsRunInRowOrderFromTheStoredVersion)
{
    // With a current version of 9, a run from stored version v calls each active row once for
    // every version from v to 8, e.g. from 3 the steps are "a 3", "b 3" up to "a 8", "b 8", with
    // one trace line per version reached. A stored version of 9 or more runs nothing and keeps its
    // value, even 10. A failing step stops the run at once: the version reached before it stays
    // stored and no trace line is written for the failed version.
    DriverCase const cases[] = {
        { "new database", -1, false, "",
            { "a 0", "b 0", "a 1", "b 1", "a 2", "b 2", "a 3", "b 3", "a 4", "b 4", "a 5", "b 5", "a 6", "b 6", "a 7",
                "b 7", "a 8", "b 8" },
            true, "9", "",
            "Upgraded to version = 1\nUpgraded to version = 2\nUpgraded to version = 3\n"
            "Upgraded to version = 4\nUpgraded to version = 5\nUpgraded to version = 6\nUpgraded to version = 7\n"
            "Upgraded to version = 8\nUpgraded to version = 9\n" },
        { "stopped at 3", 3, false, "",
            { "a 3", "b 3", "a 4", "b 4", "a 5", "b 5", "a 6", "b 6", "a 7", "b 7", "a 8", "b 8" }, true, "9", "",
            "Upgraded to version = 4\nUpgraded to version = 5\nUpgraded to version = 6\nUpgraded to version = 7\n"
            "Upgraded to version = 8\nUpgraded to version = 9\n" },
        { "current", 9, false, "", {}, true, "9", "", "" },
        { "written by a newer program", 10, false, "", {}, true, "10", "", "" },
        { "server mode", 3, true, "",
            { "a 3", "s 3", "b 3", "a 4", "s 4", "b 4", "a 5", "s 5", "b 5", "a 6", "s 6", "b 6", "a 7", "s 7", "b 7",
                "a 8", "s 8", "b 8" },
            true, "9", "",
            "Upgraded to version = 4\nUpgraded to version = 5\nUpgraded to version = 6\nUpgraded to version = 7\n"
            "Upgraded to version = 8\nUpgraded to version = 9\n" },
        { "a failing step", -1, false, "b 2", { "a 0", "b 0", "a 1", "b 1", "a 2", "b 2" }, false, "2",
            "Failed to upgrade betas from 2 to 3\n", "Upgraded to version = 1\nUpgraded to version = 2\n" },
        { "a failing server step", 4, true, "s 4", { "a 4", "s 4" }, false, "4",
            "Failed to upgrade server things from 4 to 5\n", "" },
    };
    for (DriverCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // Freeing the settings singleton and dropping the table make each case start from nothing
        // cached and, for -1, no stored version.
        ClsSettings::Free();
        Database().Execute("DROP TABLE IF EXISTS Settings");
        if (c.storedVersion >= 0) {
            ASSERT_TRUE(ClsSettings::GetSingleton()->Set("version", c.storedVersion));
        }
        ClsDataObjectBase::setServer(c.server);
        // Replacing the whole log clears the previous case's steps and sets this case's failing
        // step.
        m_log = { {}, c.failing };

        ClsString error = "left over";
        std::string traced;
        EXPECT_EQ(Upgrade(s_testRows, error, traced), c.upgraded);
        EXPECT_EQ(m_log.steps, c.steps);
        EXPECT_EQ(Version(), c.version);
        EXPECT_STREQ(error, c.error);
        EXPECT_EQ(traced, c.traced);
    }
}

TEST_F(UpgradeDatabaseTest, AVersionThatCannotBeStoredStopsTheUpgrade)
{
    // Obtained first so that the Settings table the trigger names is in place.
    ClsSettings::GetSingleton();
    // The trigger aborts every insert of the version key, so both rows run for 0 and then storing
    // 1 fails. The error names no row because the failure comes from storing the version, not from
    // a step.
    Database().Execute("CREATE TRIGGER refuse BEFORE INSERT ON Settings WHEN NEW.key = 'version' BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END;");
    ClsString error;
    std::string traced;
    EXPECT_FALSE(Upgrade(s_testRows, error, traced));
    EXPECT_STREQ(error, "Failed to upgrade from 0 to 1\n");
    EXPECT_EQ(m_log.steps, (std::vector<std::string> { "a 0", "b 0" }));
    long version = -1;
    // No version was ever stored, so Get reports failure and a later run sees no stored version.
    EXPECT_FALSE(ClsSettings::GetSingleton()->Get("version", version));
}

TEST_F(UpgradeDatabaseTest, ANewDatabaseGetsEveryTableAndForeignKeysOn)
{
    // Foreign keys are switched off first, so the check at the end shows that the upgrade turns
    // them on itself.
    Database().Execute("PRAGMA foreign_keys=OFF");
    ClsString error;
    std::string traced;
    ASSERT_TRUE(Upgrade(DatabaseUpgradeRows(), error, traced)) << error;
    EXPECT_STREQ(error, "");
    EXPECT_EQ(Version(), "9");
    EXPECT_EQ(Tables(),
        "Addresses Clients Countries CountryRegions Currencies OrderItems Orders Plans Plays "
        "PriceBandItems PriceBands ProductItems Products ServiceItems Services Sessions Settings "
        "SlideFolders Slides Songs Subscribables Subscriptions TransactionItems Transactions Users");
    EXPECT_EQ(Database().Scalar("PRAGMA foreign_keys"), "1");
    // Besides the schema, the upgrade seeds data: one colourFrom setting and six slide folders.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Settings WHERE key = 'colourFrom'"), "1");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM SlideFolders"), "6");
}

TEST_F(UpgradeDatabaseTest, ServerModeAddsTheServersTables)
{
    // Server mode turns on the serverOnly rows, which add the tables missing from the client list
    // above, such as AppEvents, Coupons and Reports.
    ClsDataObjectBase::setServer(true);
    ClsString error;
    std::string traced;
    ASSERT_TRUE(Upgrade(DatabaseUpgradeRows(), error, traced)) << error;
    EXPECT_EQ(Tables(),
        "Addresses AppEvents Clients Countries CountryRegions Coupons Currencies FXRates "
        "FeedbackItems Feedbacks OrderItems Orders Plans Plays PriceBandItems PriceBands "
        "ProductItems Products ReportItems ReportPermissions Reports Resets ServiceItems Services Sessions "
        "Settings SlideFolders Slides Songs Subscribables Subscriptions TablePermissions "
        "TransactionItems Transactions Users Visits");
}

// A failure half-way leaves the earlier versions in place; the next run resumes there without seeding twice.
TEST_F(UpgradeDatabaseTest, ADatabaseStoppedAtAnEarlierVersionIsCompletedLater)
{
    ClsString error;
    std::string traced;
    // The extra alphas row fails at version 2, leaving the database partly upgraded with version 2
    // stored.
    ASSERT_FALSE(UpgradeFailingAt(2, error, traced));
    EXPECT_STREQ(error, "Failed to upgrade alphas from 2 to 3\n");
    EXPECT_EQ(Version(), "2");

    // Freeing the cached settings makes the second run read the stored 2, so its trace starts at
    // version 3.
    ClsSettings::Free();
    ASSERT_TRUE(Upgrade(DatabaseUpgradeRows(), error, traced)) << error;
    EXPECT_EQ(traced,
        "Upgraded to version = 3\nUpgraded to version = 4\nUpgraded to version = 5\nUpgraded to version = 6\n"
        "Upgraded to version = 7\nUpgraded to version = 8\nUpgraded to version = 9\n");
    EXPECT_EQ(Version(), "9");
    // These counts would not match if any seeding step ran a second time on resume.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Countries"), "194");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Settings"), "5"); // four seeds and the version
}

// An index someone made by hand, under the name the upgrade gives it, stops nothing: the server still reaches
// the current version with every index.
TEST_F(UpgradeDatabaseTest, TheServersIndexStepKeepsAnIndexMadeByHand)
{
    ClsDataObjectBase::setServer(true);
    ClsString error;
    std::string traced;
    // After stopping at version 5 no Users_email index exists yet, or the CREATE below would fail,
    // so the server's index step still lies ahead.
    ASSERT_FALSE(UpgradeFailingAt(5, error, traced));
    ASSERT_EQ(Version(), "5");
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("CREATE INDEX Users_email ON Users(email)"));

    ClsSettings::Free();
    ASSERT_TRUE(Upgrade(DatabaseUpgradeRows(), error, traced)) << error;
    EXPECT_EQ(Version(), "9");
    // Lists indexes by name, leaving out SQLite's own and the AppEvents ones, and expects the
    // hand-made Users_email among all the indexes the upgrade makes.
    EXPECT_EQ(Database().Scalar("SELECT GROUP_CONCAT(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = "
                                "'index' AND name NOT LIKE 'sqlite%' AND name NOT LIKE 'AppEvents%' ORDER BY name)"),
        "ServiceItems_idService ServiceItems_idService_sequence Services_idUser Sessions_idClient Sessions_idUser "
        "Sessions_value Songs_idSlide Users_email Users_username");
}

// A row that ends its process as SIGKILL or a power cut would: no rollback, no close.
bool KillProcess(long, long)
{
    // raise does not return for SIGKILL; the return only matches the row's signature.
    raise(SIGKILL);
    return false;
}

// A program killed half-way through a version step leaves the version before it whole, so the next start
// finishes the upgrade instead of failing at the CREATE of a table the killed step had made.
TEST_F(UpgradeDatabaseTest, AProgramKilledInsideAStepLeavesTheVersionBeforeItWhole)
{
    // The killer row goes last, so in the first version step every program row runs inside that
    // step before the process dies.
    std::vector<ClsUpgradeRow> rows(DatabaseUpgradeRows().begin(), DatabaseUpgradeRows().end());
    rows.push_back({ &KillProcess, "killer", ClsUpgradeRuns::always });
    std::string const path = Database().Path();
    // The upgrade runs in a forked child so that the test process survives the kill; the parent
    // only waits for the child and checks how it ended.
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A connection of its own: SQLite's locks do not pass across fork.
        ClsString error;
        // If Connect fails or the upgrade returns, the child exits with status 1, and the
        // WIFSIGNALED assertion below reports that status.
        if (ClsDatabase::GetSingleton()->Connect(path.c_str(), 30000))
            (void)UpgradeDatabase(rows, error);
        // _exit skips atexit handlers and static destructors copied from the parent, so the child
        // touches none of the parent's state on its way out.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // The next start.
    ASSERT_TRUE(ClsDatabase::GetSingleton()->Connect(path.c_str(), 30000));
    ClsSettings::Free();
    ClsString error;
    std::string traced;
    ASSERT_TRUE(Upgrade(DatabaseUpgradeRows(), error, traced)) << error;
    EXPECT_EQ(Version(), "9");
    // integrity_check returns the single row "ok" only when the file is sound after the child's
    // abrupt end.
    EXPECT_EQ(Database().Scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Countries"), "194");
}

} // namespace
