/*
 * Tests the ClsSettings key–value store, a process-wide singleton that mirrors the Settings
 * table's key/value text rows. Values are read through typed Get overloads and written through
 * Set, Unset and a map-taking Set. The fixture reaches the store through GetSingleton and imitates
 * a restart by freeing it, so the next access reloads from the table. It also inspects the table
 * directly with SQL. The cases check the text that lands in the table, what survives a reload,
 * which statements StatementLog records, and that a refused write leaves memory and table as they
 * were. The last cases cover the schema upgrade steps, the limit helpers and the shared-key
 * filter.
 */
#include "data/settings.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/localeScope.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/data/recordFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

class SettingsTest : public RecordFixture {
protected:
    // Every call returns the live singleton, so a value set in one step is seen by the next
    // without a reload.
    static ClsSettings& Settings() { return *ClsSettings::GetSingleton(); }
    // What the next start finds: a store loaded afresh from the table, every value a string variant.
    static ClsSettings& Restarted()
    {
        // Dropping the singleton makes the next GetSingleton build a new store from the table, so
        // later checks see only what was persisted.
        ClsSettings::Free();
        return Settings();
    }
    std::string Stored(std::string const& key)
    {
        // Joins every row of the key with '|', so a key stored twice shows as "a|b" and an update
        // that misses a row is visible.
        return Database().Scalar("SELECT GROUP_CONCAT(value, '|') FROM Settings WHERE key = '" + key + "'");
    }
    // The row count as text tells an update of an existing row from the insert of a new one.
    std::string Rows() { return Database().Scalar("SELECT COUNT(*) FROM Settings"); }
};

TEST_F(SettingsTest, TheFirstUseCreatesTheTableAndAbsentKeysLeaveTheDefault)
{
    // This is the first use of the store, so it creates the table checked below. Get reports false
    // for an absent key and leaves the out-value untouched.
    long version = 0;
    EXPECT_FALSE(Settings().Get("version", version));
    EXPECT_EQ(version, 0);
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Settings'"), "1");

    // Each typed overload gets a non-default preset, so a miss that overwrote its argument would
    // show.
    ClsString text = "preset";
    colourRGB colour { 1, 2, 3 };
    ClsDateTime when;
    when.SetString("2024-05-01 13:05:09");
    ClsDateTime const preset = when;
    EXPECT_FALSE(Settings().Get("missing", text));
    EXPECT_FALSE(Settings().Get("missing", colour));
    EXPECT_FALSE(Settings().Get("missing", when));
    EXPECT_STREQ(text, "preset");
    EXPECT_EQ(colour.r, 1);
    EXPECT_TRUE(when == preset);
}

// One row of the round-trip table: how to write the value, the exact text the table must then
// hold, and the reads to run against it.
struct TypedCase {
    char const* name;
    std::function<bool(ClsSettings&)> set; // under the key "k"
    char const* stored; // the table's text
    std::function<void(ClsSettings&)> check; // reads "k" back
};

TEST_F(SettingsTest, TypedValuesRoundTripThroughTheirStoredText)
{
    ClsDateTime moment;
    ASSERT_TRUE(moment.SetString("2024-05-01 13:05:09"));
    TypedCase const cases[] = {
        { "integer", [](ClsSettings& s) { return s.Set("k", 42L); }, "42",
            [](ClsSettings& s) {
                // A long is also readable as a double and as its decimal text.
                long l = 0;
                double d = 0;
                ClsString t;
                EXPECT_TRUE(s.Get("k", l) && s.Get("k", d) && s.Get("k", t));
                EXPECT_EQ(l, 42);
                EXPECT_EQ(d, 42.0);
                EXPECT_STREQ(t, "42");
            } },
        { "negative integer", [](ClsSettings& s) { return s.Set("k", -7L); }, "-7",
            [](ClsSettings& s) {
                long l = 0;
                EXPECT_TRUE(s.Get("k", l));
                EXPECT_EQ(l, -7);
            } },
        { "real", [](ClsSettings& s) { return s.Set("k", 2.0); }, "2.000000",
            [](ClsSettings& s) {
                // Reals are written with six decimals (2.0 becomes "2.000000"), and a whole real
                // still reads back as a long.
                double d = 0;
                long l = 0;
                EXPECT_TRUE(s.Get("k", d) && s.Get("k", l));
                EXPECT_EQ(d, 2.0);
                EXPECT_EQ(l, 2);
            } },
        { "fraction", [](ClsSettings& s) { return s.Set("k", 0.125); }, "0.125000",
            [](ClsSettings& s) {
                double d = 0;
                EXPECT_TRUE(s.Get("k", d));
                EXPECT_EQ(d, 0.125);
            } },
        { "text", [](ClsSettings& s) { return s.Set("k", "it's \xE2\x80\x99 here"); }, "it's \xE2\x80\x99 here",
            [](ClsSettings& s) {
                // Text holding a quote and non-ASCII UTF-8 bytes must come back byte for byte,
                // both as a string and as a variant.
                ClsString t;
                ClsVariant v;
                EXPECT_TRUE(s.Get("k", t) && s.Get("k", v));
                EXPECT_STREQ(t, "it's \xE2\x80\x99 here");
                EXPECT_STREQ(v.GetString(), "it's \xE2\x80\x99 here");
            } },
        { "colour",
            [](ClsSettings& s) {
                // The expected text is red, green and blue packed into the top three bytes of a
                // signed 32-bit number: 0x33296600 is 858351104.
                return s.Set("k", colourRGB { 0x33, 0x29, 0x66 });
            },
            "858351104",
            [](ClsSettings& s) {
                colourRGB c {};
                EXPECT_TRUE(s.Get("k", c));
                EXPECT_EQ(c.r, 0x33);
                EXPECT_EQ(c.g, 0x29);
                EXPECT_EQ(c.b, 0x66);
            } },
        // A red of 128 or more packs to a negative number and must still come back whole.
        { "colour with red 0xFF",
            [](ClsSettings& s) {
                // Packed the same way, 0xFF800100 read as signed is -8388352.
                return s.Set("k", colourRGB { 0xFF, 0x80, 0x01 });
            },
            "-8388352",
            [](ClsSettings& s) {
                colourRGB c {};
                EXPECT_TRUE(s.Get("k", c));
                EXPECT_EQ(c.r, 0xFF);
                EXPECT_EQ(c.g, 0x80);
                EXPECT_EQ(c.b, 0x01);
            } },
        { "date-time", [&](ClsSettings& s) { return s.Set("k", moment); }, nullptr,
            [&](ClsSettings& s) {
                // A date-time is stored as its own GetString text and must compare equal after
                // parsing back.
                ClsDateTime d;
                EXPECT_TRUE(s.Get("k", d));
                EXPECT_TRUE(d == moment) << d.GetString();
            } },
    };
    for (TypedCase const& c : cases) {
        // All cases share the key "k" in one store; the trace names the case that failed.
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.set(Settings()));
        // A null stored text stands for the moment's string form, which is only known at run time.
        EXPECT_EQ(Stored("k"), c.stored ? std::string(c.stored) : std::string(moment.GetString()));
        c.check(Settings());
        // The second check runs after a reload, where every value starts as text, so each typed
        // Get must convert from the stored string.
        c.check(Restarted());
        // Removing the key makes the next case's Set insert a fresh row rather than update this
        // case's row.
        ASSERT_TRUE(Settings().Unset("k"));
    }
}

// The program runs in the operator's locale; a decimal comma would store 2,500000 and read back as 2.
TEST_F(SettingsTest, RealsAreWrittenAndReadWithADecimalPointUnderAnyLocale)
{
    // The test is skipped where the system lacks the decimal-comma locale.
    LocaleScope german(s_germanLocale);
    if (!german.IsSet())
        GTEST_SKIP() << s_germanLocaleMissing;
    ASSERT_TRUE(Settings().Set("volume", 2.5));
    std::string stored = Stored("volume");
    double read = 0;
    // The value is read through a fresh store, so the number is parsed back from the stored text
    // while the comma locale is active.
    bool found = Restarted().Get("volume", read);
    EXPECT_EQ(stored, "2.500000");
    EXPECT_TRUE(found);
    EXPECT_EQ(read, 2.5);
}

TEST_F(SettingsTest, SettingAKeyUpdatesEveryRowOfItAndANewKeyInsertsOne)
{
    // Creates the table, so the raw insert below can give one key two rows.
    Settings();
    Database().Execute("INSERT INTO Settings(key, value) VALUES('twice', 'first'), ('twice', 'second')");
    ClsString text;
    // With two rows for one key, the reload keeps one of them; which one is not fixed, so either
    // is accepted.
    ASSERT_TRUE(Restarted().Get("twice", text));
    EXPECT_TRUE(text == "first" || text == "second") << text;

    StatementLog log;
    // Set rewrites every row of an existing key, so both duplicates take the new value.
    ASSERT_TRUE(Settings().Set("twice", "third"));
    EXPECT_EQ(Stored("twice"), "third|third");
    ASSERT_TRUE(Settings().Set("twice", "third")); // the same value is written again
    // An unchanged value still issues its UPDATE: two Sets give two statements.
    EXPECT_EQ(log.Count("UPDATE Settings"), 2u);

    ASSERT_TRUE(Settings().Set("once", 1L));
    EXPECT_EQ(Stored("once"), "1");
    // Two rows of "twice" plus the one inserted row of "once".
    EXPECT_EQ(Rows(), "3");
    EXPECT_EQ(log.Count("INSERT INTO Settings"), 1u);
}

TEST_F(SettingsTest, UnsetRemovesEveryRowOfTheKeyAndAnAbsentKeyRunsNoStatement)
{
    ASSERT_TRUE(Settings().Set("gone", 1L));
    ASSERT_TRUE(Settings().Set("kept", 2L));
    ASSERT_TRUE(Settings().Unset("gone"));
    long value = 0;
    EXPECT_FALSE(Settings().Get("gone", value));
    EXPECT_EQ(Rows(), "1");

    StatementLog log;
    // Unsetting a key the store does not hold succeeds without touching the database, so no
    // statement is logged.
    EXPECT_TRUE(Settings().Unset("never"));
    EXPECT_TRUE(log.Statements().empty());
}

TEST_F(SettingsTest, AFailedWriteChangesNothingInMemory)
{
    ASSERT_TRUE(Settings().Set("locked", 1L));
    // The triggers abort an update or delete of "locked" and an insert of "new", so each of the
    // three writes below fails inside the database.
    Database().Execute("CREATE TRIGGER refuse_update BEFORE UPDATE ON Settings WHEN OLD.key = 'locked' BEGIN "
                       "SELECT RAISE(ABORT, 'locked'); END;"
                       "CREATE TRIGGER refuse_delete BEFORE DELETE ON Settings WHEN OLD.key = 'locked' BEGIN "
                       "SELECT RAISE(ABORT, 'locked'); END;"
                       "CREATE TRIGGER refuse_insert BEFORE INSERT ON Settings WHEN NEW.key = 'new' BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END;");
    // Keeps the error output of the refused writes out of the test log.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Settings().Set("locked", 2L));
    EXPECT_FALSE(Settings().Unset("locked"));
    EXPECT_FALSE(Settings().Set("new", 3L));
    testing::internal::GetCapturedStderr();
    long value = 0;
    // The store still reports the old value and no "new" key, so no failed write shows up in
    // memory.
    EXPECT_TRUE(Settings().Get("locked", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(Settings().Get("new", value));
}

// Builds a key-to-variant map with chained Add calls, in the form the map-taking Set accepts.
class ManyKeys {
public:
    ManyKeys& Add(char const* key, ClsVariant const& value)
    {
        m_values.SetAt(key, value);
        return *this;
    }
    ClsMap<ClsString, ClsVariant> const& Values() const { return m_values; }

private:
    ClsMap<ClsString, ClsVariant> m_values;
};

TEST_F(SettingsTest, ManyKeysAreWrittenInOneTransaction)
{
    ASSERT_TRUE(Settings().Set("data_host", "old.example"));
    ManyKeys reply;
    // One existing key to update and two new keys to insert.
    reply.Add("data_host", "new.example").Add("news", "Hello").Add("versionWarn", 3L);
    StatementLog log;
    ASSERT_TRUE(Settings().Set(reply.Values()));
    // All three writes share one BEGIN and one COMMIT rather than a transaction each.
    EXPECT_EQ(log.Count("BEGIN"), 1u);
    EXPECT_EQ(log.Count("COMMIT"), 1u);

    ClsString host;
    long warn = 0;
    EXPECT_TRUE(Settings().Get("data_host", host) && Settings().Get("versionWarn", warn));
    EXPECT_STREQ(host, "new.example");
    EXPECT_EQ(warn, 3);
    EXPECT_EQ(Stored("news"), "Hello");
    // The update of data_host reuses its row, so only the two new keys add rows.
    EXPECT_EQ(Rows(), "3");
}

TEST_F(SettingsTest, AFailingKeyAmongManyLeavesMemoryAndTableUnchanged)
{
    ASSERT_TRUE(Settings().Set("data_host", "old.example"));
    // Only an insert of "bad" is refused; each other key would succeed on its own.
    Database().Execute("CREATE TRIGGER refuse BEFORE INSERT ON Settings WHEN NEW.key = 'bad' BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END;");
    // Whichever order the map visits its keys in, the good ones are undone with the bad one.
    ManyKeys reply;
    reply.Add("data_host", "new.example").Add("news", "Hello").Add("bad", 1L).Add("mode", "live");
    StderrDuring([&] { EXPECT_FALSE(Settings().Set(reply.Values())); });

    ClsString text;
    EXPECT_TRUE(Settings().Get("data_host", text));
    EXPECT_STREQ(text, "old.example");
    EXPECT_FALSE(Settings().Get("news", text));
    EXPECT_FALSE(Settings().Get("mode", text));
    // The in-memory count is back to the single key held before the failed call.
    EXPECT_EQ(Settings().GetCount(), 1u);
    EXPECT_EQ(Stored("data_host"), "old.example");
    EXPECT_EQ(Rows(), "1");

    // The database is free for the next transaction.
    EXPECT_TRUE(Settings().Set("news", "Later"));
    // Reading it back shows the later write reached the table.
    EXPECT_EQ(Stored("news"), "Later");
}

TEST_F(SettingsTest, TheFirstSchemaStepSeedsTheBackgroundKeys)
{
    // Step 0 to 1 seeds four rows: two empty background entries and two packed colours.
    ASSERT_TRUE(ClsSettings::Upgrade(0, 1));
    // Rows are listed by id, so the expected string fixes their order as well as their values.
    EXPECT_EQ(Database().Scalar("SELECT GROUP_CONCAT(key || '=' || value, ' ') FROM (SELECT * FROM Settings "
                                "ORDER BY id)"),
        "backgroundSmall= background= colourFrom=858351104 colourTo=437531392");
    colourRGB to {};
    // After a reload, the seeded text must unpack to the default colour constant.
    ASSERT_TRUE(Restarted().Get("colourTo", to));
    EXPECT_EQ(to.r, defaultBackgroundColourTo.r);
    EXPECT_EQ(to.g, defaultBackgroundColourTo.g);
    EXPECT_EQ(to.b, defaultBackgroundColourTo.b);

    StatementLog log;
    // The steps from 1 through to 5 each return true and issue no statement.
    for (long from = 1; from < 5; from++)
        EXPECT_TRUE(ClsSettings::Upgrade(from, from + 1)) << from;
    EXPECT_TRUE(log.Statements().empty());
}

// The server's limits: a value that makes no sense leaves the default, and a size too large to count in bytes
// stands for no bound rather than wrapping round to a small one.
TEST_F(SettingsTest, ALimitIsAPositiveSettingOrItsDefault)
{
    // Each case gives the stored text and the expected result of both helpers, with a default of
    // 7.
    struct {
        char const* stored; // null: absent
        long number;
        unsigned long long bytes;
    } const cases[] = {
        { nullptr, 7, 7ULL << 20 }, { "12", 12, 12ULL << 20 }, { "0", 7, 7ULL << 20 }, { "-5", 7, 7ULL << 20 },
        { "many", 7, 7ULL << 20 }, { "17592186044416", 17592186044416L, ~0ULL }, // 2^44 MiB is 2^64 bytes
    };
    // Values are stored as text, as a reload would give them; the null case removes the key.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        if (c.stored)
            ASSERT_TRUE(Settings().Set("limit", c.stored));
        else
            ASSERT_TRUE(Settings().Unset("limit"));
        // A missing, zero, negative or non-numeric value yields the default 7.
        EXPECT_EQ(PositiveSetting("limit", 7), c.number);
        // The byte bound is the MiB count shifted left 20 bits (12 gives 12 << 20). At 2^44 MiB
        // the shift would wrap, so the result is the all-ones maximum instead.
        EXPECT_EQ(MegabytesSetting("limit", 7), c.bytes);
    }
}

TEST_F(SettingsTest, OnlyTheServersPublicKeysAreShared)
{
    // Each listed server key is shared exactly as spelled.
    for (char const* key : { "news", "minimum_version", "latest_version", "mode", "maintenance_message",
             "downloads_enabled", "new_registrations_enabled", "versionWarn", "versionQuit", "changeCutoff",
             "allowRegister", "data_host", "email_address_support" })
        EXPECT_TRUE(shouldShareSetting(key)) << key;
    // Local keys, a wrong-case spelling and the empty key are refused, so the match is
    // case-sensitive.
    for (char const* key : { "version", "colourFrom", "session", "Data_host", "" })
        EXPECT_FALSE(shouldShareSetting(key)) << key;
}

} // namespace
