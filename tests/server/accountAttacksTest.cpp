// What an anonymous client can do to another's account, against the program's server as a process with curl as
// every client: fail for the account to keep it from signing in, guess its reset tokens, flood the throttle with
// other names, and ask for its password reset again and again.
#include "core/storage/database.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/serverProcess.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

class AccountAttacksTest : public testing::Test {
protected:
    // The server's clock stands still: no hold ends and no count of failures or mails passes its time while the
    // test runs, however busy the machine.
    AccountAttacksTest() { server.DriveClock(); }

    // Makes bea's account, as the program's sign-up does.
    void SignUp()
    {
        server.Curl("/users/",
            "-d '{\"username\":\"bea\",\"email\":\"bea@example.org\",\"password\":\"password\",\"name\":\"Bea\"}'");
    }
    // The status of a sign-in to bea's account (or the one named) from the address, as the sign-in form sends it,
    // with the computer's identity when one is given; a new computer registers with Identity(its name).
    std::string SignIn(std::string const& from, std::string const& password, std::string const& client,
        std::string const& username = "bea", std::string const& identity = std::string())
    {
        return server.Curl("/sessions/",
            "--interface " + from + " -X POST -o /dev/null -w '%{http_code}' -H 'username: " + username + "' -H "
                + "'password: " + password + "' -H 'client: " + client + "'"
                + IdentityHeader(ServerProcess::SignInIdentity(client, identity)));
    }
    static std::string IdentityHeader(std::string const& identity)
    {
        return identity.empty() ? std::string() : " -H 'identity: " + identity + "'";
    }
    // The status of a reset sent from the address: a request with the address alone, a completion with a token.
    std::string Reset(std::string const& from, std::string const& token = std::string())
    {
        std::string const completion = token.empty() ? "" : ",\"value\":\"" + token + "\",\"password\":\"renewed\"";
        return server.Curl("/resets/",
            "--interface " + from + " -o /dev/null -w '%{http_code}' -d '{\"email\":\"bea@example.org\"" + completion
                + "}'");
    }

    // The whole answer to a sign-in to bea's account from the address: the body, the status and "Retry-After".
    std::string Answer(std::string const& from, std::string const& password, std::string const& client,
        std::string const& identity = std::string())
    {
        return server.Curl("/sessions/",
            "--interface " + from + " -X POST -w ' %{http_code} %header{retry-after}' -H 'username: bea' -H "
                + "'password: " + password + "' -H 'client: " + client + "'"
                + IdentityHeader(ServerProcess::SignInIdentity(client, identity)));
    }

    std::string const beas = ServerProcess::Identity("bea computer");
    TempFolder certificateFolder;
    TestCertificates certificates { certificateFolder.Path() };
    ServerProcess server { PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile };
};

// Wrong passwords for bea from another address until her account is held: a new computer of hers is held with it,
// the one she has signed in on before is not.
TEST_F(AccountAttacksTest, FailuresForAnAccountKeepNotItsOwnComputerFromSigningIn)
{
    ASSERT_TRUE(server.Start());
    SignUp();
    std::string const known = std::to_string(server.Register("bea computer"));
    ASSERT_EQ(SignIn("127.0.0.1", "password", known, "bea", beas), "200");

    std::string attack;
    for (int i = 0; i < 10 && attack.find("429") == std::string::npos; i++)
        attack += SignIn("127.0.0.2", "guess", "") + " ";
    EXPECT_EQ(attack, "400 400 400 400 400 400 429 ");
    EXPECT_EQ(SignIn("127.0.0.1", "password", "bea laptop"), "429");
    EXPECT_EQ(SignIn("127.0.0.1", "password", known, "bea", beas), "200");
    EXPECT_EQ(server.Stop(), 0);
}

// Requests for one address while its reset mail is held back are answered as the first is, but store no token.
TEST_F(AccountAttacksTest, ResetRequestsWhileTheMailIsHeldBackStoreNoToken)
{
    ASSERT_TRUE(server.Start());
    SignUp();
    std::string const statuses = RunCommand("for i in $(seq 40); do curl -s --noproxy '*' --max-time "
        + std::to_string(std::chrono::seconds(kPatience).count()) + " --cacert " + certificates.caFile
        + " -o /dev/null -w '%{http_code} ' -d '{\"email\":\"bea@example.org\"}' https://" + server.Host()
        + "/resets/; done");
    std::string expected;
    for (int i = 0; i < 40; i++)
        expected += "200 ";
    EXPECT_EQ(statuses, expected);
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Resets"), "1\n");
    EXPECT_EQ(server.Stop(), 0);
}

// Guesses for bea from a new address each, naming her computer or any other: her account's count holds them all,
// answered alike whichever computer they name, so the answers list none of hers. Her computer, trying from where it
// last signed in, gets in on a small count of its own meanwhile, which tries naming it from elsewhere cannot spend.
TEST_F(AccountAttacksTest, GuessesFromManyAddressesAreHeldAlikeWhateverComputerTheyName)
{
    ASSERT_TRUE(server.Start());
    SignUp();
    std::string const known = std::to_string(server.Register("bea computer"));
    ASSERT_EQ(SignIn("127.0.0.1", "password", known, "bea", beas), "200");
    ASSERT_EQ(server.SignedIn("cal").size(), 20u);
    std::string const cals = server.Sql("SELECT id FROM Clients WHERE name = 'cal computer'");
    std::string const another = cals.substr(0, cals.find('\n'));

    std::string const refused = "Incorrect password 400 ";
    std::string const held = "Too many failed attempts; please try again in 2 seconds 429 2";
    int address = 10;
    auto const guess = [&](std::vector<std::string> const& clients, int count) {
        std::vector<std::string> answers;
        for (int i = 0; i < count; i++)
            answers.push_back(
                Answer("127.0.0." + std::to_string(address++), "guess", clients[size_t(i) % clients.size()]));
        return answers;
    };
    std::vector<std::string> expected(30, held);
    std::fill_n(expected.begin(), 6, refused);
    EXPECT_EQ(guess({ another, "", "999", "laptop" }, 30), expected);
    EXPECT_EQ(SignIn("127.0.0.1", "password", known, "bea", beas), "200");

    EXPECT_EQ(guess({ known, another, "", "999", "laptop" }, 30), std::vector<std::string>(30, held));
    EXPECT_EQ(Answer("127.0.0." + std::to_string(address++), "password", known, beas), held);
    EXPECT_EQ(Answer("127.0.0.1", "password", known, beas).substr(0, 2), "{\"") << "her computer keeps its tries";
    EXPECT_EQ(server.Stop(), 0);
}

// Wrong reset tokens for bea's address and failed sign-ins for her account, from anywhere, keep her from neither
// asking for a reset nor completing it; a completed reset lets her next sign-in from there through, though the
// guessers hold her account again meanwhile.
TEST_F(AccountAttacksTest, NoOnesFailuresKeepTheOwnerFromAResetAndTheSignInAfterIt)
{
    ASSERT_TRUE(server.Start());
    SignUp();
    std::string attack;
    for (int i = 0; i < 7; i++)
        attack += SignIn("127.0.0.2", "guess", "") + " ";
    EXPECT_EQ(attack, "400 400 400 400 400 400 429 ");
    std::string tokens;
    for (int i = 0; i < 22; i++)
        tokens += Reset("127.0.0.3", "WRONGWRONGWRONGWRONG") + " ";
    EXPECT_EQ(tokens.substr(tokens.size() - 8), "400 429 ") << "the guesser's address waits";

    EXPECT_EQ(Reset("127.0.0.3"), "200") << "asking is never refused";
    EXPECT_EQ(Reset("127.0.0.4"), "200");
    std::string const token = server.Sql("SELECT value FROM Resets");
    ASSERT_EQ(token.size(), 21u) << "one mail, one token: " << token;
    EXPECT_EQ(Reset("127.0.0.4", token.substr(0, 20)), "200");

    attack.clear();
    for (int i = 0; i < 7; i++)
        attack += SignIn("127.0.0.5", "guess", "") + " ";
    EXPECT_EQ(attack, "400 400 400 400 400 400 429 ");
    EXPECT_EQ(SignIn("127.0.0.4", "renewed", "bea laptop"), "200");
    EXPECT_EQ(server.Stop(), 0);
}

// Failures for names that are no account's are answered as an account's are, and no number of them, from any
// number of addresses, pushes an account's hold out of the throttle's bounded memory or keeps an account's failures
// from counting.
TEST_F(AccountAttacksTest, FailuresForAnyNamesFromAnyAddressesEndNoHold)
{
    ASSERT_TRUE(server.Set("sign_in_keys", "8"));
    ASSERT_TRUE(server.Start());
    SignUp();
    auto const tries = [&](std::string const& from, std::string const& name) {
        std::string statuses;
        for (int i = 0; i < 7; i++)
            statuses += SignIn(from, "guess", "", name) + " ";
        return statuses;
    };
    std::string const held = "400 400 400 400 400 400 429 ";
    for (int i = 1; i <= 8; i++)
        EXPECT_EQ(tries("127.0.1." + std::to_string(i), "made-up" + std::to_string(i)), held) << i;
    EXPECT_EQ(tries("127.0.0.2", "bea"), held) << "the names' waits leave the accounts' room";

    // A second on, every wait still running: the flood's names are fresher than any held one.
    ASSERT_TRUE(server.MoveClock(1000));
    std::string flood;
    for (int i = 1; i <= 24; i++)
        flood += SignIn("127.0.2." + std::to_string(i), "guess", "", "other" + std::to_string(i)) + " ";
    EXPECT_EQ(flood.find("429"), std::string::npos) << flood;
    EXPECT_EQ(SignIn("127.0.3.1", "password", "", "bea"), "429");
    EXPECT_EQ(SignIn("127.0.3.2", "guess", "", "made-up1"), "429");
    EXPECT_EQ(server.Stop(), 0);
}

// Computer ids are small numbers anyone can count through: an account naming bea's computer without the identity it
// registered with, or with another, gets no session on it, before her first sign-in there and after her sign-out
// alike, and a row registered before identities existed lets nobody in. No reply shows the identity; her computer,
// sending it, signs in.
TEST_F(AccountAttacksTest, NoAccountSignsInOnAComputerByNamingItsNumber)
{
    ASSERT_TRUE(server.Start());
    SignUp();
    server.SignUp("sam", "password");
    std::string const registered
        = server.Curl("/clients/", "-d '{\"name\":\"bea computer\",\"identity\":\"" + beas + "\"}'");
    std::string const id = std::to_string(ServerProcess::Parsed(registered)["id"].GetInteger());
    std::string const legacy = std::to_string(server.Register("old computer"));
    server.Sql("UPDATE Clients SET identity = '' WHERE id = " + legacy);
    auto const signIn = [&](std::string const& username, std::string const& client, std::string const& identity) {
        return server.Curl("/sessions/",
            "-X POST -w ' %{http_code}' -H 'username: " + username + "' -H 'password: password' -H 'client: " + client
                + "'" + IdentityHeader(identity));
    };
    auto const squat = [&] {
        std::string answers;
        for (auto const& [client, identity] :
            { std::pair { id, std::string() }, std::pair { id, std::string("ANOTHERCOMPUTERSIDEN") },
                std::pair { legacy, std::string() }, std::pair { legacy, beas } })
            answers += signIn("sam", client, identity) + "; ";
        return answers;
    };
    std::string const refused
        = "Client not found 400; Client not found 400; Client not found 400; Client not found 400; ";
    auto const sessions = [&] { return server.Sql("SELECT count(*) FROM Sessions WHERE idClient IS NOT NULL"); };

    EXPECT_EQ(squat(), refused) << "between the registration and the first sign-in";
    EXPECT_EQ(sessions(), "0\n");
    std::string const session = signIn("bea", id, beas);
    ASSERT_EQ(session.substr(session.size() - 3), "200") << session;
    std::string const token
        = std::string(ServerProcess::Parsed(session.substr(0, session.size() - 4))["value"].GetString());
    std::string const shown = registered + server.Curl("/clients/?all=true", "-b SESSIONID=" + token)
        + server.Curl("/clients/" + id, "-b SESSIONID=" + token + IdentityHeader(beas));
    EXPECT_NE(shown.find("bea computer"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("identity"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(beas), std::string::npos) << shown;
    EXPECT_EQ(server.Curl("/sessions/", "-X DELETE -o /dev/null -w '%{http_code}' -b SESSIONID=" + token), "200");

    EXPECT_EQ(squat(), refused) << "once signed out";
    EXPECT_EQ(sessions(), "0\n");
    std::string const again = signIn("bea", id, beas);
    EXPECT_EQ(again.substr(again.size() - 3), "200") << again;
    EXPECT_EQ(server.Stop(), 0);
}

// A computer's row is written by a session of its own account alone: without a session or with another account's,
// bea's computer keeps its versions.
TEST_F(AccountAttacksTest, OnlyTheComputersOwnAccountWritesItsVersions)
{
    ASSERT_TRUE(server.Start());
    SignUp();
    std::string const id = std::to_string(server.Register("bea computer"));
    std::string const session = server.Curl("/sessions/",
        "-X POST -H 'username: bea' -H 'password: password' -H 'client: " + id + "'" + IdentityHeader(beas));
    std::string const beas = std::string(ServerProcess::Parsed(session)["value"].GetString());
    std::string const cals = server.SignedIn("cal");
    std::string const row = "SELECT buildVersion || ',' || databaseVersion FROM Clients WHERE id = " + id;
    std::string const before = server.Sql(row);
    auto const put = [&](std::string const& cookie) {
        return server.Curl("/clients/" + id,
            "-X PUT -o /dev/null -w '%{http_code}' " + cookie + " -d '{\"id\":" + id
                + ",\"name\":\"bea computer\",\"buildVersion\":9,\"databaseVersion\":9}'");
    };
    EXPECT_EQ(put(""), "401");
    EXPECT_EQ(server.Sql(row), before);
    EXPECT_EQ(put("-b SESSIONID=" + cals), "404");
    EXPECT_EQ(server.Sql(row), before);
    EXPECT_EQ(put("-b SESSIONID=" + beas), "200");
    EXPECT_EQ(server.Sql(row), "9,9\n");
    EXPECT_EQ(server.Stop(), 0);
}

// Sam's computer, signed in on a free account, writes registrations under ids of its own range by POST and by PATCH, on
// a server whose database already holds a row that such a write stored before the server chose every number. The
// church's computers registered after it, by the program's registration and by a sign-in naming a new one, each take
// a number of their own whose ids the program can hold, and save their first services under their first ids.
TEST_F(AccountAttacksTest, NoWriteChoosesTheNumberOfTheNextComputer)
{
    ASSERT_TRUE(server.Start());
    server.Sql("INSERT INTO Clients (id, name, buildVersion, databaseVersion, identity) VALUES (4294967297, 'left', 3, "
               "8, 'LEFTBYANEARLIERWRITE')");
    std::string const sams = server.SignedIn("sam");
    unsigned long long const range = std::stoull(server.Sql("SELECT id FROM Clients WHERE name = 'sam computer'"))
        << 32;
    for (unsigned long long const id : { range + 1, range + 0xFFFFFFFFULL }) {
        std::string const squat
            = "{\"id\":" + std::to_string(id) + ",\"name\":\"squat\",\"identity\":\"SQUATTINGCOMPUTERID\"}";
        for (auto const& [method, body] : { std::pair { "POST", squat }, std::pair { "PATCH", "[" + squat + "]" } }) {
            EXPECT_EQ(server.Curl("/clients/",
                          std::string("-X ") + method + " -o /dev/null -w '%{http_code}' -b SESSIONID=" + sams + " -d '"
                              + body + "'"),
                "200")
                << method << " " << id;
        }
    }
    EXPECT_EQ(server.Sql("SELECT group_concat(id) FROM Clients WHERE id NOT BETWEEN 1 AND 2147483647"), "4294967297\n");

    SignUp();
    std::string const computer = std::to_string(server.Register("bea computer"));
    std::string const signIns[] = { server.Curl("/sessions/",
                                        "-X POST -H 'username: bea' -H 'password: password' -H 'client: " + computer
                                            + "'" + IdentityHeader(beas)),
        server.Curl("/sessions/",
            "-X POST -H 'username: bea' -H 'password: password' -H 'client: bea laptop'"
                + IdentityHeader(ServerProcess::Identity("bea laptop"))) };
    std::set<long long> numbers;
    for (std::string const& signIn : signIns) {
        ClsJson const session = ServerProcess::Parsed(signIn);
        long long const number = session["idClient"].GetInteger();
        EXPECT_TRUE(ClsDatabase::IsClientNumber(number)) << signIn;
        EXPECT_TRUE(numbers.insert(number).second) << signIn;
        // Unsigned, as the program's own ids are made: a number past the bound wraps.
        std::string const first
            = std::to_string(static_cast<long long>(static_cast<unsigned long long>(number) << 32) + 1);
        EXPECT_EQ(server.Curl("/services/",
                      "-o /dev/null -w '%{http_code}' -b SESSIONID=" + std::string(session["value"].GetString())
                          + " -d '{\"id\":" + first + ",\"idUser\":" + std::to_string(session["idUser"].GetInteger())
                          + ",\"name\":\"Funeral of J.\"}'"),
            "200")
            << signIn;
        EXPECT_EQ(server.Sql("SELECT count(*) FROM Services WHERE id = " + first), "1\n");
    }
    EXPECT_EQ(server.Stop(), 0);
}

// Bea's second computer registered while such a row stood, as the aimed write left it: as 2^33 + her first computer's
// number, whose ids wrap into that computer's range. Sam's registered as the first number past the bound, whose ids
// wrap out of every computer's range. Each is answered as a computer the server does not hold, at its check signed out
// and in, at its session check and at its sign-in: the answers on which the program registers again. Its old session
// saves nothing over "Funeral of J.", and registered again her computer takes a number of its own and saves beside it.
TEST_F(AccountAttacksTest, AComputerHoldingANumberItsIdsCannotHoldIsUnknownUntilItRegistersAgain)
{
    ASSERT_TRUE(server.Start());
    SignUp();
    std::string const sam = std::to_string(ServerProcess::Parsed(server.SignUp("sam", "password"))["id"].GetInteger());
    long long const first = server.Register("bea computer");
    ClsJson const session = ServerProcess::Parsed(server.Curl("/sessions/",
        "-X POST -H 'username: bea' -H 'password: password' -H 'client: " + std::to_string(first) + "'"
            + IdentityHeader(beas)));
    std::string const bea = std::to_string(session["idUser"].GetInteger());
    // A service of hers saved with the cookie under the first id of a computer's range, as the program numbers it:
    // a write of the collection, which changes the stored service of that id.
    auto const save = [&](std::string const& token, long long number, std::string const& name) {
        std::string const id
            = std::to_string(static_cast<long long>(static_cast<unsigned long long>(number) << 32) + 1);
        return server.Curl("/services/",
            "-X PATCH -o /dev/null -w '%{http_code}' -b SESSIONID=" + token + " -d '[{\"id\":" + id
                + ",\"idUser\":" + bea + ",\"name\":\"" + name + "\"}]'");
    };
    ASSERT_EQ(save(std::string(session["value"].GetString()), first, "Funeral of J."), "200");
    std::string const services = "SELECT group_concat(id || ' ' || name) FROM Services";
    std::string const funeral = std::to_string((first << 32) + 1) + " Funeral of J.\n";
    int sessions = 1000;

    for (auto const& [number, username, user] :
        { std::tuple { (1LL << 33) + first, "bea", bea }, std::tuple { 2147483648LL, "sam", sam } }) {
        std::string const id = std::to_string(number);
        SCOPED_TRACE(id);
        std::string const identity = ServerProcess::Identity("laptop " + id);
        std::string const token = "LAPTOPSESSION" + id.substr(0, 7);
        // The session's id is past the server's next, which it does not look up again while it runs.
        server.Sql("INSERT INTO Clients (id, name, buildVersion, databaseVersion, identity) VALUES (" + id
            + ", 'Linux Computer', 3, 8, '" + identity + "'); INSERT INTO Sessions (id, value, idUser, idClient, "
            + "timeout) SELECT " + std::to_string(sessions++) + ", '" + token + "', " + user + ", " + id
            + ", timeout FROM Sessions WHERE idClient = " + std::to_string(first));
        auto const check = [&](std::string const& cookie) {
            return server.Curl("/clients/" + id, "-o /dev/null -w '%{http_code}' " + cookie + IdentityHeader(identity));
        };
        EXPECT_EQ(check(""), "401") << "signed out";
        EXPECT_EQ(check("-b SESSIONID=" + token), "401") << "signed in";
        EXPECT_EQ(server.Curl("/sessions/", "-w ' %{http_code}' -b SESSIONID=" + token), "[] 200");
        EXPECT_EQ(server.Curl("/sessions/",
                      "-X POST -w ' %{http_code}' -H 'username: " + std::string(username)
                          + "' -H 'password: password' -H 'client: " + id + "'" + IdentityHeader(identity)),
            "Client not found 400");
        EXPECT_NE(save(token, number, "Wedding rehearsal"), "200");
        EXPECT_EQ(server.Sql(services), funeral);
    }

    // Registered again, as the program does on those answers: a number of its own, and its first save beside hers.
    long long const again = server.Register("Linux Computer");
    EXPECT_TRUE(ClsDatabase::IsClientNumber(again)) << again;
    EXPECT_NE(again, first);
    ClsJson const renewed = ServerProcess::Parsed(server.Curl("/sessions/",
        "-X POST -H 'username: bea' -H 'password: password' -H 'client: " + std::to_string(again) + "'"
            + IdentityHeader(ServerProcess::Identity("Linux Computer"))));
    ASSERT_EQ(renewed["idClient"].GetInteger(), again);
    EXPECT_EQ(save(std::string(renewed["value"].GetString()), again, "Wedding rehearsal"), "200");
    EXPECT_EQ(server.Sql(services + " WHERE id = " + std::to_string((first << 32) + 1)), funeral);
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Services"), "2\n");
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
