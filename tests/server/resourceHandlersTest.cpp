// The resources with handlers of their own, through the dispatcher: the "best" mark of currencies and countries,
// usage events stamped by the server, reports run through the read-only gate, table permissions, the shared
// settings, the clients' check and registration requests, and the limits on password resets.
#include "core/formats/jsonParser.h"
#include "tests/server/serverFixture.h"
#include "tests/support/core/fakeClock.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The fixture adds only helpers that read reply bodies; every request goes through Send, and the
// seeded users, clients, tokens and the Scalar and Rows queries are used here without being
// declared in this class.
class ResourceHandlersTest : public ServerFixture {
protected:
    // The ids of the array's elements that carry "best": true.
    static std::set<long long> BestOf(std::string const& body)
    {
        // Parse only records a failure on bad JSON and still returns a value, and the type check
        // below is an EXPECT too, so a body that is not an array is reported while the loop still
        // runs over whatever GetCount gives.
        ClsJson json = Parse(body);
        EXPECT_EQ(json.GetType(), ClsJson::jsonArray) << body;
        std::set<long long> best;
        // An element counts only when its best member reads true, so a reply without any best
        // members yields the empty set that the unmatched cases expect.
        for (unsigned long i = 0; i < json.GetCount(); i++) {
            if (json[i]["best"].GetBoolean())
                best.insert(json[i]["id"].GetInteger());
        }
        return best;
    }
    // Counts the top-level elements; used to show that one currency still comes back as an array
    // of one.
    static unsigned long CountOf(std::string const& body) { return Parse(body).GetCount(); }
    static ClsJson Parse(std::string const& body)
    {
        ClsJson json;
        ClsString error;
        // EXPECT rather than ASSERT because gtest's fatal assertions can only be used in functions
        // returning void, and this helper returns the parsed value.
        EXPECT_TRUE(ClsJsonParser().Parse(body.c_str(), json, error)) << error;
        return json;
    }
    // Builds one client's item path, for example ClientItem(999) gives "/clients/999".
    std::string ClientItem(long long id) const { return "/clients/" + std::to_string(id); }
};

// The first language of Accept-Language decides the mark: "en-GB" marks currency 2 and "en-ZA"
// currency 6, while "en-gb" marks nothing and "de-DE,en-GB" marks nothing, so the region is
// matched with its case and a later language in the list is ignored.
TEST_F(ResourceHandlersTest, TheLanguageFirstNamedMarksTheBestCurrencyAndCountry)
{
    // Country ids are read by code from the database, so the expected sets hold whatever ids the
    // seeded rows received.
    std::string const us = Scalar("SELECT id FROM Countries WHERE code = 'US'");
    std::string const gb = Scalar("SELECT id FROM Countries WHERE code = 'GB'");
    struct {
        char const* target;
        char const* language; // null: no header
        std::set<long long> best;
    } const cases[] = {
        { "/currencies/", "en-GB,en;q=0.9", { 2 } },
        { "/currencies/", "en-ZA", { 6 } },
        { "/currencies/", "en-gb", {} },
        { "/currencies/", "de-DE,en-GB", {} },
        { "/countries/", "en-US", { std::stoll(us) } },
        { "/countries/", "en-GB,en", { std::stoll(gb) } },
        { "/countries/", "en-AU", {} },
    };
    for (auto const& c : cases) {
        // Each failure is labelled with its target and language, so the seven cases can be told
        // apart in the output.
        SCOPED_TRACE(std::string(c.target) + " " + c.language);
        ServerReply reply = Send("GET", c.target, "", "", { { "Accept-Language", c.language } });
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(BestOf(reply.body), c.best);
        EXPECT_EQ(reply.Header("Content-Type"), "application/json");
    }
    // With no Accept-Language header no element carries a best member at all, not even false, and
    // all six currencies are listed.
    ServerReply plain = Send("GET", "/currencies/");
    EXPECT_EQ(plain.body.find("best"), std::string::npos);
    EXPECT_EQ(BestOf(plain.body), std::set<long long> {});
    EXPECT_EQ(CountOf(plain.body), 6u);

    // One currency comes as an array of one; an error stays the error.
    ServerReply one = Send("GET", "/currencies/2", "", "", { { "Accept-Language", "en-GB" } });
    EXPECT_EQ(CountOf(one.body), 1u);
    EXPECT_EQ(BestOf(one.body), std::set<long long> { 2 });
    // The refusal is plain text, not a JSON array, so it can carry no mark even with the header
    // set.
    ServerReply refused = Send("POST", "/currencies/", "{\"name\":\"Gold\"}", "", { { "Accept-Language", "en-GB" } });
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, "Forbidden");
}

// A body without an event member answers 400 "Missing event", and a truncated body answers 400
// with the parser's message after an "Error: invalid Json" prefix.
TEST_F(ResourceHandlersTest, AUsageEventIsStampedByTheServer)
{
    ServerReply missing = Send("POST", "/appEvents/", "{\"payload\":\"x\"}", annaToken);
    EXPECT_EQ(missing.status, 400);
    EXPECT_EQ(missing.body, "Missing event");
    ServerReply broken = Send("POST", "/appEvents/", "{\"event\":", annaToken);
    EXPECT_EQ(broken.status, 400);
    // rfind with a start position of 0 can only match at the very beginning, so comparing the
    // result with 0 tests that the body starts with the prefix.
    EXPECT_EQ(broken.body.rfind("Error: invalid Json", 0), 0u) << broken.body;
    // As for every row, a new event's id is the server's choice or one of the caller's own computer.
    std::string const bens = std::to_string((benClient << 32) + 77);
    ServerReply elsewhere = Send("POST", "/appEvents/", "{\"id\":" + bens + ",\"event\":\"app_started\"}", annaToken);
    EXPECT_EQ(elsewhere.status, 400);
    EXPECT_EQ(elsewhere.body, "Bad Request");
    // The refused insert leaves no row under that id.
    EXPECT_EQ(Scalar("SELECT count(*) FROM AppEvents WHERE id = " + bens), "0");

    // The current largest id lets the checks below find the new row with id > before.
    std::string const before = Scalar("SELECT max(id) FROM AppEvents");
    // The body names ben as the user, its own ip and a received time from 2001, and the target
    // carries an id of 7; each of these is expected to be replaced.
    ServerReply stored = Send("POST", "/appEvents/7",
        "{\"event\":\"song_played\",\"idUser\":" + std::to_string(ben)
            + ",\"ip\":\"10.0.0.1\",\"received\":"
              "\"2001-01-01T00:00:00Z\"}",
        annaToken);
    ASSERT_EQ(stored.status, 200) << stored.body;
    EXPECT_EQ(stored.reason, "OK");
    EXPECT_EQ(stored.Header("Content-Type"), "<none>");
    EXPECT_EQ(stored.Header("Cache-Control"), "<none>");
    std::string const row = " FROM AppEvents WHERE id > " + before;
    EXPECT_EQ(Scalar("SELECT idUser || ',' || idClient || ',' || ip" + row),
        std::to_string(anna) + "," + std::to_string(annaClient) + ",192.0.2.7");
    // received equals the stored datetime and sorts after '2024', so the body's 2001 value was
    // dropped; the text comparison works because these timestamps start with the year.
    EXPECT_EQ(Scalar("SELECT datetime = received AND received > '2024'" + row), "1");
    // The reply body echoes the stored row with the server's ip.
    EXPECT_NE(stored.body.find("\"ip\":\"192.0.2.7\""), std::string::npos) << stored.body;

    // Signed out: no user, no client.
    ASSERT_EQ(Send("POST", "/appEvents/", "{\"event\":\"app_started\"}").status, 200);
    // quote() renders a SQL NULL as the text NULL, which tells a missing user apart from an empty
    // string.
    EXPECT_EQ(Scalar("SELECT quote(idUser) FROM AppEvents ORDER BY id DESC LIMIT 1"), "NULL");
    // Events are read, never changed.
    EXPECT_EQ(Send("DELETE", "/appEvents/" + std::to_string(annaEvent), "", annaToken).status, 403);
    // The PATCH is refused even though the body's id matches the target.
    EXPECT_EQ(Send("PATCH", "/appEvents/" + std::to_string(annaEvent), "{\"id\":" + std::to_string(annaEvent) + "}",
                  annaToken)
                  .status,
        403);
}

TEST_F(ResourceHandlersTest, AUsageEventThatCannotBeStoredSaysWhy)
{
    // Anna's computer is gone while her session still names it.
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("PRAGMA foreign_keys = OFF"));
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
        ("DELETE FROM Clients WHERE id = " + std::to_string(annaClient)).c_str()));
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("PRAGMA foreign_keys = ON"));
    // The row snapshot taken before must equal the one taken after, so the failed insert wrote
    // nothing.
    std::string const before = Rows();
    ServerReply refused = Send("POST", "/appEvents/", "{\"event\":\"app_started\"}", annaToken);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.reason, "Failed to store event");
    EXPECT_EQ(refused.body, "Failed to store event");
    EXPECT_EQ(Rows(), before);
}

TEST_F(ResourceHandlersTest, AUserChangesTheirAccountButNotWhatTheServerSets)
{
    std::string const item = "/users/" + std::to_string(anna);
    // Columns the server sets are joined with commas: empty values show as nothing between commas,
    // quote() makes a NULL idAddress visible, and name is read through decrypt.
    std::string const row = "SELECT maxClients || ',' || stripeID || ',' || paddleID || ',' || quote(idAddress) || ',' "
                            "|| decrypt(name) FROM Users WHERE id = "
        + std::to_string(anna);
    for (char const* method : { "PATCH", "PUT" }) {
        SCOPED_TRACE(method);
        ServerReply changed = Send(method, item,
            "{\"id\":" + std::to_string(anna) + ",\"username\":\"anna\",\"email\":\"anna@example.org\",\"name\":\""
                + method
                + " anna\",\"maxClients\":99,\"stripeID\":\"cus_ben\",\"paddleID\":\"ctm_ben\",\"idAddress\":7}",
            annaToken);
        EXPECT_EQ(changed.status, 200) << changed.body;
        // For the PATCH pass this expects "3,,,NULL,PATCH anna": the body's 99, cus_ben, ctm_ben
        // and 7 are all ignored while the name is taken.
        EXPECT_EQ(Scalar(row), std::string("3,,,NULL,") + method + " anna");
        // The reply shows the kept maxClients of 3, not the sent 99.
        EXPECT_NE(changed.body.find("\"maxClients\":3"), std::string::npos) << changed.body;
    }
    // The password and its salt stay as they were: anna still signs in.
    ClsString error;
    // Neither write sent a password, and the one the fixture seeded still signs anna in.
    EXPECT_EQ(ClsUser::GetUserIdWithUsernamePassword("anna", password, error), anna) << error;

    for (auto const& [username, email, reason] : {
             std::tuple { "ben", "anna@example.org", "Username is already used" },
             std::tuple { "anna", "ben@example.org", "Email is already used" },
             std::tuple { "anna", "BEN@Example.org", "Email is already used" },
         }) {
        std::string const before = Rows();
        ServerReply taken = Send("PATCH", item,
            "{\"id\":" + std::to_string(anna) + ",\"username\":\"" + username + "\",\"email\":\"" + email
                + "\",\"name\":\"x\"}",
            annaToken);
        EXPECT_EQ(taken.status, 401);
        EXPECT_EQ(taken.reason, reason);
        EXPECT_EQ(Rows(), before);
    }
}

TEST_F(ResourceHandlersTest, AReportRunsItsReadOnlyQueryWithTheBodysLinesAsParameters)
{
    // Report 1 takes two placeholders, report 2 matches no row, report 3 deletes, and report 4 is
    // one anna is not granted.
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
        "INSERT INTO Reports(id, name, sql) VALUES (1, 'Allowances', 'SELECT id, maxClients, NULL AS none, 1.5 AS "
        "half FROM Users WHERE id >= ? AND id <= ? ORDER BY id'), (2, 'Nothing', 'SELECT id FROM Users WHERE id < 0'),"
        " (3, 'Wipe', 'DELETE FROM Users'), (4, 'Secret', 'SELECT 1')"));
    // anna may run reports 1, 2 and 3 but not 4.
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(("INSERT INTO ReportPermissions(idUser, idReport) VALUES ("
        + std::to_string(anna) + ", 1), (" + std::to_string(anna) + ", 2), (" + std::to_string(anna) + ", 3)")
                                                            .c_str()));
    // The two items supply the placeholders' values, anna's id as the lower bound and ben's as the
    // upper, so report 1 returns both users.
    std::string const lines = "{\"items\":[{\"name\":\"from\",\"value\":\"" + std::to_string(anna)
        + "\"},{\"name\":\"to\",\"value\":\"" + std::to_string(ben) + "\"}]}";
    // The expected replies show the shape: a first array of column names, then one array per row
    // with NULL as null and 1.5 as a number; no row gives the body null, and report 4 is answered
    // exactly like the absent report 9.
    struct {
        char const* what;
        char const* method;
        std::string target;
        std::string body;
        int status;
        std::string reason;
        std::string reply;
    } const cases[] = {
        { "two rows", "POST", "/reports/1", lines, 200, "OK",
            "[[\"id\",\"maxClients\",\"none\",\"half\"],[" + std::to_string(anna) + ",3,null,1.5],["
                + std::to_string(ben) + ",3,null,1.5]]" },
        { "no row", "PATCH", "/reports/2", "{}", 200, "OK", "null" },
        { "no path", "POST", "/reports/", lines, 400, "Bad request", "Bad request" },
        { "a path of letters", "POST", "/reports/x", lines, 400, "Bad request", "Bad request" },
        { "another user's report", "POST", "/reports/4", lines, 404, "Not found", "Not found" },
        { "an absent report", "POST", "/reports/9", lines, 404, "Not found", "Not found" },
        { "a body that is no JSON", "POST", "/reports/1", "{", 400, "Bad request", "Bad request" },
        { "a query that writes", "POST", "/reports/3", "{}", 400, "Report query is not a read-only query",
            "Report query is not a read-only query" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ServerReply reply = Send(c.method, c.target, c.body, annaToken);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.reason, c.reason);
        EXPECT_EQ(reply.body, c.reply);
    }
    // Three users remain, so the DELETE of report 3 never ran.
    EXPECT_EQ(Scalar("SELECT count(*) FROM Users"), "3");
    // GET lists the reports anna may see, without their SQL.
    ServerReply listed = Send("GET", "/reports/", "", annaToken);
    EXPECT_EQ(listed.status, 200);
    EXPECT_NE(listed.body.find("Allowances"), std::string::npos);
    EXPECT_EQ(listed.body.find("Secret"), std::string::npos);
    EXPECT_EQ(listed.body.find("SELECT"), std::string::npos);
}

TEST_F(ResourceHandlersTest, TablePermissionsAnswerOnlyAGetOfTheCollectionForOneTable)
{
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
        ("INSERT INTO TablePermissions(tableName, idUser, canRead, canInsert, canUpdate, canDelete) VALUES "
         "('Services', "
            + std::to_string(anna) + ", 1, 0, 1, 0)")
            .c_str()));
    // The table is named by the query string of a collection GET.
    ServerReply granted = Send("GET", "/tablePermissions/?table=Services", "", annaToken);
    EXPECT_EQ(granted.status, 200);
    ClsJson const permissions = Parse(granted.body);
    ASSERT_EQ(permissions.GetCount(), 1u) << granted.body;
    // Exactly the four flags come back, without the table name or user.
    EXPECT_EQ(permissions[0UL].GetMap().GetCount(), 4u);
    EXPECT_TRUE(permissions[0UL]["canRead"].GetBoolean());
    EXPECT_FALSE(permissions[0UL]["canInsert"].GetBoolean());
    EXPECT_TRUE(permissions[0UL]["canUpdate"].GetBoolean());
    // The flags are stored as integers, which GetBoolean above reads as true or false.
    EXPECT_EQ(permissions[0UL]["canDelete"].GetType(), ClsJson::jsonInteger);
    EXPECT_EQ(granted.Header("Content-Type"), "application/json");
    // Each of these answers 403 "Forbidden": a table anna has no row for, ben who has none, no
    // table parameter, an item path and a POST.
    for (auto const& [method, target, token] : {
             std::tuple { "GET", "/tablePermissions/?table=Songs", annaToken },
             std::tuple { "GET", "/tablePermissions/?table=Services", benToken },
             std::tuple { "GET", "/tablePermissions/", annaToken },
             std::tuple { "GET", "/tablePermissions/1?table=Services", annaToken },
             std::tuple { "POST", "/tablePermissions/?table=Services", annaToken },
         }) {
        ServerReply refused = Send(method, target, "", token);
        EXPECT_EQ(refused.status, 403) << method << " " << target;
        EXPECT_EQ(refused.body, "Forbidden");
    }
}

TEST_F(ResourceHandlersTest, TheSettingsListOnlyTheSharedKeysAsEscapedJson)
{
    ClsSettings* settings = ClsSettings::GetSingleton();
    // The quote, newline and backslash must be escaped in the JSON listing and come back unchanged
    // after parsing.
    ASSERT_TRUE(settings->Set("news", "Say \"hello\"\nand \\ more"));
    ASSERT_TRUE(settings->Set("minimum_version", "1.0.0"));
    // stripe_key is stored but must not appear, so the listing has exactly two members.
    ASSERT_TRUE(settings->Set("stripe_key", "sk_live_secret"));
    // GET and HEAD are checked against the same listing.
    for (char const* method : { "GET", "HEAD" }) {
        ServerReply all = Send(method, "/settings/");
        EXPECT_EQ(all.status, 200);
        EXPECT_EQ(all.Header("Content-Type"), "application/json");
        ClsJson json;
        ClsString error;
        ASSERT_TRUE(ClsJsonParser().Parse(all.body.c_str(), json, error)) << all.body;
        EXPECT_EQ(json.GetMap().GetCount(), 2u) << all.body;
        EXPECT_STREQ(json["news"].GetString(), "Say \"hello\"\nand \\ more");
        EXPECT_STREQ(json["minimum_version"].GetString(), "1.0.0");
    }
    // A single key comes back as its raw text, unescaped and labelled text/plain.
    ServerReply news = Send("GET", "/settings/news");
    EXPECT_EQ(news.status, 200);
    EXPECT_EQ(news.body, "Say \"hello\"\nand \\ more");
    EXPECT_EQ(news.Header("Content-Type"), "text/plain");
    // Each of these keys answers 404 "Not Found" even with a session.
    for (char const* key : { "stripe_key", "data_host", "version" }) {
        ServerReply hidden = Send("GET", std::string("/settings/") + key, "", annaToken);
        EXPECT_EQ(hidden.status, 404) << key;
        EXPECT_EQ(hidden.body, "Not Found");
    }
    // Settings cannot be written through the server: both writes answer 400.
    EXPECT_EQ(Send("PUT", "/settings/news", "x", annaToken).status, 400);
    EXPECT_EQ(Send("POST", "/settings/", "{}", annaToken).status, 400);
}

TEST_F(ResourceHandlersTest, OnlyAClientTheServerDoesNotHoldAnswers401)
{
    // Only the unheld id 999 answers 401, with or without a session; another user's client, a held
    // client signed out and an expired session's client answer 404, letters in the path 400, and
    // DELETE 403.
    struct {
        char const* what;
        std::string method;
        std::string target;
        std::string token;
        int status;
    } const cases[] = {
        { "the session's own client", "GET", ClientItem(annaClient), annaToken, 200 },
        { "another user's client", "GET", ClientItem(benClient), annaToken, 404 },
        { "a client the server does not hold", "GET", ClientItem(999), annaToken, 401 },
        { "... also signed out", "GET", ClientItem(999), "", 401 },
        { "a held client signed out", "GET", ClientItem(annaClient), "", 404 },
        { "an expired session's client", "GET", ClientItem(annaClient), expiredToken, 404 },
        { "a path of letters", "GET", "/clients/abc", annaToken, 400 },
        { "DELETE of the own client", "DELETE", ClientItem(annaClient), annaToken, 403 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Send(c.method, c.target, "", c.token).status, c.status);
    }
    // Even with all=true the list holds only anna's clients.
    ServerReply all = Send("GET", "/clients/?all=true", "", annaToken);
    EXPECT_EQ(all.status, 200);
    EXPECT_NE(all.body.find("anna computer"), std::string::npos);
    EXPECT_EQ(all.body.find("ben computer"), std::string::npos);
}

// A rebuilt or restored database may hold a computer's id as another computer's: the check names the computer by the
// identity it registered with, and any other is answered as a computer the server does not hold. A row registered
// without one (ben's) takes the identity its computer names while signed in there, and no other; no reply shows one.
TEST_F(ResourceHandlersTest, TheClientCheckHoldsOnlyTheComputerOfTheRowsIdentity)
{
    // The identity is 20 characters; the last case shows that 21 are refused.
    ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
        ("UPDATE Clients SET identity = 'ANNASCOMPUTERIDENTIT' WHERE id = " + std::to_string(annaClient)).c_str()));
    struct {
        char const* what;
        long long client;
        std::string token;
        char const* identity; // null: no header
        int status;
    } const cases[] = {
        { "its own session and identity", annaClient, annaToken, "ANNASCOMPUTERIDENTIT", 200 },
        { "its own session, no identity", annaClient, annaToken, nullptr, 401 },
        { "its own session, another identity", annaClient, annaToken, "ANOTHERCOMPUTERSIDEN", 401 },
        { "signed out, its identity", annaClient, "", "ANNASCOMPUTERIDENTIT", 404 },
        { "signed out, another identity", annaClient, "", "ANOTHERCOMPUTERSIDEN", 401 },
        { "a row without one, signed out", benClient, "", nullptr, 404 },
        { "a row without one, signed out, named with one", benClient, "", "BENSCOMPUTERIDENTITY", 401 },
        { "a row without one, another account names one", benClient, annaToken, "BENSCOMPUTERIDENTITY", 401 },
        { "a row without one, too long a one", benClient, benToken, "BENSCOMPUTERIDENTITYX", 401 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ServerHeaders headers;
        // A null identity sends no header at all rather than an empty one.
        if (c.identity)
            headers.push_back({ "identity", c.identity });
        ServerReply reply = Send("GET", ClientItem(c.client), "", c.token, headers);
        EXPECT_EQ(reply.status, c.status);
        // "IDENTIT" appears in the identities of anna and ben, so its absence shows no reply body
        // repeats them.
        EXPECT_EQ(reply.body.find("IDENTIT"), std::string::npos) << reply.body;
    }
    std::string const bens = "SELECT identity FROM Clients WHERE id = " + std::to_string(benClient);
    // ben's row starts with an empty identity.
    EXPECT_EQ(Scalar(bens), "");
    // ben's signed-in session naming an identity stores it in the row; a different one afterwards
    // answers 401 and the first stays.
    EXPECT_EQ(Send("GET", ClientItem(benClient), "", benToken, { { "identity", "BENSCOMPUTERIDENTITY" } }).status, 200);
    EXPECT_EQ(Scalar(bens), "BENSCOMPUTERIDENTITY");
    EXPECT_EQ(Send("GET", ClientItem(benClient), "", benToken, { { "identity", "ANNASCOMPUTERIDENTIT" } }).status, 401);
    EXPECT_EQ(Scalar(bens), "BENSCOMPUTERIDENTITY") << "the row keeps the identity it took";

    // Registered with an identity, a computer keeps it whatever a later write of its row says.
    ServerReply registered
        = Send("POST", "/clients/", "{\"name\":\"Linux Computer\",\"identity\":\"NEWCOMPUTERSIDENTITY\"}");
    // The reply to a registration leaves the identity out, yet the row holds the one sent.
    ASSERT_EQ(registered.status, 200) << registered.body;
    EXPECT_EQ(registered.body.find("identity"), std::string::npos) << registered.body;
    EXPECT_EQ(
        Scalar("SELECT identity FROM Clients WHERE id = " + std::to_string(Parse(registered.body)["id"].GetInteger())),
        "NEWCOMPUTERSIDENTITY");
    // A PUT naming identity "X" succeeds, but the stored identity is unchanged.
    EXPECT_EQ(
        Send("PUT", ClientItem(annaClient),
            "{\"id\":" + std::to_string(annaClient) + ",\"name\":\"anna computer\",\"identity\":\"X\"}", annaToken)
            .status,
        200);
    EXPECT_EQ(Scalar("SELECT identity FROM Clients WHERE id = " + std::to_string(annaClient)), "ANNASCOMPUTERIDENTIT");
}

TEST_F(ResourceHandlersTest, OnlyASessionOfTheComputersAccountWritesItsRow)
{
    std::string const body
        = "{\"id\":" + std::to_string(annaClient) + ",\"name\":\"renamed\",\"buildVersion\":4,\"databaseVersion\":5}";
    std::string const row = "SELECT name || ',' || buildVersion || ',' || databaseVersion FROM Clients WHERE id = "
        + std::to_string(annaClient);
    // The snapshot shows that none of the refused writes below changes the row.
    std::string const before = Scalar(row);
    // An unsigned or expired request answers 401, while ben's valid session answers 404 for anna's
    // computer.
    struct {
        char const* who;
        char const* token;
        int status;
    } const refused[] = {
        { "nobody", "", 401 },
        { "an expired session of anna's", expiredToken, 401 },
        { "ben, as for a computer the server does not hold", benToken, 404 },
    };
    for (auto const& c : refused) {
        SCOPED_TRACE(c.who);
        ServerReply reply = Send("PUT", ClientItem(annaClient), body, c.token);
        EXPECT_EQ(reply.status, c.status);
        // Mentions("anna") stays false, so a refusal does not name the computer's account.
        EXPECT_FALSE(reply.Mentions("anna")) << reply.body;
        EXPECT_EQ(Scalar(row), before);
    }
    ServerReply own = Send("PUT", ClientItem(annaClient), body, annaToken);
    EXPECT_EQ(own.status, 200) << own.body;
    EXPECT_EQ(Scalar(row), "renamed,4,5");

    // A PUT to an absent id answers 404 and creates no row, so PUT never inserts.
    EXPECT_EQ(Send("PUT", ClientItem(999), "{\"id\":999,\"name\":\"x\"}", annaToken).status, 404);
    EXPECT_EQ(Scalar("SELECT count(*) FROM Clients WHERE id = 999"), "0");
    // A body whose id differs from the path's answers 400.
    EXPECT_EQ(Send("PUT", ClientItem(annaClient), "{\"id\":999,\"name\":\"x\"}", annaToken).status, 400);

    // A new computer registers without a session, under the id the server gives it.
    ServerReply registered = Send("POST", "/clients/", "{\"id\":null,\"name\":\"Linux Computer\",\"buildVersion\":3}");
    ASSERT_EQ(registered.status, 200) << registered.body;
    std::string const id = Scalar("SELECT id FROM Clients WHERE name = 'Linux Computer'");
    ClsJson const client = Parse(registered.body);
    EXPECT_EQ(std::to_string(client["id"].GetInteger()), id);
    EXPECT_STREQ(client["name"].GetString(), "Linux Computer");
}

// The requests whose mail is held back are answered as the mailed one is, each under an id of its own, but store
// no token: a stream of them would fill the table with live ones.
TEST_F(ResourceHandlersTest, AnAddressGetsOneResetMailInFiveMinutesWithTheSameReplies)
{
    // The fake clock drives the time the server reads, so the five-minute window is crossed by
    // Advance instead of waiting.
    FakeClock clock;
    std::vector<std::string> mails;
    std::string mailed;
    // The sink records each recipient and the last mail's text instead of sending, and returning
    // true reports the send as done.
    ClsEmailer::SetSinkForTesting([&](ClsString const&, ClsString const& to, ClsString const& text) {
        mails.push_back(std::string(to));
        mailed = text;
        return true;
    });
    auto const annas = [&] { return Scalar("SELECT count(*) FROM Resets WHERE email = 'anna@example.org'"); };
    std::string const request = "{\"email\":\"anna@example.org\"}";
    std::set<long long> ids;
    for (int i = 0; i < 3; i++) {
        ServerReply reply = Send("POST", "/resets/", request);
        EXPECT_EQ(reply.status, 200) << reply.body;
        // Every reply looks the same, done false with the address and a timeout, and none carries
        // the token value.
        for (char const* member : { "\"done\":false", "\"email\":\"anna@example.org\"", "\"timeout\":" })
            EXPECT_NE(reply.body.find(member), std::string::npos) << reply.body;
        EXPECT_EQ(reply.body.find("\"value\""), std::string::npos) << reply.body;
        ids.insert(Parse(reply.body)["id"].GetInteger());
        clock.Advance(60000);
    }
    // Three distinct nonzero ids come back although only the first request was mailed and stored.
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_EQ(mails, std::vector<std::string> { "anna@example.org" });
    // Two rows: the seeded one and the mailed one; the held-back requests stored none.
    EXPECT_EQ(annas(), "2") << "the seeded request and the mailed one";
    // The newest of anna's rows is the mailed request, and the mail's text must carry its token as
    // value=.
    std::string const token = Scalar("SELECT value FROM Resets WHERE email = 'anna@example.org' ORDER BY id DESC");
    EXPECT_NE(mailed.find("value=" + token), std::string::npos) << mailed;
    // ben's address is mailed at once although anna's is waiting.
    EXPECT_EQ(Send("POST", "/resets/", "{\"email\":\"ben@example.org\"}").status, 200);
    EXPECT_EQ(mails.size(), 2u) << "another address has its own";
    // The loop left the clock at 3 * 60000 = 180000; two more steps reach 300000, five minutes
    // after the first mail, so this request is mailed and stored.
    clock.Advance(2 * 60000);
    EXPECT_EQ(Send("POST", "/resets/", request).status, 200);
    EXPECT_EQ(mails.size(), 3u);
    EXPECT_EQ(annas(), "3");
}

// Wrong tokens are the sender's guesses: they make its address wait, not the account, whose owner completes with
// the mailed token from anywhere else meanwhile.
TEST_F(ResourceHandlersTest, GuessedResetTokensMakeTheAddressWait)
{
    FakeClock clock;
    // Each completion is sent without a session or extra headers, from the given peer address.
    auto const complete = [&](char const* token, char const* peer) {
        return Send("POST", "/resets/",
            std::string("{\"email\":\"anna@example.org\",\"value\":\"") + token + "\",\"password\":\"renewed\"}", "",
            {}, peer);
    };
    for (int i = 0; i < 21; i++) {
        ServerReply guessed = complete("WRONGWRONGWRONGWRONG", "192.0.2.66");
        EXPECT_EQ(guessed.status, 400);
        EXPECT_EQ(guessed.reason, "Incorrect details");
    }
    std::string const before = Rows();
    // From the same address even the correct token now answers 429 with Retry-After 2 and changes
    // no row.
    ServerReply waiting = complete("RESETANNA", "192.0.2.66");
    EXPECT_EQ(waiting.status, 429);
    EXPECT_EQ(waiting.Header("Retry-After"), "2");
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(complete("RESETANNA", "192.0.2.7").status, 200);
    ClsString error;
    EXPECT_EQ(ClsUser::GetUserIdWithUsernamePassword("anna", "renewed", error), anna) << error;
}

} // namespace
