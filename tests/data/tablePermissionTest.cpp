/*
 * Tests ClsTablePermission on the server side. The fixture stores rights rows for several users
 * with foreign keys switched off and signs users in by setting the current session. Load, the
 * set's Load and Get, loading by HTTP parameters and JSON are each checked to give only the
 * signed-in user's rights. The administrator, user 1, gets full rights on any table and keeps a
 * stored delete level of 2 or more. AllRights fills every field before a call, so zeros afterwards
 * show that the call cleared them.
 */
#include "data/tablePermission.h"
#include "data/session.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr long long s_nAdministrator = 1;
constexpr long long s_nUser = 7;

class TablePermissionTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        ClsDataObjectBase::setServer(true);
        ASSERT_TRUE(ClsTablePermission::Upgrade(0, 1));
        // The rights alone are under test here; the users they name need no rows of their own.
        Database().Execute("PRAGMA foreign_keys=OFF");
        // The rights are given in column order: read, insert, update, then the delete level. User
        // 8's row on Plays exists so that user 7 must not pick it up.
        Store("Songs", s_nAdministrator, "1, 0, 0, 5");
        Store("Plays", s_nAdministrator, "0, 0, 0, 0");
        Store("Songs", s_nUser, "1, 1, 0, 0");
        // The apostrophe checks that a table name is quoted correctly both when stored and when
        // looked up.
        Store("O'Brien", s_nUser, "1, 0, 1, 2");
        Store("Plays", 8, "1, 1, 1, 1");
    }
    void TearDown() override
    {
        // The current session is process-wide state, so it is cleared before the next test's
        // fixture starts.
        SignIn(0);
        RecordFixture::TearDown();
    }

    void Store(std::string const& table, long long user, std::string const& rights)
    {
        std::string quoted;
        // Doubling each single quote escapes it inside an SQL string literal, so O'Brien is stored
        // as 'O''Brien'.
        for (char c : table)
            quoted += c == '\'' ? "''" : std::string(1, c);
        Database().Execute("INSERT INTO TablePermissions (tableName, idUser, canRead, canInsert, canUpdate, "
                           "canDelete) VALUES ('"
            + quoted + "', " + std::to_string(user) + ", " + rights + ")");
    }
    static void SignIn(long long user)
    {
        ClsSession session;
        session.idUser = user;
        ClsSession::SetCurrentSession(session);
    }
    // Read, insert and update appear as three digits, followed by a space and the delete level,
    // such as "101 2" for O'Brien.
    static std::string Rights(ClsTablePermission const& p)
    {
        return std::to_string(p.canRead) + std::to_string(p.canInsert) + std::to_string(p.canUpdate) + " "
            + std::to_string(p.canDelete);
    }
    static ClsTablePermission AllRights()
    {
        ClsTablePermission permission;
        permission.canRead = permission.canInsert = permission.canUpdate = true;
        // A delete level of 9 matches no stored row, so any other level read back must have come
        // from the call.
        permission.canDelete = 9;
        return permission;
    }
};

struct PermissionLoadCase {
    long long user;
    char const* table;
    bool loaded;
    char const* rights; // read, insert, update as 0 or 1, then the delete level
};

TEST_F(TablePermissionTest, LoadGivesTheSignedInUsersRightsOnOneTable)
{
    PermissionLoadCase const cases[] = {
        { s_nAdministrator, "Songs", true, "111 5" }, // a stored level of 2 or more is kept
        { s_nAdministrator, "Plays", true, "111 1" }, // everything else gives the administrator level 1
        { s_nAdministrator, "Users", true, "111 1" },
        { s_nUser, "Songs", true, "110 0" },
        { s_nUser, "O'Brien", true, "101 2" },
        { s_nUser, "Plays", false, "000 0" }, // another user's row is not this user's right
        { s_nUser, "Songs' OR tableName <> '", false, "000 0" }, // the name is only ever a name
        { 0, "Plays", false, "000 0" },
    };
    for (PermissionLoadCase const& c : cases) {
        SCOPED_TRACE(std::to_string(c.user) + " " + c.table);
        SignIn(c.user);
        // Starting from full rights shows that a failed Load resets them to "000 0" rather than
        // leaving them in place.
        ClsTablePermission permission = AllRights();
        EXPECT_EQ(permission.Load(c.table), c.loaded);
        EXPECT_EQ(Rights(permission), c.rights);
    }
}

TEST_F(TablePermissionTest, TheSetHoldsOnlyTheUsersOwnPermissions)
{
    SignIn(s_nUser);
    ClsTablePermissionSet set;
    ASSERT_TRUE(set.Load());
    // User 7 owns two rows, Songs and O'Brien; user 8's row on Plays is not loaded.
    EXPECT_EQ(set.GetCount(), 2u);
    ClsTablePermission permission = AllRights();
    ASSERT_TRUE(set.Get("O'Brien", permission));
    EXPECT_EQ(Rights(permission), "101 2");

    permission = AllRights();
    // Asking for a table the user holds no row for returns false and clears the rights.
    EXPECT_FALSE(set.Get("Plays", permission));
    EXPECT_EQ(Rights(permission), "000 0");
}

TEST_F(TablePermissionTest, TheAdministratorsSetAnswersEveryTableWithoutLoading)
{
    SignIn(s_nAdministrator);
    ClsTablePermissionSet set;
    ASSERT_TRUE(set.Load());
    // The administrator's set loads no rows, yet Get answers true with "111 1" for any name,
    // whether stored or not.
    EXPECT_EQ(set.GetCount(), 0u);
    for (char const* table : { "Songs", "Anything" }) {
        ClsTablePermission permission;
        EXPECT_TRUE(set.Get(table, permission)) << table;
        EXPECT_EQ(Rights(permission), "111 1") << table;
    }
}

struct ParameterCase {
    std::vector<std::pair<char const*, char const*>> parameters;
    bool loaded;
    size_t count;
};

TEST_F(TablePermissionTest, LoadByParametersTakesTheFirstTableParameter)
{
    SignIn(s_nUser);
    // Only the first "table" parameter counts. A missing one, an empty first one, or a table the
    // user lacks fails even when a later value would match. In the last case the first value is
    // Songs, so exactly that row loads and O'Brien is ignored.
    ParameterCase const cases[] = {
        { {}, false, 0 },
        { { { "name", "Songs" } }, false, 0 },
        { { { "table", "" }, { "table", "Songs" } }, false, 0 },
        { { { "table", "Plays" } }, false, 0 },
        { { { "other", "x" }, { "table", "Songs" }, { "table", "O'Brien" } }, true, 1 },
    };
    for (ParameterCase const& c : cases) {
        ClsList<ClsHttpParameter> parameters = Parameters(c.parameters);
        ClsTablePermissionSet set;
        EXPECT_EQ(set.Load(parameters), c.loaded) << c.parameters.size();
        EXPECT_EQ(set.GetCount(), c.count) << c.parameters.size();
        if (c.loaded) {
            EXPECT_TRUE(set.Lookup("Songs"));
        }
    }
}

TEST_F(TablePermissionTest, JsonCarriesTheFourRights)
{
    ClsJson json;
    ClsTablePermission fresh;
    ASSERT_TRUE(fresh.ToJson(json));
    EXPECT_EQ(json.GetMap().GetCount(), 4u); // no table name, no id
    EXPECT_EQ(json["canRead"].GetType(), ClsJson::jsonBoolean);
    EXPECT_FALSE(json["canUpdate"].GetBoolean());
    // canDelete is written as an integer rather than a boolean because it is a level that can
    // exceed 1.
    EXPECT_EQ(json["canDelete"].GetType(), ClsJson::jsonInteger);
    EXPECT_EQ(json["canDelete"].GetInteger(), 0);

    // Clearing insert on an otherwise full set, then reading it back as "101 9", shows each right
    // and the delete level survive the round trip.
    ClsTablePermission written = AllRights();
    written.canInsert = false;
    ASSERT_TRUE(written.ToJson(json));
    ClsTablePermission read;
    ASSERT_TRUE(read.FromJson(json));
    EXPECT_EQ(Rights(read), "101 9");

    // Missing members read as no right.
    read = AllRights();
    ASSERT_TRUE(read.FromJson(ClsJson()));
    EXPECT_EQ(Rights(read), "000 0");
}

} // namespace
