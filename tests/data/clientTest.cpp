/*
 * Tests the client record: how an insert picks the id on the client and on the server, forgetting
 * the registration, the error texts of failed writes, which client may load and become current for
 * the session, how a set filters by the session and the "all" parameter, who may rename a client
 * through JSON, and IsStored. The account fixture's helpers store users, clients and sessions and
 * sign in with a user and a client. Each test sets the mode and the sign-in before it acts,
 * because the results below depend on both.
 */
#include "tests/data/accountFixture.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/statementLog.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

class ClientTest : public AccountFixture {
protected:
    // Gathers each client's name into a std::set, so a comparison ignores the order of the set.
    // The callback returns true for every client.
    static std::set<std::string> Names(ClsClientSet const& set)
    {
        std::set<std::string> names;
        set.ForEach([&names](long long, ClsPointer<ClsClient> const& client) {
            names.insert(std::string(client->name));
            return true;
        });
        return names;
    }
};

TEST_F(ClientTest, ANewClientTakesTheIdSQLiteChoosesAndAReceivedOneKeepsItsOwn)
{
    ClsClient received;
    received.id = 7;
    received.name = "Received";
    ASSERT_TRUE(received.Insert());
    // An id the record already carries is kept as it is.
    EXPECT_EQ(received.id, 7);

    ClsClient registered;
    registered.name = "MacOS Computer";
    ASSERT_TRUE(registered.Insert());
    // With 7 the highest id stored, SQLite gives an INTEGER PRIMARY KEY row one past the highest,
    // here 8.
    EXPECT_EQ(registered.id, 8);
    EXPECT_EQ(Database().Scalar("SELECT name FROM Clients WHERE id = 8"), "MacOS Computer");

    // The same id again is refused, and the insert's own transaction is closed behind it.
    ClsClient twin;
    twin.id = 7;
    // StderrDuring swallows the error output of the refused duplicate id.
    StderrDuring([&] { EXPECT_FALSE(twin.Insert()); });
    EXPECT_STREQ(twin.GetError(), "Failed to insert client");
    ClsDatabase* database = ClsDatabase::GetSingleton();
    // A fresh BEGIN and COMMIT that both succeed show that the failed insert left the connection
    // ready for a new transaction.
    ASSERT_TRUE(database->BeginTransaction());
    EXPECT_TRUE(database->Commit());
}

// On the server a new computer's number is the server's, whatever id it carries: one past the highest within the
// bound, a row past it (as a write that chose its own id left) moving nothing, and once the bound itself is taken the
// lowest free one.
TEST_F(ClientTest, OnTheServerANewComputerTakesTheNextNumberWithinTheBound)
{
    long long const highest = ClsDatabase::kHighestClientId;
    // Traces: with rows 1 and 2, a carried 5 is ignored and 3 is given. With 1, 2, 4 and the bound
    // itself taken, the lowest free number, 3, is given. With 2 and the bound, 1 is given. With 1
    // and bound - 1, the bound itself is given. Rows past the bound, such as (3 << 32) + 1, never
    // raise the next number.
    struct {
        char const* what;
        std::vector<long long> held;
        long long carried;
        long long number;
    } const cases[] = {
        { "the first", {}, 0, 1 },
        { "after others", { 1, 2, 3 }, 0, 4 },
        { "carrying an id of its own", { 1, 2 }, 5, 3 },
        { "carrying a held one", { 1, 2 }, 2, 3 },
        { "beside rows past the bound", { 1, 2, (3LL << 32) + 1, 1LL << 62 }, 0, 3 },
        { "carrying one past the bound", { 1 }, (2LL << 32) + 1, 2 },
        { "below the bound's own row", { 1, highest - 1 }, 0, highest },
        { "once the bound is taken", { 1, 2, 4, highest }, 0, 3 },
        { "the first free number", { 2, highest }, 0, 1 },
    };
    ClsDataObjectBase::setServer(true);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is emptied on each pass, so the stored rows are exactly the case's held ids.
        ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("DELETE FROM Clients"));
        for (long long id : c.held) {
            // Raw SQL skips the record's own numbering, which lets a case store rows past the
            // bound.
            ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
                ("INSERT INTO Clients (id, name, buildVersion, databaseVersion) VALUES (" + std::to_string(id)
                    + ", 'held', 0, 0)")
                    .c_str()));
        }
        ClsClient client;
        client.id = c.carried;
        client.name = "new";
        ASSERT_TRUE(client.Insert()) << client.GetError();
        EXPECT_EQ(client.id, c.number);
        EXPECT_EQ(Database().Scalar("SELECT name FROM Clients WHERE id = " + std::to_string(c.number)), "new");
    }
}

// A server that no longer holds this computer: every registration stored and every session signed in on one go.
TEST_F(ClientTest, ForgettingTheRegistrationTakesTheClientsAndTheirSessions)
{
    long long const user = StoreUser("operator");
    for (char const* name : { "Old", "Older" })
        StoreSession(user, StoreClient(name), "TOKENTOKENTOKENTOKEN");
    // Both clients and both of their sessions are removed, while the one user is kept.
    ASSERT_TRUE(ClsClient::ForgetRegistration());
    EXPECT_EQ(
        Database().Scalar("SELECT (SELECT count(*) FROM Clients) || ',' || (SELECT count(*) FROM Sessions)"), "0,0");
    EXPECT_EQ(Database().Scalar("SELECT count(*) FROM Users"), "1");
}

TEST_F(ClientTest, FailedWritesNameTheirReasonAndADeleteIsRolledBack)
{
    long long id = StoreClient("Kept");
    // Both triggers abort. NoDelete fires after the row is gone, so the unchanged name below shows
    // that the delete was rolled back, not just refused.
    Database().Execute("CREATE TRIGGER NoUpdate BEFORE UPDATE ON Clients BEGIN SELECT RAISE(ABORT, 'no'); END;"
                       "CREATE TRIGGER NoDelete AFTER DELETE ON Clients BEGIN SELECT RAISE(ABORT, 'no'); END;");
    ClsClient client;
    client.id = id;
    client.name = "Changed";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(client.Update());
    EXPECT_STREQ(client.GetError(), "Failed to update client");
    EXPECT_FALSE(client.Delete());
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(client.GetError(), "Failed to delete client");
    EXPECT_EQ(Database().Scalar("SELECT name FROM Clients"), "Kept");

    ClsClient unstored;
    EXPECT_FALSE(unstored.Update());
    // A client with no id fails to update with an empty error text, whereas a stored client names
    // its reason.
    EXPECT_TRUE(unstored.GetError().IsEmpty());
}

TEST_F(ClientTest, OnlyTheCurrentSessionsClientLoadsAndBecomesCurrent)
{
    long long mine = StoreClient("Mine");
    long long other = StoreClient("Other");
    SignIn(StoreUser("anna"), mine);

    ClsClient client;
    client.id = other;
    // Only the current session's client loads. The other one fails and leaves the name empty.
    EXPECT_FALSE(client.Load());
    EXPECT_TRUE(client.name.IsEmpty());
    client.id = mine;
    ASSERT_TRUE(client.Load());
    EXPECT_STREQ(client.name, "Mine");

    // The pointer is taken once and read after each SetCurrentClient, so the calls change the same
    // object in place.
    ClsClient* current = ClsClient::GetCurrentClient();
    ASSERT_TRUE(ClsClient::SetCurrentClient(mine));
    EXPECT_EQ(current->id, mine);
    EXPECT_STREQ(current->name, "Mine");
    // A client other than the session's is refused, and the current client is cleared to id 0 and
    // an empty name.
    EXPECT_FALSE(ClsClient::SetCurrentClient(other));
    EXPECT_EQ(current->id, 0);
    EXPECT_TRUE(current->name.IsEmpty());

    ASSERT_TRUE(ClsClient::SetCurrentClient(mine));
    // Setting 0 succeeds and clears the current client.
    EXPECT_TRUE(ClsClient::SetCurrentClient(0));
    EXPECT_EQ(current->id, 0);
    EXPECT_TRUE(current->name.IsEmpty());
}

struct ClientLoadCase {
    bool server;
    char const* all; // the value of the parameter "all", null for none
    std::set<std::string> names;
};

TEST_F(ClientTest, TheServerLoadsTheSessionsClientOrWithAllEveryClientOfTheUser)
{
    long long anna = StoreUser("anna");
    long long ben = StoreUser("ben");
    long long macbook = StoreClient("macbook");
    long long imac = StoreClient("imac");
    long long macmini = StoreClient("mac mini");
    StoreClient("windows pc");
    long long bensMac = StoreClient("ben's mac");
    StoreSession(anna, macbook, "ANNAONE");
    StoreSession(anna, imac, "ANNATWO");
    StoreSession(anna, macmini, "ANNATHREE");
    StoreSession(ben, bensMac, "BENONE");

    // The name filter "mac" matches the four names that contain it but not "windows pc". On a
    // client all four come back whatever "all" holds. On the server, without "all" or with "yes",
    // only the session's client macbook comes back, and "true" gives anna's three.
    ClientLoadCase const cases[] = {
        { false, nullptr, { "macbook", "imac", "mac mini", "ben's mac" } },
        { false, "true", { "macbook", "imac", "mac mini", "ben's mac" } },
        { true, nullptr, { "macbook" } },
        { true, "yes", { "macbook" } },
        { true, "true", { "macbook", "imac", "mac mini" } },
    };
    for (ClientLoadCase const& c : cases) {
        ClsDataObjectBase::setServer(c.server);
        SignIn(anna, macbook);
        ClsList<ClsHttpParameter> parameters;
        parameters.AddTail({ "name", "mac" });
        if (c.all)
            parameters.AddTail({ "all", c.all });
        ClsClientSet set;
        ASSERT_TRUE(set.Load(parameters)) << set.GetError();
        // all is set only when the parameter is exactly "true".
        EXPECT_EQ(set.all, c.all && std::string(c.all) == "true");
        EXPECT_EQ(Names(set), c.names) << c.server << " " << (c.all ? c.all : "-");
    }

    // An OR in the where text cannot reach past the user's clients.
    ClsDataObjectBase::setServer(true);
    SignIn(anna, macbook);
    ClsClientSet widened;
    // On the server an OR in the where text still reaches only the session's client.
    ASSERT_TRUE(widened.Load("name = 'x' OR 1=1"));
    EXPECT_EQ(Names(widened), (std::set<std::string> { "macbook" }));
    SignIn(0);
    ClsClientSet nobodys;
    ASSERT_TRUE(nobodys.Load(ClsString()));
    EXPECT_TRUE(nobodys.IsEmpty());
}

TEST_F(ClientTest, OnTheServerOnlyAComputersOwnSessionRenamesIt)
{
    ClsJson json;
    json.AddObject("id", CreateJsonId(4));
    json.AddObject("name", CreateJsonString("Renamed"));
    json.AddObject("buildVersion", CreateJsonInteger(9));
    // held 0 counts as a registration and takes the posted name. held 4 takes it only when the
    // session's client is 4. In every case the id and buildVersion are read from the JSON.
    struct {
        bool server;
        long long held; // the id the record held before reading
        long long current; // the current session's client
        char const* name;
    } const cases[] = {
        { false, 4, 0, "Renamed" },
        { true, 0, 0, "Renamed" }, // a registration
        { true, 4, 4, "Renamed" },
        { true, 4, 0, "Stored" },
        { true, 4, 5, "Stored" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.server << " " << c.held << " " << c.current);
        ClsDataObjectBase::setServer(c.server);
        SignIn(1, c.current);
        ClsClient client;
        client.id = c.held;
        client.name = "Stored";
        ASSERT_TRUE(client.FromJson(json));
        EXPECT_STREQ(client.name, c.name);
        EXPECT_EQ(client.id, 4);
        EXPECT_EQ(client.buildVersion, 9);
    }
}

TEST_F(ClientTest, AStoredClientIsKnownWhoeverSignedInOnIt)
{
    long long const stored = StoreClient("Stored");
    // The session is on a different client, yet the stored client is still found.
    SignIn(1, stored + 1);
    bool found = false;
    ASSERT_TRUE(ClsClient::IsStored(stored, found));
    EXPECT_TRUE(found);
    // A client that is not stored makes the call succeed with found false. A failing query instead
    // makes the call itself return false, as with the dropped table below.
    ASSERT_TRUE(ClsClient::IsStored(stored + 1, found));
    EXPECT_FALSE(found);
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("DROP TABLE Clients"));
    StderrDuring([&] { EXPECT_FALSE(ClsClient::IsStored(stored, found)); });
}

TEST_F(ClientTest, AFailedLoadIsReported)
{
    ClsClientSet set;
    // An unknown column makes the query fail, and the set reports a fixed error text.
    StderrDuring([&] { EXPECT_FALSE(set.Load("no_such_column = 1")); });
    EXPECT_STREQ(set.GetError(), "Failed to load clients");
}

} // namespace
