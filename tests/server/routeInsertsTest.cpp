// What every route of the server may add to its database: each resource the dispatcher serves, written by every
// method on its collection and on an item, signed out and signed in, from two addresses, with bodies of one record
// and of several. Each table grows by no more than the hourly count, or the fixed bound, that the costs table of the
// README names for it, per address or per account; a route not listed here fails the test until its bounds are.
#include "data/settings.h"
#include "tests/server/serverFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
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

class RouteInsertsTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        for (char const* count : s_counts)
            ASSERT_TRUE(ClsSettings::GetSingleton()->Set(count, std::to_string(s_count).c_str()));
    }

    // The rows of every table of the database.
    std::map<std::string, long> Counts()
    {
        std::vector<std::string> names;
        ClsRecordset tables;
        EXPECT_TRUE(tables.Prepare("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (tables.GetNextRow(true)) {
            ClsString name;
            tables.GetColumn(0, name);
            names.emplace_back(name);
        }
        std::map<std::string, long> counts;
        for (std::string const& name : names)
            counts[name] = std::stol(Scalar("SELECT count(*) FROM \"" + name + "\""));
        return counts;
    }

    // A write of so many of the route's records, each numbered anew, to the target from the address, in an array for a
    // collection's PUT or PATCH; a sign-in's headers name a new computer where the route's writes sign in.
    void Write(Route const& route, std::string const& method, std::string const& target, int records,
        std::string const& token, char const* address)
    {
        std::string body;
        ServerHeaders headers;
        for (int i = 0; i < records; i++) {
            std::string const n = std::to_string(++m_nNext);
            body += (body.empty() ? "" : ",") + Numbered(route.record, n);
            headers = { { "username", "ben" }, { "password", password }, { "client", "laptop " + n },
                { "identity", "LAPTOP" + n } };
        }
        if (method != "POST" && target.back() == '/')
            body = "[" + body + "]";
        (void)Send(method, target, body, token, route.signsIn ? headers : ServerHeaders(), address);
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
    std::vector<Route> const routes = {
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
    ClsArray<ClsString> const served = ClsServerDispatcher::Resources();
    for (ClsString const& resource : served) {
        auto const route
            = std::find_if(routes.begin(), routes.end(), [&](Route const& r) { return resource == r.resource; });
        ASSERT_NE(route, routes.end()) << "a new route, " << resource << ": what may its writes add?";
    }
    EXPECT_EQ(served.GetCount(), routes.size());

    char const* const addresses[] = { "192.0.2.10", "192.0.2.11" };
    for (Route const& route : routes) {
        for (bool const signedIn : { false, true }) {
            for (std::string const method : { "POST", "PUT", "PATCH" }) {
                for (std::string const item : { "", "1" }) {
                    std::string const target = "/" + std::string(route.resource) + "/" + item;
                    SCOPED_TRACE(method + " " + target + (signedIn ? " signed in" : " signed out"));
                    ForgetWriteCounts();
                    ClsSignInThrottle::Clear();
                    std::map<std::string, long> const before = Counts();
                    // One record at a time past the count, then several where a collection's write carries them.
                    int const several = method != "POST" && item.empty() ? 3 : 1;
                    for (char const* address : addresses) {
                        for (int records : { 1, 1, 1, several, several })
                            Write(route, method, target, records, signedIn ? benToken : "", address);
                    }
                    std::vector<Allowance> const& allowed = signedIn ? route.signedIn : route.signedOut;
                    for (auto const& [table, rows] : Counts()) {
                        long bound = 0;
                        for (Allowance const& allowance : allowed) {
                            if (table == allowance.table)
                                bound = allowance.rows * (allowance.scope == Allowance::perAddress ? 2 : 1);
                        }
                        EXPECT_LE(rows - before.at(table), bound) << table;
                    }
                }
            }
        }
    }
}

} // namespace
