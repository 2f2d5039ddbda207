// What anyone can write over and over, and what it may cost: against the program's server as a process, with curl
// and hostileClients.py as the clients, an event's body beyond what an event needs, an address's events, feedback and
// reset requests without an account and an account's events, feedback and writes that may call a payment service past
// their counts within the hour, a collection's write counted by its records, the addresses the counts keep, what was
// written read back a bounded list at a time, an address's sign-ups past their count, and every write once the disk
// is down to its reserve, while the way into an account stays open; and, with the dispatcher in the test's own
// process, the mails a flood of feedback from one address makes.
#include "data/commerce/emailer.h"
#include "server/dispatcher.h"
#include "tests/server/serverFixture.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/core/serverProcess.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

class WriteLimitsTest : public testing::Test {
protected:
    // curl's status for a POST of the body to the path from the address, with the session when a token is given.
    std::string Post(std::string const& path, std::string const& body, char const* from = "127.0.0.1",
        std::string const& token = std::string()) const
    {
        return Write("POST", path, body, from, token);
    }
    // The same for another method that sends a body.
    std::string Write(char const* method, std::string const& path, std::string const& body,
        char const* from = "127.0.0.1", std::string const& token = std::string()) const
    {
        std::ofstream(server.File("body.json"), std::ios::binary) << body;
        return server.Curl(path,
            std::string("-X ") + method + " --interface " + from + " --data-binary @" + server.File("body.json")
                + (token.empty() ? std::string() : " -H 'Cookie: SESSIONID=" + token + "'")
                + " -o /dev/null -w '%{http_code}'");
    }
    static std::string SignUpBody(std::string const& name)
    {
        return "{\"username\":\"" + name + "\",\"email\":\"" + name
            + "@example.org\",\"password\":\"password\",\"name\":\"" + name + "\"}";
    }
    // hostileClients.py's output for the command and its arguments against the server.
    std::string Hostile(std::string const& command, std::string const& arguments) const
    {
        std::string const port = server.Host().substr(server.Host().find(':') + 1);
        return RunCommand(std::string(kPython) + " " + PSALM_SOURCE_DIR + "tests/server/hostileClients.py " + command
            + " " + certificates.caFile + " " + port + " " + arguments);
    }
    std::string Stored(char const* table) const { return server.Sql(std::string("SELECT count(*) FROM ") + table); }
    // The id of the account signed in with the token.
    long long UserOf(std::string const& token) const
    {
        ClsJson const users = ServerProcess::Parsed(server.Curl("/users/", "-H 'Cookie: SESSIONID=" + token + "'"));
        return users[0ul]["id"].GetInteger();
    }
    // A feedback form of the account signed in with the token (a feedback is the account's that it names), its one
    // field holding the value.
    std::string FeedbackOf(std::string const& token, std::string const& value = "Hi") const
    {
        return "{\"idUser\":" + std::to_string(UserOf(token))
            + ",\"name\":\"App Feedback\",\"items\":[{\"name\":\"Feedback\",\"value\":\"" + value + "\"}]}";
    }
    // The status and body of a list request of the account: a GET, or a PATCH that changes nothing.
    std::pair<std::string, std::string> Listed(
        char const* method, std::string const& path, std::string const& token) const
    {
        std::string const reply = server.Curl(path,
            std::string("-X ") + method + (method == std::string("PATCH") ? " -d '[]'" : "")
                + " -H 'Cookie: SESSIONID=" + token + "' -w '\n%{http_code}'");
        size_t const end = reply.rfind('\n');
        if (end == std::string::npos)
            return { reply, std::string() };
        return { reply.substr(end + 1), reply.substr(0, end) };
    }

    static constexpr char event[] = "{\"event\":\"app_started\",\"platform\":\"Linux\"}";
    static constexpr char feedback[]
        = "{\"name\":\"App Feedback\",\"items\":[{\"name\":\"Feedback\",\"value\":\"Hi\"}]}";

    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    ServerProcess server { PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile };
};

// An event is a name, a few ids and a small payload: a body beyond what one needs is refused as its head arrives,
// claimed or sent in chunks, signed in or not, and one at the limit is stored.
TEST_F(WriteLimitsTest, AUsageEventsBodyIsBoundedToWhatAnEventNeeds)
{
    ASSERT_TRUE(server.Start());
    std::string const limit = std::to_string(ClsServerDispatcher::s_nEventLimit);
    std::string const beyond = std::to_string(ClsServerDispatcher::s_nEventLimit + 1);
    EXPECT_EQ(Hostile("claim", "/appEvents/ " + beyond), "HTTP/1.1 413 Payload Too Large\n");
    EXPECT_EQ(Hostile("chunks", "/appEvents/ 65536"), "HTTP/1.1 413 Payload Too Large\n");
    std::string const token = server.SignedIn("anna");
    std::string const padded = "{\"event\":\"app_started\",\"payload\":\"";
    std::string const large = padded + std::string(ClsServerDispatcher::s_nEventLimit, 'x') + "\"}";
    EXPECT_EQ(Post("/appEvents/", large, "127.0.0.1", token), "413");
    std::string const full = padded + std::string(ClsServerDispatcher::s_nEventLimit - padded.size() - 2, 'x') + "\"}";
    ASSERT_EQ(full.size(), ClsServerDispatcher::s_nEventLimit);
    EXPECT_EQ(Post("/appEvents/", full), "200") << "at the limit an event is read";
    EXPECT_EQ(Stored("AppEvents"), "1\n");
    EXPECT_EQ(server.Stop(), 0);
}

// An address's events without an account are counted within the hour, as its uploads are: past the count it is
// answered 429, while another address and a signed-in client are not, and the next hour it is taken again.
TEST_F(WriteLimitsTest, AnAddressesAnonymousEventsAreCountedWithinTheHour)
{
    ASSERT_TRUE(server.Set("app_events_hourly_count", "3"));
    server.DriveClock();
    ASSERT_TRUE(server.Start());
    std::string const token = server.SignedIn("anna");
    struct {
        char const* from;
        bool signedIn;
    } const sends[] = {
        { "127.0.0.2", false },
        { "127.0.0.2", false },
        { "127.0.0.2", false },
        { "127.0.0.2", false },
        { "127.0.0.3", false },
        { "127.0.0.2", true },
    };
    std::string statuses;
    for (auto const& send : sends)
        statuses += Post("/appEvents/", event, send.from, send.signedIn ? token : std::string()) + " ";
    EXPECT_EQ(statuses, "200 200 200 429 200 200 ");
    ASSERT_TRUE(server.MoveClock(3600 * 1000));
    EXPECT_EQ(Post("/appEvents/", event, "127.0.0.2"), "200");
    EXPECT_EQ(Stored("AppEvents"), "6\n");
    EXPECT_EQ(server.Stop(), 0);
}

// An account's usage events and feedback are counted within the hour, from all its computers and addresses
// together: past its count it is answered 429 and nothing is stored, while another account, and the same address
// without an account, are not; the next hour it is taken again.
TEST_F(WriteLimitsTest, AnAccountsEventsAndFeedbackAreCountedWithinTheHour)
{
    ASSERT_TRUE(server.Set("app_events_account_hourly_count", "3"));
    ASSERT_TRUE(server.Set("feedback_account_hourly_count", "2"));
    server.DriveClock();
    ASSERT_TRUE(server.Start());
    std::string const anna = server.SignedIn("anna");
    std::string const ben = server.SignedIn("ben");
    std::string events;
    for (char const* from : { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5" })
        events += Post("/appEvents/", event, from, anna) + " ";
    EXPECT_EQ(events, "200 200 200 429 ");
    EXPECT_EQ(Post("/appEvents/", event, "127.0.0.5", ben), "200");
    EXPECT_EQ(Post("/appEvents/", event, "127.0.0.5"), "200");
    std::string feedbacks;
    for (char const* from : { "127.0.0.2", "127.0.0.3", "127.0.0.4" })
        feedbacks += Post("/feedbacks/", feedback, from, anna) + " ";
    EXPECT_EQ(feedbacks, "200 200 429 ");
    EXPECT_EQ(Post("/feedbacks/", feedback, "127.0.0.4", ben), "200");
    EXPECT_EQ(Stored("AppEvents"), "5\n");
    EXPECT_EQ(Stored("Feedbacks"), "3\n");

    ASSERT_TRUE(server.MoveClock(3600 * 1000));
    EXPECT_EQ(
        Post("/appEvents/", event, "127.0.0.2", anna) + Post("/feedbacks/", feedback, "127.0.0.2", anna), "200200");
    EXPECT_EQ(server.Stop(), 0);
}

// Without an account, an address's feedback forms and its password reset requests, whatever mailbox they name, are
// counted within the hour: past the count it is answered 429, while another address is not, and the next hour it is
// taken again. A signed-in account's feedback counts against the account, not the address.
TEST_F(WriteLimitsTest, AnAddressesAnonymousFeedbackAndResetRequestsAreCountedWithinTheHour)
{
    ASSERT_TRUE(server.Set("feedback_hourly_count", "2"));
    ASSERT_TRUE(server.Set("resets_hourly_count", "2"));
    server.DriveClock();
    ASSERT_TRUE(server.Start());
    std::string const anna = server.SignedIn("anna");
    struct {
        char const* path;
        std::string body;
    } const writes[] = {
        { "/feedbacks/", feedback },
        { "/resets/", "{\"email\":\"anna@example.org\"}" },
        { "/resets/", "{\"email\":\"nobody@example.org\"}" },
    };
    std::string statuses;
    for (auto const& write : writes) {
        for (char const* from : { "127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3" })
            statuses += Post(write.path, write.body, from) + " ";
        statuses += "| ";
    }
    EXPECT_EQ(statuses, "200 200 429 200 | 200 200 429 200 | 429 429 429 400 | ");
    EXPECT_EQ(Post("/feedbacks/", feedback, "127.0.0.2", anna), "200");
    EXPECT_EQ(Stored("Feedbacks"), "4\n");
    EXPECT_EQ(Stored("Resets"), "1\n") << "one mail to the mailbox in its five minutes";

    ASSERT_TRUE(server.MoveClock(3600 * 1000));
    EXPECT_EQ(Post("/feedbacks/", feedback, "127.0.0.2") + Post("/resets/", writes[1].body, "127.0.0.2"), "200200");
    EXPECT_EQ(server.Stop(), 0);
}

// An account's writes that may call a payment service, the changes of the account and of its subscriptions and its
// orders, are counted within the hour together: past the count it is answered 429 and nothing is written, while
// another account is not; the next hour it is taken again.
TEST_F(WriteLimitsTest, AnAccountsWritesThatMayCallAPaymentServiceAreCountedWithinTheHour)
{
    ASSERT_TRUE(server.Set("payment_writes_account_hourly_count", "3"));
    server.DriveClock();
    ASSERT_TRUE(server.Start());
    std::string const anna = server.SignedIn("anna");
    std::string const ben = server.SignedIn("ben");
    std::string const annasAccount = "{\"username\":\"anna\",\"email\":\"anna@example.org\",\"name\":\"Anna\"}";
    // Neither has a billing address, so no order reaches a checkout; each is counted all the same.
    std::string const order = "{\"idCurrency\":1,\"items\":[{\"idPlan\":1}]}";
    struct {
        char const* method;
        char const* path;
        std::string body;
        char const* status;
    } const writes[] = {
        { "PUT", "/users/1", annasAccount, "200" },
        { "POST", "/orders/", order, "400" },
        { "PATCH", "/orders/", "[" + order + "]", "401" },
        { "PATCH", "/users/", "[" + annasAccount + "]", "429" },
        { "PUT", "/subscriptions/1", "{}", "429" },
        { "POST", "/orders/", order, "429" },
    };
    for (auto const& write : writes)
        EXPECT_EQ(Write(write.method, write.path, write.body, "127.0.0.2", anna), write.status)
            << write.method << " " << write.path;
    EXPECT_EQ(Write("PUT", "/users/2", "{\"username\":\"ben\",\"email\":\"ben@example.org\",\"name\":\"Ben\"}",
                  "127.0.0.2", ben),
        "200");
    EXPECT_EQ(Stored("Orders"), "0\n");

    ASSERT_TRUE(server.MoveClock(3600 * 1000));
    EXPECT_EQ(Write("PUT", "/users/1", annasAccount, "127.0.0.2", anna), "200");
    EXPECT_EQ(server.Stop(), 0);
}

// A collection's PUT or PATCH writes each of its records, and each counts as a POST of it would: an account's usage
// events past its count are refused whole, and a sign-up sent as a PATCH is one of the address's sign-ups. A
// password reset is asked for or completed only by POST, which is counted and throttled.
TEST_F(WriteLimitsTest, ACollectionsWriteCountsEachOfItsRecords)
{
    ASSERT_TRUE(server.Set("app_events_account_hourly_count", "3"));
    ASSERT_TRUE(server.Set("sign_ups_hourly_count", "1"));
    ASSERT_TRUE(server.Start());
    std::string const anna = server.SignedIn("anna");
    std::string const events = std::string("[") + event + "," + event + "]";
    EXPECT_EQ(Write("PATCH", "/appEvents/", events, "127.0.0.2", anna), "200");
    EXPECT_EQ(Write("PUT", "/appEvents/", events, "127.0.0.2", anna), "429");
    EXPECT_EQ(Stored("AppEvents"), "2\n");
    EXPECT_EQ(Post("/appEvents/", event, "127.0.0.2", anna), "200");
    EXPECT_EQ(Post("/appEvents/", event, "127.0.0.2", anna), "429");

    EXPECT_EQ(Write("PATCH", "/users/", "[" + SignUpBody("bob") + "]", "127.0.0.1"), "429")
        << "anna's sign-up was the address's one";
    EXPECT_EQ(Stored("Users"), "1\n");
    EXPECT_EQ(Write("PATCH", "/users/", "[" + SignUpBody("bob") + "]", "127.0.0.2"), "200");
    EXPECT_EQ(Stored("Users"), "2\n");

    for (char const* method : { "PUT", "PATCH" })
        EXPECT_EQ(Write(method, "/resets/", "[{\"email\":\"anna@example.org\"}]", "127.0.0.2"), "405") << method;
    EXPECT_EQ(Stored("Resets"), "0\n");
    EXPECT_EQ(server.Stop(), 0);
}

// The counts keep an hour for at most so many addresses: those that find no room share one, so that a stream of new
// addresses neither grows the server's memory without end nor finds an hour of its own each; the addresses kept keep
// their own. Once their hour has passed there is room again.
TEST_F(WriteLimitsTest, AddressesBeyondThoseKeptShareOneHour)
{
    ASSERT_TRUE(server.Set("hourly_count_keys", "2"));
    ASSERT_TRUE(server.Set("app_events_hourly_count", "2"));
    server.DriveClock();
    ASSERT_TRUE(server.Start());
    std::string statuses;
    for (char const* from :
        { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.4", "127.0.0.2" })
        statuses += Post("/appEvents/", event, from) + " ";
    EXPECT_EQ(statuses, "200 200 200 200 429 429 200 ");
    ASSERT_TRUE(server.MoveClock(3600 * 1000));
    EXPECT_EQ(Post("/appEvents/", event, "127.0.0.6") + Post("/appEvents/", event, "127.0.0.6"), "200200");
    EXPECT_EQ(server.Stop(), 0);
}

// What an account wrote over and over is read back a bounded list at a time: a GET of a collection that matches more
// records than a list holds, or a PATCH of one whose stored rows do, is refused saying so, whatever the resource, and
// a narrower filter is answered; a list at the bound is answered whole, each record with its items.
TEST_F(WriteLimitsTest, AListHoldsAtMostTheBoundsRecords)
{
    ASSERT_TRUE(server.Set("list_rows", "3"));
    ASSERT_TRUE(server.Start());
    std::string const anna = server.SignedIn("anna");
    std::string const ben = server.SignedIn("ben");
    std::string const played = "{\"event\":\"song_played\",\"platform\":\"Linux\"}";
    for (std::string const& body : { std::string(event), std::string(event), std::string(event), played })
        ASSERT_EQ(Post("/appEvents/", body, "127.0.0.1", anna), "200");
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(Post("/appEvents/", event, "127.0.0.1", ben), "200");
        ASSERT_EQ(Post("/feedbacks/", FeedbackOf(anna), "127.0.0.1", anna), "200");
    }
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(Post("/feedbacks/", FeedbackOf(ben), "127.0.0.1", ben), "200");

    std::string const refusal = "More than 3 records match: narrow the request with its filter";
    struct {
        char const* method;
        char const* path;
        std::string const& token;
        unsigned long listed; // the records answered; 0: refused
    } const cases[] = {
        { "GET", "/appEvents/", anna, 0 },
        { "GET", "/appEvents/?event=app_started", anna, 3 },
        { "GET", "/appEvents/", ben, 3 },
        { "GET", "/feedbacks/", anna, 3 },
        { "GET", "/feedbacks/", ben, 0 },
        { "PATCH", "/feedbacks/", anna, 3 },
        { "PATCH", "/feedbacks/", ben, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + (&c.token == &anna ? " as anna" : " as ben"));
        auto const [status, body] = Listed(c.method, c.path, c.token);
        if (c.listed == 0) {
            EXPECT_EQ(status, "400");
            EXPECT_EQ(body, refusal);
            continue;
        }
        EXPECT_EQ(status, "200");
        ClsJson const listed = ServerProcess::Parsed(body);
        ASSERT_EQ(listed.GetCount(), c.listed) << body;
        bool const feedbacks = std::string(c.path) == "/feedbacks/";
        for (unsigned long i = 0; feedbacks && i < listed.GetCount(); i++) {
            EXPECT_EQ(listed[i]["items"].GetCount(), 1u) << body;
        }
    }
    EXPECT_EQ(server.Stop(), 0);
}

// A list is bounded in bytes too, its records' items counted with them: a GET of a collection whose records, a few
// long feedback forms, come to more bytes than a list holds, or a PATCH of one whose stored rows do, is refused saying
// so, and a narrower filter is answered; a list within the bytes is answered whole, each form with its long field.
TEST_F(WriteLimitsTest, AListHoldsAtMostTheBoundsBytes)
{
    ASSERT_TRUE(server.Set("list_mb", "1"));
    ASSERT_TRUE(server.Start());
    std::string const anna = server.SignedIn("anna");
    std::string const ben = server.SignedIn("ben");
    // The bytes are in the forms' fields: three of them are past a MiB, two within it.
    std::string const value(400000, 'x');
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(Post("/feedbacks/", FeedbackOf(anna, value), "127.0.0.1", anna), "200");
    for (int i = 0; i < 2; i++)
        ASSERT_EQ(Post("/feedbacks/", FeedbackOf(ben, value), "127.0.0.1", ben), "200");
    std::string const annasFirst
        = server.Sql("SELECT min(id) FROM Feedbacks WHERE idUser = " + std::to_string(UserOf(anna)));

    std::string const refusal = "More than 1 MiB of records match: narrow the request with its filter";
    struct {
        char const* method;
        std::string path;
        std::string const& token;
        unsigned long listed; // the records answered; 0: refused
    } const cases[] = {
        { "GET", "/feedbacks/", anna, 0 },
        { "PATCH", "/feedbacks/", anna, 0 },
        { "GET", "/feedbacks/?id=" + annasFirst.substr(0, annasFirst.find('\n')), anna, 1 },
        { "GET", "/feedbacks/", ben, 2 },
        { "PATCH", "/feedbacks/", ben, 2 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + (&c.token == &anna ? " as anna" : " as ben"));
        auto const [status, body] = Listed(c.method, c.path, c.token);
        if (c.listed == 0) {
            EXPECT_EQ(status, "400");
            EXPECT_TRUE(body == refusal) << body.substr(0, 200) << "... (" << body.size() << " bytes)";
            continue;
        }
        ASSERT_EQ(status, "200") << body.substr(0, 200);
        ClsJson const listed = ServerProcess::Parsed(body);
        ASSERT_EQ(listed.GetCount(), c.listed);
        for (unsigned long i = 0; i < listed.GetCount(); i++) {
            ASSERT_EQ(listed[i]["items"].GetCount(), 1u);
            EXPECT_EQ(listed[i]["items"][0ul]["value"].GetString().Length(), value.size());
        }
    }
    EXPECT_EQ(server.Stop(), 0);
}

// An address's sign-ups are counted within the hour: past the count it is answered 429 and no account is made, while
// another address signs up; the next hour it is taken again.
TEST_F(WriteLimitsTest, AnAddressesSignUpsAreCountedWithinTheHour)
{
    ASSERT_TRUE(server.Set("sign_ups_hourly_count", "2"));
    server.DriveClock();
    ASSERT_TRUE(server.Start());
    auto const signUp
        = [&](std::string const& name, char const* from) { return Post("/users/", SignUpBody(name), from); };
    std::string statuses;
    for (char const* name : { "ann", "bob", "cat" })
        statuses += signUp(name, "127.0.0.2") + " ";
    EXPECT_EQ(statuses, "200 200 429 ");
    EXPECT_EQ(signUp("dan", "127.0.0.3"), "200");
    EXPECT_EQ(Stored("Users"), "3\n");
    ASSERT_TRUE(server.MoveClock(3600 * 1000));
    EXPECT_EQ(signUp("cat", "127.0.0.2"), "200");
    EXPECT_EQ(server.Stop(), 0);
}

// Once the disk is down to the reserve the database keeps, every write that would grow the database or the uploads is
// answered 507, signed in or not, from whichever address, and nothing of it is stored, a sign-in that would register
// a new computer among them; what lets someone into an account still works: a sign-up, a sign-in of a computer the
// server holds or of none, a sign-out, and the completion of a password reset asked for before.
TEST_F(WriteLimitsTest, AtTheDisksReserveEveryWriteIsRefusedButTheWayIntoAnAccount)
{
    ASSERT_TRUE(server.Start());
    std::string const anna = server.SignedIn("anna");
    std::string annasComputer = server.Sql("SELECT id FROM Clients WHERE name = 'anna computer'");
    annasComputer = annasComputer.substr(0, annasComputer.find('\n'));
    std::string const bensComputer = std::to_string(server.Register("ben computer"));
    ASSERT_EQ(Post("/resets/", "{\"email\":\"anna@example.org\"}"), "200");
    std::string reset = server.Sql("SELECT value FROM Resets");
    reset = reset.substr(0, reset.find('\n'));
    ASSERT_EQ(server.Stop(), 0);
    ASSERT_TRUE(server.Set("uploads_disk_reserve_mb", "100000000"));
    ASSERT_TRUE(server.Start());

    std::string refused;
    for (int i = 2; i < 22; i++) {
        std::string const from = "127.0.0." + std::to_string(i);
        refused += Post("/appEvents/", event, from.c_str()) + Post("/feedbacks/", feedback, from.c_str()) + " ";
    }
    EXPECT_EQ(refused, [] {
        std::string all;
        for (int i = 2; i < 22; i++)
            all += "507507 ";
        return all;
    }());
    struct {
        char const* path;
        std::string body;
        bool signedIn;
    } const writes[] = {
        { "/appEvents/", event, true },
        { "/feedbacks/", feedback, true },
        { "/clients/", "{\"name\":\"another computer\"}", false },
        { "/resets/", "{\"email\":\"anna@example.org\"}", false },
        { "/emailFile/", "diagnostics", true },
    };
    for (auto const& write : writes)
        EXPECT_EQ(Post(write.path, write.body, "127.0.0.2", write.signedIn ? anna : std::string()), "507")
            << write.path;
    EXPECT_EQ(Stored("AppEvents") + Stored("Feedbacks") + Stored("Clients") + Stored("Resets"), "0\n0\n2\n1\n");

    EXPECT_EQ(Post("/users/",
                  "{\"username\":\"ben\",\"email\":\"ben@example.org\",\"password\":\"password\",\"name\":\"Ben\"}"),
        "200");
    // A computer the server holds is named with its identity.
    auto const signIn = [&](std::string const& username, std::string const& password, std::string const& client) {
        std::string const computer = username + " computer";
        return server.Curl("/sessions/",
            "-X POST -H 'username: " + username + "' -H 'password: " + password + "' -H 'client: " + client
                + "' -H 'identity: " + ServerProcess::Identity(computer) + "'");
    };
    // A computer's first sign-in registers it: a row more, as any other write's.
    std::string const held = Stored("Clients") + Stored("Sessions");
    EXPECT_EQ(signIn("ben", "password", "ben laptop"), "Insufficient Storage");
    EXPECT_EQ(Stored("Clients") + Stored("Sessions"), held);
    ClsJson const ben = ServerProcess::Parsed(signIn("ben", "password", bensComputer));
    ASSERT_EQ(std::string(ben["value"].GetString()).size(), 20u) << "the sign-in";
    EXPECT_EQ(server.Curl("/sessions/" + std::to_string(ben["id"].GetInteger()),
                  "-X DELETE -o /dev/null -w '%{http_code}' -H 'Cookie: SESSIONID="
                      + std::string(ben["value"].GetString()) + "'"),
        "200")
        << "the sign-out";
    EXPECT_EQ(Post("/resets/", "{\"email\":\"anna@example.org\",\"value\":\"" + reset + "\",\"password\":\"renewed\"}"),
        "200");
    for (std::string const& client : { annasComputer, std::string() })
        EXPECT_EQ(ServerProcess::Parsed(signIn("anna", "renewed", client))["idClient"].GetInteger(),
            std::atoll(client.c_str()))
            << "anna's sign-in from computer '" << client << "'";
    EXPECT_EQ(server.Stop(), 0);
}

class AnonymousFeedbackTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // The flood of feedback below is past what an address may send within the hour, which is not what is tested.
        ASSERT_TRUE(ClsSettings::GetSingleton()->Set("feedback_hourly_count", 1000L));
        ClsEmailer::SetSinkForTesting([this](ClsString const&, ClsString const&, ClsString const& text) {
            mails.push_back(std::string(text));
            return true;
        });
    }
    // A feedback as the feedback form sends it, of the signed-in account when a token is given.
    int Feedback(char const* peer, long long idUser = 0, std::string const& token = std::string())
    {
        return Send("POST", "/feedbacks/",
            "{\"idUser\":" + std::to_string(idUser)
                + ",\"name\":\"App Feedback\",\"items\":[{\"name\":\"Feedback\",\"value\":\"Hi there\"}]}",
            token, {}, peer)
            .status;
    }

    FakeClock clock;
    std::vector<std::string> mails;
};

// Every feedback is stored, but support hears of one address's feedback without an account once in the quiet time,
// and the address's next mail says how many more were stored meanwhile; another address, and an account's
// feedback, are heard of as they come.
TEST_F(AnonymousFeedbackTest, AnAddressesFeedbackIsMailedOnceInTheQuietTimeAndTheNextMailCountsTheRest)
{
    std::string const before = Scalar("SELECT count(*) FROM Feedbacks");
    for (int i = 0; i < 40; i++) {
        clock.Advance(300);
        ASSERT_EQ(Feedback("192.0.2.7"), 200) << i;
    }
    EXPECT_EQ(mails.size(), 1u);
    EXPECT_EQ(Feedback("198.51.100.4"), 200);
    EXPECT_EQ(Feedback("192.0.2.7", anna, annaToken), 200);
    EXPECT_EQ(mails.size(), 3u);
    EXPECT_EQ(std::stoi(Scalar("SELECT count(*) FROM Feedbacks")), std::stoi(before) + 42);

    clock.Advance(ClsSupportNotices::s_nQuietMs);
    EXPECT_EQ(Feedback("192.0.2.7"), 200);
    ASSERT_EQ(mails.size(), 4u);
    char const rule[] = "<p>Feedback forms from the same address within 10 minutes are stored without a notice.</p>";
    EXPECT_NE(mails[0].find(rule), std::string::npos) << mails[0];
    EXPECT_EQ(mails[0].find(" more "), std::string::npos) << mails[0];
    EXPECT_EQ(mails[2].find(rule), std::string::npos) << "an account's mail: " << mails[2];
    EXPECT_NE(mails[3].find("<p>39 more feedback forms from the same address were stored without a notice since the "
                            "last one.</p>"),
        std::string::npos)
        << mails[3];
}

} // namespace
