// Password resets on a server: both stages through a real database with enciphered accounts, the mails
// caught by the emailer's test sink.
#include "tests/data/accountFixture.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/statementLog.h"

#include "core/base/directories.h"
#include "core/formats/codecs.h"
#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"
#include "data/commerce/emailer.h"
#include "data/reset.h"
#include "data/settings.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Mail {
    std::string from;
    std::string to;
    std::string text;
};

// The display name holds '&', '<' and '>', so the mail body has to escape it as HTML, while the
// From header and the sink's sender carry it as it is.
constexpr char s_support[] = "Support & Help <support@example.org>";
// Every account registered here starts with this password, so a sign-in with it shows that the
// password was left unchanged.
constexpr char s_oldPassword[] = "old password";
constexpr char s_newPassword[] = "new password";

class ResetTest : public AccountFixture {
protected:
    // AccountFixture::SetUp runs first so the fixture's database exists before the key, the Resets
    // table, the settings and the accounts are put into it.
    void SetUp() override
    {
        AccountFixture::SetUp();
        // Server mode must be on: outside it a reset's Insert does nothing, and the enciphered
        // accounts only read back in it.
        ClsDataObjectBase::setServer(true);
        // The key is set before Register, so the accounts are stored enciphered with it.
        ClsDatabase::SetKey("server key");
        // Brings the Resets table from nothing to version 1, so Rows, ExpireIn and the reset
        // records have a table to work on.
        ASSERT_TRUE(ClsReset::Upgrade(0, 1));
        ASSERT_TRUE(ClsSettings::GetSingleton()->Set("email_address_support", s_support));
        // The sink records every mail handed to it, even one it then refuses, so a refused send
        // still shows up as one mail.
        ClsEmailer::SetSinkForTesting([this](ClsString const& from, ClsString const& to, ClsString const& text) {
            m_mails.push_back({ std::string(from), std::string(to), std::string(text) });
            return m_bSinkAccepts;
        });
        // The ids are kept so the set tests can sign in as each account.
        m_idAnna = Register("anna", "anna@example.org");
        m_idBen = Register("ben", "ben@example.org");
    }

    // Uses EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions that
    // return void.
    static long long Register(char const* username, char const* email)
    {
        ClsUser user;
        user.username = username;
        user.email = email;
        user.password = s_oldPassword;
        user.name = username;
        EXPECT_TRUE(user.InsertInternal()) << user.GetError();
        return user.id;
    }

    // The stored request, as the request stage left it.
    static ClsReset Request(char const* email)
    {
        ClsReset reset;
        reset.email = email;
        EXPECT_TRUE(reset.Insert()) << reset.GetError();
        return reset;
    }

    // Builds a completion without inserting it, leaving the caller to run Insert. It differs from
    // a request only in carrying the mailed value and a new password.
    static ClsReset Completion(char const* email, ClsString const& value, char const* password = s_newPassword)
    {
        ClsReset reset;
        reset.email = email;
        reset.value = value;
        reset.password = password;
        return reset;
    }

    // A nonzero id means the username and password matched a stored account. The error text is
    // thrown away.
    static bool SignsInWith(char const* username, char const* password)
    {
        ClsString error;
        return ClsUser::GetUserIdWithUsernamePassword(username, password, error) != 0;
    }

    // Moves the request's expiry to the given minutes from now, as if it had been made 30 minutes before that.
    void ExpireIn(ClsString const& value, double minutes)
    {
        ClsDateTime timeout;
        // GetInternal counts days, so minutes are divided by 1440: ExpireIn(value, -1) puts the
        // timeout 1/1440 of a day, one minute, in the past.
        timeout.SetInternal(ClsDateTime::GetSystemDateTime().GetInternal() + minutes / (24 * 60));
        // The value is spliced into the SQL as it stands; request values are 20 capital letters.
        Database().Execute("UPDATE Resets SET timeout = '" + std::string(timeout.GetString()) + "' WHERE value = '"
            + std::string(value) + "'");
    }

    // Returns the count as text, so callers compare it with "0".
    std::string Rows() { return Database().Scalar("SELECT COUNT(*) FROM Resets"); }

    // Filled by the sink and cleared by each test before it checks the mails of the call under
    // test.
    std::vector<Mail> m_mails;
    // What the sink returns to the emailer. False makes sending fail.
    bool m_bSinkAccepts = true;
    long long m_idAnna = 0;
    long long m_idBen = 0;
};

// Splits on '\n' and always returns one more piece than there are newlines: "a\nb" gives {"a",
// "b"} and "a\n" gives {"a", ""}. The header block, cut off before the blank line, has six
// newlines and so gives seven lines.
std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The addresses hold '@', '\'', '+', '<', '>' and '&', each of which must be percent-encoded in
// the link.
TEST_F(ResetTest, ARequestMailsALinkWithTheEncodedAddressAndTokenAndStoresItForThirtyMinutes)
{
    struct {
        char const* username;
        char const* email;
        char const* encoded;
    } const cases[] = {
        { "carla", "carla@example.org", "carla%40example.org" },
        { "dan", "o'dan+list@example.org", "o%27dan%2Blist%40example.org" },
        { "eve", "<b>eve&co@example.org", "%3Cb%3Eeve%26co%40example.org" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.email);
        // Each case registers its own account, because a request for an address with no account is
        // refused.
        Register(c.username, c.email);
        m_mails.clear();
        ClsReset reset;
        reset.email = c.email;
        // Taking the time before and after Insert brackets the moment the request was made, so the
        // timeout can be checked without knowing that moment exactly.
        double const before = ClsDateTime::GetSystemDateTime().GetInternal();
        ASSERT_TRUE(reset.Insert()) << reset.GetError();
        double const after = ClsDateTime::GetSystemDateTime().GetInternal();

        ASSERT_EQ(reset.value.Length(), 20u);
        // strspn counts the leading characters found in the set, so 20 means every character is a
        // capital letter.
        EXPECT_EQ(strspn(reset.value, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 20u) << reset.value;
        EXPECT_FALSE(reset.done);
        // One second in the same day units: 1/86400.
        double const oneSecond = 1.0 / (24 * 60 * 60);
        EXPECT_GE(reset.timeout.GetInternal(), before + 30.0 / (24 * 60) - oneSecond);
        EXPECT_LE(reset.timeout.GetInternal(), after + 30.0 / (24 * 60) + oneSecond);

        ClsReset stored;
        stored.id = reset.id;
        ASSERT_TRUE(stored.Load());
        // The row loaded by id matches the record that Insert left in memory.
        EXPECT_FALSE(stored != reset);

        ASSERT_EQ(m_mails.size(), 1u);
        Mail const& mail = m_mails[0];
        EXPECT_EQ(mail.from, s_support);
        EXPECT_EQ(mail.to, c.email);
        // The first blank line separates the headers from the body.
        size_t const split = mail.text.find("\n\n");
        ASSERT_NE(split, std::string::npos);
        std::vector<std::string> headers = Lines(mail.text.substr(0, split));
        ASSERT_EQ(headers.size(), 7u);
        EXPECT_EQ(headers[0], std::string("From: ") + s_support);
        EXPECT_EQ(headers[1], std::string("To: ") + c.email);
        // The header gives a three-letter day, a two-digit day of the month, a three-letter month,
        // a four-digit year, the time and a signed four-digit zone offset.
        EXPECT_TRUE(std::regex_match(
            headers[2], std::regex(R"(Date: [A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} [+-]\d{4})")))
            << headers[2];
        EXPECT_EQ(headers[3], "Subject: Password reset");
        EXPECT_EQ(headers[4], "MIME-Version: 1.0");
        EXPECT_EQ(headers[5], "Content-Type: text/html; charset=utf-8");
        EXPECT_EQ(headers[6], "Content-Transfer-Encoding: 8bit");

        std::string const body = mail.text.substr(split + 2);
        // The link is built from g_host, the percent-encoded address and the stored value, so the
        // value mailed is the one that was stored.
        std::string const link = "<a href=\"https://" + std::string(g_host) + "/reset2?email=" + c.encoded
            + "&value=" + std::string(reset.value) + "\">Reset Password</a><br><br>";
        EXPECT_NE(body.find(link), std::string::npos) << body;
        EXPECT_NE(body.find("please contact Support &amp; Help &lt;support@example.org&gt;<br><br>"), std::string::npos)
            << body;
        // rfind with a start of 0 only matches at position 0, which makes it a prefix check.
        EXPECT_EQ(body.rfind("<!doctype html>\n<html>\n<body>\n", 0), 0u);
        // "</html>\n" is eight characters long, so this checks how the body ends.
        EXPECT_EQ(body.substr(body.size() - 8), "</html>\n");
    }
}

TEST_F(ResetTest, ARequestThatCannotBeMailedStoresNothing)
{
    enum class Sink { accepting, refusing };
    struct {
        char const* name;
        char const* email;
        Sink sink;
        char const* error;
        size_t mails; // handed to the sink
        char const* traced;
    } const cases[] = {
        { "an address no account has", "nobody@example.org", Sink::accepting, "Unknown email", 0, "" },
        { "an empty address", "", Sink::accepting, "Unknown email", 0, "" },
        { "a sink that refuses", "anna@example.org", Sink::refusing, "Error sending reset request email", 1,
            "Error: Emailer failed to add email to queue. Email lost\n" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        m_mails.clear();
        // Each case sets whether the sink accepts, so a refusing case cannot leak into the next.
        m_bSinkAccepts = c.sink == Sink::accepting;
        ClsReset reset;
        reset.email = c.email;
        // StderrDuring captures what Insert writes to stderr. The two unknown-address cases write
        // nothing, and only the refused send traces the emailer's error.
        EXPECT_EQ(StderrDuring([&] { EXPECT_FALSE(reset.Insert()); }), c.traced);
        EXPECT_STREQ(reset.GetError(), c.error);
        EXPECT_EQ(m_mails.size(), c.mails);
        // No row is stored, not even when the mail reached the sink and was refused.
        EXPECT_EQ(Rows(), "0");
    }
}

TEST_F(ResetTest, ACompletionWithinThirtyMinutesSetsThePasswordOnce)
{
    ClsString value = Request("anna@example.org").value;
    ExpireIn(value, 1); // 29 minutes after the request

    ClsReset completion = Completion("anna@example.org", value);
    ASSERT_TRUE(completion.Insert()) << completion.GetError();
    EXPECT_TRUE(SignsInWith("anna", s_newPassword));
    EXPECT_FALSE(SignsInWith("anna", s_oldPassword));
    // Only the account of the request's address changes.
    EXPECT_TRUE(SignsInWith("ben", s_oldPassword));
    EXPECT_EQ(Database().Scalar("SELECT done FROM Resets WHERE value = '" + std::string(value) + "'"), "1");

    // A second completion with the same value is refused while it is still within its thirty
    // minutes, so a value sets the password only once.
    ClsReset repeat = Completion("anna@example.org", value, "third password");
    EXPECT_FALSE(repeat.Insert());
    EXPECT_STREQ(repeat.GetError(), "Password already reset");
    EXPECT_TRUE(SignsInWith("anna", s_newPassword));
}

TEST_F(ResetTest, ARefusedCompletionLeavesEveryPasswordAndRequestAsItWas)
{
    // Both requests must stay not done through every refused case.
    ClsString anna = Request("anna@example.org").value;
    ClsString ben = Request("ben@example.org").value;
    struct {
        char const* name;
        char const* email;
        ClsString value;
        char const* password;
        char const* setup;
        char const* error;
    } const cases[] = {
        { "31 minutes after the request", "anna@example.org", anna, s_newPassword, "",
            "Password reset request expired" },
        { "another address's value", "ben@example.org", anna, s_newPassword, "", "Incorrect details" },
        { "a value never sent", "anna@example.org", "ABCDEFGHIJKLMNOPQRST", s_newPassword, "", "Incorrect details" },
        { "an address without an account", "nobody@example.org", anna, s_newPassword, "", "Unknown email" },
        { "an empty new password", "ben@example.org", ben, "", "", "Failed to update password" },
        { "marking the request done fails", "ben@example.org", ben, s_newPassword,
            "CREATE TRIGGER refuse BEFORE UPDATE ON Resets BEGIN SELECT RAISE(ABORT, 'refused'); END",
            "Failed to record reset success" },
    };
    // Anna's request now timed out a minute ago. Her value is also reused by the cases with other
    // addresses.
    ExpireIn(anna, -1);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the last case has a setup. The trigger aborts every update of Resets, so marking
        // the request done fails after the password was written, and the checks below show that
        // this password write was rolled back too.
        if (*c.setup)
            Database().Execute(c.setup);
        ClsReset completion = Completion(c.email, c.value, c.password);
        EXPECT_FALSE(completion.Insert());
        EXPECT_STREQ(completion.GetError(), c.error);
        EXPECT_TRUE(SignsInWith("anna", s_oldPassword));
        EXPECT_TRUE(SignsInWith("ben", s_oldPassword));
        // Counts all requests not yet done: both of them, after every case.
        EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Resets WHERE done = 0"), "2");
    }

    // The failed transaction left nothing open: once the table takes the mark again, the request still works.
    Database().Execute("DROP TRIGGER refuse");
    // Ben's value, used by the two failed attempts, still completes, so a refused completion does
    // not spend a request.
    ClsReset completion = Completion("ben@example.org", ben);
    EXPECT_TRUE(completion.Insert()) << completion.GetError();
    EXPECT_TRUE(SignsInWith("ben", s_newPassword));
}

TEST_F(ResetTest, StoredRequestsAreNeverChangedOrRemovedAndOutsideServerModeNothingHappens)
{
    ClsReset stored = Request("anna@example.org");
    ClsString value = stored.value;
    // Changes the record only in memory. The refused Update must not store this change.
    stored.done = true;
    m_mails.clear();

    // The log records statements run while it exists. Staying empty shows that neither the refused
    // Update and Delete nor either Insert outside server mode reached the database.
    StatementLog log;
    EXPECT_FALSE(stored.Update());
    EXPECT_FALSE(stored.Delete());

    ClsDataObjectBase::setServer(false);
    ClsReset request;
    request.email = "anna@example.org";
    EXPECT_FALSE(request.Insert());
    // Outside server mode a request gets no value.
    EXPECT_TRUE(request.value.IsEmpty());
    ClsReset completion = Completion("anna@example.org", value);
    EXPECT_FALSE(completion.Insert());

    EXPECT_TRUE(log.Statements().empty());
    EXPECT_TRUE(m_mails.empty());
    // The accounts are enciphered as a server stores them, so only a server reads them back.
    ClsDataObjectBase::setServer(true);
    EXPECT_TRUE(SignsInWith("anna", s_oldPassword));
}

TEST_F(ResetTest, TheSetListsOnlyTheSignedInUsersOwnRequests)
{
    Request("anna@example.org");
    // Her second request is mailed, and so stored, as one made after the five minutes would be.
    ClsReset::ForgetMails();
    Request("anna@example.org");
    Request("ben@example.org");
    struct {
        char const* name;
        long long idUser;
        char const* where;
        size_t count;
    } const cases[] = {
        { "signed out", 0, "", 0 },
        { "anna", m_idAnna, "", 2 },
        { "ben", m_idBen, "", 1 },
        { "anna, widening her own condition", m_idAnna, "1 OR 1=1", 2 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in as id 0 is signed out, which lists nothing.
        SignIn(c.idUser);
        ClsResetSet set;
        // The condition is passed to Load. Even "1 OR 1=1" still yields only Anna's two requests,
        // so the restriction to the signed-in user is applied whatever the condition says.
        ASSERT_TRUE(set.Load(ClsString(c.where))) << set.GetError();
        EXPECT_EQ(set.GetCount(), c.count);
        set.ForEach([&](long long, ClsPointer<ClsReset> const& reset) {
            // Every listed request must carry the signed-in user's address.
            EXPECT_STREQ(reset->email, c.idUser == m_idAnna ? "anna@example.org" : "ben@example.org");
            return true;
        });
    }
}

TEST_F(ResetTest, JsonReadsTheTokenAndPasswordButNeverWritesThem)
{
    ClsString value = Request("anna@example.org").value;
    ClsResetSet set;
    SignIn(m_idAnna);
    ASSERT_TRUE(set.Load(ClsString()));
    ASSERT_EQ(set.GetCount(), 1u);
    ClsPointer<ClsReset> stored;
    set.ForEach([&stored](long long, ClsPointer<ClsReset> const& reset) {
        stored = reset;
        return true;
    });
    // Sets a password in memory only, to show that the JSON output leaves it out.
    stored->password = "typed password";

    ClsJson json;
    ASSERT_TRUE(stored->ToJson(json));
    std::vector<std::string> keys;
    json.GetMap().ForEach([&keys](ClsString const& key, ClsJson const&) {
        keys.push_back(std::string(key));
        return true;
    });
    std::sort(keys.begin(), keys.end());
    // Sorting the keys makes the comparison independent of the map's order. Exactly four keys
    // appear, neither the value nor the password among them.
    EXPECT_EQ(keys, (std::vector<std::string> { "done", "email", "id", "timeout" }));
    ClsString text;
    // Prints the whole set, not only the one record, and neither the token nor the typed password
    // may appear in it.
    ClsJsonPrinter().Print(set.ToJson(), text, false);
    EXPECT_EQ(std::string(text).find(std::string(value)), std::string::npos) << text;
    EXPECT_EQ(std::string(text).find("typed password"), std::string::npos) << text;

    ClsJson received;
    ClsString error;
    ASSERT_TRUE(ClsJsonParser().Parse("{\"id\":null,\"value\":\"ABCDEFGHIJKLMNOPQRST\",\"email\":\"anna@example.org\","
                                      "\"done\":false,\"timeout\":null,\"password\":\"secret one\"}",
        received, error))
        << error;
    ClsReset completion;
    // FromJson takes the value and the password that ToJson never writes, which is how a
    // completion arrives.
    ASSERT_TRUE(completion.FromJson(received));
    EXPECT_STREQ(completion.value, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(completion.email, "anna@example.org");
    EXPECT_STREQ(completion.password, "secret one");
}

TEST_F(ResetTest, LoadReadsTheStoredRequestOfItsId)
{
    ClsReset stored = Request("anna@example.org");

    ClsReset reset;
    reset.id = stored.id;
    ASSERT_TRUE(reset.Load());
    EXPECT_STREQ(reset.value, stored.value);
    EXPECT_STREQ(reset.email, "anna@example.org");
    EXPECT_FALSE(reset.done);

    ClsReset missing;
    // Only one request is stored, so the next id has no row and Load fails.
    missing.id = stored.id + 1;
    EXPECT_FALSE(missing.Load());
}

} // namespace
