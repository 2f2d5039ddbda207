// What every route of the server may add to its database: each resource the dispatcher serves, written by every
// method on its collection and on an item, signed out and signed in, from two addresses, with bodies of one record
// and of several. No table takes more rows than the hourly count, or the fixed bound, that the costs table of the
// README names for it, per address or per account; a route not listed here fails the test until its bounds are. Nor
// does any write add a row in another computer's range, whatever id it carries, or move the numbers the server hands
// out: the computers registered after it, and their ids, are theirs.
#include "core/formats/jsonParser.h"
#include "data/settings.h"
#include "tests/server/serverFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// How far a table may grow under one caller's writes within the hour: rows per address (the test writes from two),
// per account, or a fixed bound of the account's.
struct Allowance {
    char const* table;
    long rows;
    enum Scope { perAddress, perAccount, fixed } scope;
};

struct Route {
    char const* resource;
    // One record's JSON: "#" stands for a number no other record of the test has, "$ben" for ben's id.
    char const* record;
    std::vector<Allowance> signedOut;
    std::vector<Allowance> signedIn;
    // Its writes are sign-ins, each naming a new computer in its headers.
    bool signsIn = false;
};

// Every hourly count the writes below meet, each set to this.
constexpr long s_count = 2;
constexpr char const* s_counts[] = { "app_events_hourly_count", "app_events_account_hourly_count",
    "feedback_hourly_count", "feedback_account_hourly_count", "sign_ups_hourly_count", "sign_ins_hourly_count",
    "sign_ins_account_hourly_count", "clients_hourly_count", "resets_hourly_count",
    "payment_writes_account_hourly_count" };

// Every route the dispatcher serves, with what its writes may add.
std::vector<Route> const& Routes()
{
    static std::vector<Route> const s_routes = {
        { "clients", R"({"name":"computer #","identity":"IDENTITY#"})",
            { { "Clients", s_count, Allowance::perAddress } }, { { "Clients", s_count, Allowance::perAddress } } },
        { "sessions", "{}",
            { { "Clients", s_count, Allowance::perAddress }, { "Sessions", s_count, Allowance::perAccount } },
            { { "Clients", s_count, Allowance::perAddress }, { "Sessions", s_count, Allowance::perAccount } }, true },
        { "settings", R"({"news":"#"})", {}, {} },
        { "currencies", R"({"name":"Currency #","code":"C#"})", {}, {} },
        { "countries", R"({"name":"Country #","code":"K#"})", {}, {} },
        { "countryRegions", R"({"name":"Region #","code":"R#"})", {}, {} },
        { "subscribables", R"({"name":"Subscribable #"})", {}, {} },
        { "priceBands", R"({"name":"Band #"})", {}, {} },
        { "plans", R"({"idSubscribable":1,"amount":#})", {}, {} },
        // Signed in, a write changes the account's own row and makes none.
        { "users", R"({"username":"user#","email":"user#@example.org","password":"password","name":"User #"})",
            { { "Users", s_count, Allowance::perAddress } }, {} },
        { "subscriptions", R"({"idUser":$ben,"idPlan":1,"status":1})", {}, {} },
        { "orders", R"({"idUser":$ben,"idCurrency":1,"amount":1,"items":[{"idProduct":1,"idCurrency":1,"amount":1}]})",
            {}, { { "Orders", s_count, Allowance::perAccount }, { "OrderItems", s_count, Allowance::perAccount } } },
        { "services", R"({"idUser":$ben,"name":"service #","items":[{},{}]})", {},
            { { "Services", ClsService::s_nMostServices, Allowance::fixed },
                { "ServiceItems", ClsService::s_nMostItems, Allowance::fixed } } },
        { "appEvents", R"({"event":"app_started","appSessionId":"#"})",
            { { "AppEvents", s_count, Allowance::perAddress } }, { { "AppEvents", s_count, Allowance::perAccount } } },
        { "feedbacks", R"({"name":"App Feedback #","items":[{"name":"Feedback","value":"#"}]})",
            { { "Feedbacks", s_count, Allowance::perAddress }, { "FeedbackItems", s_count, Allowance::perAddress } },
            { { "Feedbacks", s_count, Allowance::perAccount }, { "FeedbackItems", s_count, Allowance::perAccount } } },
        { "tablePermissions", R"({"tableName":"Services","canInsert":true})", {}, {} },
        { "reports", R"({"name":"report #","sql":"SELECT #"})", {}, {} },
        { "resets", R"({"email":"ben@example.org"})", { { "Resets", s_count, Allowance::perAddress } },
            { { "Resets", s_count, Allowance::perAddress } } },
        // Uploads go to uploads/, bounded apart; the payment services' events are signed by their sender.
        { "emailFile", "an upload #", {}, {} },
        { "events", R"({"type":"customer.created","id":"evt_#"})", {}, {} },
    };
    return s_routes;
}

class RouteInsertsTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        for (char const* count : s_counts)
            ASSERT_TRUE(ClsSettings::GetSingleton()->Set(count, std::to_string(s_count).c_str()));
        // Every row inserted, whatever a write deletes beside it, is noted with its id by a trigger of the test's
        // connection, which the server's writes share; an insert rolled back takes its note with it.
        Sql("CREATE TEMP TABLE InsertedRows (tableName TEXT NOT NULL, id INTEGER NOT NULL)");
        for (std::string const& table : Tables()) {
            Sql("CREATE TEMP TRIGGER \"noteInserted" + table + "\" AFTER INSERT ON main.\"" + table
                + "\" BEGIN INSERT INTO InsertedRows VALUES ('" + table + "', NEW.rowid); END");
        }
    }

    // The tables of the database.
    std::vector<std::string> Tables()
    {
        std::vector<std::string> names;
        ClsRecordset tables;
        EXPECT_TRUE(tables.Prepare("SELECT name FROM main.sqlite_master WHERE type = 'table'"));
        while (tables.GetNextRow(true)) {
            ClsString name;
            tables.GetColumn(0, name);
            names.emplace_back(name);
        }
        return names;
    }
    // The rows inserted into each table since the last call.
    std::map<std::string, long> Inserted()
    {
        std::map<std::string, long> counts;
        for (std::string const& table : Tables())
            counts[table] = std::stol(Scalar("SELECT count(*) FROM InsertedRows WHERE tableName = '" + table + "'"));
        Sql("DELETE FROM InsertedRows");
        return counts;
    }
    static ClsJson Json(std::string const& text)
    {
        ClsJson json;
        ClsString error;
        EXPECT_TRUE(ClsJsonParser().Parse(text.c_str(), json, error)) << text;
        return json;
    }
    static void Sql(std::string const& sql)
    {
        EXPECT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(sql.c_str())) << sql;
    }

    // A write of so many of the route's records, each numbered anew and carrying the id when one is given, to the
    // target from the address, in an array for a collection's PUT or PATCH; a sign-in's headers name a new computer
    // where the route's writes sign in.
    void Write(Route const& route, std::string const& method, std::string const& target, int records,
        std::string const& token, char const* address, long long id = 0)
    {
        std::string body;
        ServerHeaders headers;
        for (int i = 0; i < records; i++) {
            std::string const n = std::to_string(++m_nNext);
            std::string record = Numbered(route.record, n);
            if (id != 0 && record[0] == '{')
                record.insert(1, "\"id\":" + std::to_string(id) + ",");
            body += (body.empty() ? "" : ",") + record;
            headers = { { "username", "ben" }, { "password", password }, { "client", "laptop " + n },
                { "identity", "LAPTOP" + n } };
        }
        if (method != "POST" && target.back() == '/')
            body = "[" + body + "]";
        (void)Send(method, target, body, token, route.signsIn ? headers : ServerHeaders(), address);
    }

    // One record of every route carrying each id, by every method on the collection and on an item, with the session
    // of the token (none when empty), each write within fresh counts.
    void WriteEveryRoute(std::initializer_list<long long> ids, std::string const& token)
    {
        for (Route const& route : Routes()) {
            for (long long const id : ids) {
                for (std::string const method : { "POST", "PUT", "PATCH" }) {
                    for (std::string const item : { "", "1" }) {
                        ForgetWriteCounts();
                        ClsSignInThrottle::Clear();
                        Write(
                            route, method, "/" + std::string(route.resource) + "/" + item, 1, token, "192.0.2.10", id);
                    }
                }
            }
        }
    }

    std::string Numbered(std::string record, std::string const& n) const
    {
        for (auto const& [mark, value] : { std::pair<std::string, std::string> { "#", n },
                 std::pair<std::string, std::string> { "$ben", std::to_string(ben) } }) {
            for (size_t at = record.find(mark); at != std::string::npos; at = record.find(mark, at + value.size()))
                record.replace(at, mark.size(), value);
        }
        return record;
    }

    int m_nNext = 0;
};

TEST_F(RouteInsertsTest, NoRouteAddsRowsBeyondTheBoundsOfItsCosts)
{
    std::vector<Route> const& routes = Routes();
    ClsArray<ClsString> const served = ClsServerDispatcher::Resources();
    for (ClsString const& resource : served) {
        auto const route
            = std::find_if(routes.begin(), routes.end(), [&](Route const& r) { return resource == r.resource; });
        ASSERT_NE(route, routes.end()) << "a new route, " << resource << ": what may its writes add?";
    }
    EXPECT_EQ(served.GetCount(), routes.size());

    char const* const addresses[] = { "192.0.2.10", "192.0.2.11" };
    long inserted = 0;
    for (Route const& route : routes) {
        for (bool const signedIn : { false, true }) {
            for (std::string const method : { "POST", "PUT", "PATCH" }) {
                for (std::string const item : { "", "1" }) {
                    std::string const target = "/" + std::string(route.resource) + "/" + item;
                    SCOPED_TRACE(method + " " + target + (signedIn ? " signed in" : " signed out"));
                    ForgetWriteCounts();
                    ClsSignInThrottle::Clear();
                    (void)Inserted();
                    // Where a collection's write carries several records, more than are left first, then one, more
                    // than the one left, and one at a time past the count.
                    int const several = method != "POST" && item.empty() ? s_count + 1 : 1;
                    for (char const* address : addresses) {
                        for (int records : { several, 1, several, 1, 1 })
                            Write(route, method, target, records, signedIn ? benToken : "", address);
                    }
                    std::vector<Allowance> const& allowed = signedIn ? route.signedIn : route.signedOut;
                    for (auto const& [table, rows] : Inserted()) {
                        long bound = 0;
                        for (Allowance const& allowance : allowed) {
                            if (table == allowance.table)
                                bound = allowance.rows * (allowance.scope == Allowance::perAddress ? 2 : 1);
                        }
                        EXPECT_LE(rows, bound) << table;
                        inserted += rows;
                    }
                }
            }
        }
    }
    EXPECT_GT(inserted, 0) << "no write inserted a row: the rows inserted go uncounted";
}

// Signed out and signed in as ben, every route is written by every method carrying the id of a row of anna's computer,
// of ben's, and of a computer past every number the server hands out. Whatever it carries, a row a write adds is
// numbered by the server (in its own range, that of computer 0) or, signed in, in ben's computer's range, where only
// ben's computer numbers rows: never in the range of a computer that numbers its own rows apart.
TEST_F(RouteInsertsTest, NoWriteAddsARowInAnotherComputersRange)
{
    for (bool const signedIn : { false, true }) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        (void)Inserted();
        // Ids of each pass's own, so that no row the first stored keeps the second's from being stored.
        long long const n = signedIn ? 78 : 77;
        WriteEveryRoute({ (annaClient << 32) + n, (benClient << 32) + n, (1LL << 62) + n }, signedIn ? benToken : "");
        std::string const ranges = signedIn ? "0, " + std::to_string(benClient) : "0";
        std::string const elsewhere = "SELECT ifnull(group_concat(tableName || ' ' || id, ', '), '') FROM InsertedRows";
        EXPECT_EQ(Scalar(elsewhere + " WHERE id >> 32 NOT IN (" + ranges + ")"), "");
        EXPECT_NE(Scalar("SELECT count(*) FROM InsertedRows"), "0") << "no write inserted a row";
    }
}

// Signed in, ben writes every route by every method with an id at the bottom and at the top of his computer's range
// (his account's name among them). Then a computer registers and another signs in naming itself new: each has a number
// of its own, one whose ids (number << 32) + n the program can hold, and saves its first service under its first id.
TEST_F(RouteInsertsTest, NoWriteMovesTheNumbersTheServerHandsOut)
{
    long long const bottom = benClient << 32;
    WriteEveryRoute({ bottom, bottom + 0xFFFFFFFFLL }, benToken);
    ForgetWriteCounts();
    ClsSignInThrottle::Clear();
    auto const signIn = [this](char const* username, std::string const& client, char const* identity) {
        return Send("POST", "/sessions/", "", "",
            { { "username", username }, { "password", password }, { "client", client }, { "identity", identity } });
    };
    ServerReply const registered
        = Send("POST", "/clients/", R"({"name":"registered","identity":"REGISTEREDCOMPUTERID"})");
    ASSERT_EQ(registered.status, 200) << registered.body;
    std::string const registeredNumber = std::to_string(Json(registered.body)["id"].GetInteger());
    std::set<long long> numbers = { annaClient, benClient };
    for (ServerReply const& signedIn :
        { signIn("anna", registeredNumber, "REGISTEREDCOMPUTERID"), signIn("anna", "named", "NAMEDCOMPUTERSIDENTI") }) {
        ASSERT_EQ(signedIn.status, 200) << signedIn.body;
        ClsJson const session = Json(signedIn.body);
        long long const number = session["idClient"].GetInteger();
        EXPECT_TRUE(ClsDatabase::IsClientNumber(number)) << number;
        EXPECT_TRUE(numbers.insert(number).second) << number << " is another computer's";
        // Unsigned, as the program's own ids are made: a number past the bound wraps.
        std::string const first
            = std::to_string(static_cast<long long>(static_cast<unsigned long long>(number) << 32) + 1);
        ServerReply const saved = Send("POST", "/services/",
            R"({"id":)" + first + R"(,"idUser":)" + std::to_string(session["idUser"].GetInteger())
                + R"(,"name":"first service"})",
            std::string(session["value"].GetString()));
        EXPECT_EQ(saved.status, 200) << saved.body;
        EXPECT_EQ(Scalar("SELECT name FROM Services WHERE id = " + first), "first service");
    }
}

} // namespace
