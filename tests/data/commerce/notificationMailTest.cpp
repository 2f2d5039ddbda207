// The server's notification mails as they arrive at a real mail server: the feedback mail, the welcome mail
// and the password-reset mail, with the outside texts kept out of the headers and the markup.
#include "tests/data/commerce/mailFixture.h"

#include "core/base/directories.h"
#include "data/feedback.h"
#include "data/reset.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Items = std::vector<std::pair<char const*, char const*>>;

// The mail's header lines (without the date's value, which is checked for its form) and its body.
struct ArrivedMail {
    std::vector<std::string> headers;
    std::string body;
};

// Splits the raw message at its first blank line. The head keeps the CRLF that ends the last
// header, so every header line ends in CRLF and the loop below finds it. For example, "A: 1\r\nB:
// 2\r\n\r\nbody" gives end 10, the head "A: 1\r\nB: 2\r\n", the headers "A: 1" and "B: 2", and the
// body "body".
ArrivedMail Split(SpooledMail const& mail)
{
    ArrivedMail arrived;
    size_t const end = mail.text.find("\r\n\r\n");
    EXPECT_NE(end, std::string::npos) << mail.text;
    std::string const head = mail.text.substr(0, end + 2);
    // Each pass takes the text up to the next CRLF and then moves start past it, so the loop stops
    // after the last header line.
    for (size_t start = 0, next; (next = head.find("\r\n", start)) != std::string::npos; start = next + 2) {
        std::string line = head.substr(start, next - start);
        // The check asks whether the line starts with "Date: ", since rfind from position 0 can
        // only match there.
        if (line.rfind("Date: ", 0) == 0) {
            // The date must have this shape: a day name, a two-digit day, a month abbreviation, a
            // four-digit year, the time and a numeric zone offset. It is then replaced by "Date:
            // -" so that whole header lists can be compared with fixed expectations.
            EXPECT_TRUE(std::regex_match(
                line, std::regex(R"(Date: [A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} [+-]\d{4})")))
                << line;
            line = "Date: -";
        }
        arrived.headers.push_back(line);
    }
    // The body starts after the four bytes of the blank line.
    arrived.body = mail.text.substr(end + 4);
    return arrived;
}

// The headers of a feedback mail with that reply address ("" for none) and subject.
std::vector<std::string> FeedbackHeaders(std::string const& replyTo, std::string const& subject)
{
    // The headers are listed in the order they arrive. A reply address goes at index 1, right
    // after From, which is where it appears in the sent mail.
    std::vector<std::string> headers = { std::string("From: ") + MailFixture::kNoreply,
        std::string("To: ") + MailFixture::kSupport, "Date: -", "Subject: " + subject, "MIME-Version: 1.0",
        "Content-Type: text/html; charset=utf-8", "Content-Transfer-Encoding: 8bit" };
    if (!replyTo.empty())
        headers.insert(headers.begin() + 1, "Reply-to: " + replyTo);
    return headers;
}

// Each test adds the feedback, feedback item and reset tables, runs in server mode with a database
// key, and stores the account "giver" that the forms can belong to.
class NotificationMailTest : public MailFixture {
protected:
    void SetUp() override
    {
        MailFixture::SetUp();
        ASSERT_TRUE(ClsFeedback::Upgrade(0, 1));
        ASSERT_TRUE(ClsFeedbackItem::Upgrade(0, 1));
        ASSERT_TRUE(ClsReset::Upgrade(0, 1));
        ClsDataObjectBase::setServer(true);
        ClsDatabase::SetKey("server key");
        // m_user is giver's id, used both as the signed-in account and as a form's owner.
        m_user = Store(Account("giver"));
    }

    // Builds an unsaved form. Its items keep the order of the pairs given. Its name follows
    // "PsalmLantern " in the subject, so the default gives "PsalmLantern App Feedback".
    static ClsFeedback Feedback(long long idUser, Items const& items, char const* name = "App Feedback")
    {
        ClsFeedback feedback;
        feedback.idUser = idUser;
        feedback.name = name;
        for (auto const& [field, value] : items) {
            ClsPointer<ClsFeedbackItem> item(new ClsFeedbackItem);
            item->name = field;
            item->value = value;
            feedback.items.AddTail(item);
        }
        return feedback;
    }

    // Without the payment customer a server's insert would make first.
    static long long Store(ClsUser user)
    {
        // A failed insert is recorded but does not stop the test, and the id is returned either
        // way.
        EXPECT_TRUE(user.InsertInternal()) << user.GetError();
        return user.id;
    }

    // The mails of the test as they arrived, once the queue is done with them.
    std::vector<ArrivedMail> Arrived(size_t count)
    {
        // The test first waits for the count of mails, then for the queue to close its connection,
        // so that Mails() no longer changes while it is read.
        EXPECT_TRUE(AwaitMails(count));
        EXPECT_TRUE(AwaitIdle());
        std::vector<ArrivedMail> arrived;
        for (SpooledMail const& mail : Mails())
            arrived.push_back(Split(mail));
        // A wrong count is recorded here without aborting, so callers ASSERT on the size before
        // they index.
        EXPECT_EQ(arrived.size(), count);
        return arrived;
    }

    long long m_user = 0;
};

// This test shows the mapping from form to mail. Labels are made from the field names ("yourName"
// becomes "Your Name", and "Feedback" gets a leading space). The value "bugReport" shows as "Bug
// Report". A newline becomes "<br>". The empty "phone" item gets no line.
TEST_F(NotificationMailTest, AStoredFeedbackIsMailedToSupportWithItsFields)
{
    SignIn(m_user);
    ClsFeedback feedback = Feedback(m_user,
        { { "Feedback", "The fade is\ntoo short" }, { "yourName", "Bob" }, { "email", "  Bob@Example.COM " },
            { "kind", "bugReport" }, { "phone", "" } });
    // Insert both stores the form and queues its mail; this test sends nothing else.
    ASSERT_TRUE(feedback.Insert()) << feedback.GetError();
    std::vector<ArrivedMail> const mails = Arrived(1);
    ASSERT_EQ(mails.size(), 1u);
    // The reply address is the email field trimmed and lower-cased, while the body keeps the raw
    // value.
    EXPECT_EQ(mails[0].headers, FeedbackHeaders("bob@example.com", "PsalmLantern App Feedback"));
    // The name field names the sender in the sentence; the account lines stay the account's.
    EXPECT_EQ(mails[0].body,
        "<!doctype html><html><body><h2 style=\"color:#4798F2\">PsalmLantern App Feedback</h2>\r\n"
        "<b>Bob</b> just submitted a app feedback form to PsalmLantern.<br/><h4>Message Details : </h4>\r\n"
        "<fieldset style=\"max-width:640px;\">\r\n"
        "<li><b>Account Name</b> : Name of giver</li>\r\n"
        "<li><b>Account Email</b> : giver@example.org</li>\r\n"
        "<li><b>Type</b> : App Feedback</li>\r\n"
        "</fieldset><br/>\r\n"
        "<fieldset style=\"max-width:640px;\">\r\n"
        "<li><b> Feedback</b> : The fade is<br>too short</li>\r\n"
        "<li><b>Your Name</b> :  Bob</li>\r\n"
        "<li><b>Email</b> :   Bob@Example.COM </li>\r\n"
        "<li><b>Kind</b> : Bug Report</li>\r\n"
        "</fieldset>\r\n"
        "</ul><p>Feedback forms from the same account within 10 minutes are stored without a notice.</p>\r\n"
        "</body></html>\r\n");
    // The envelope sender is the bare address taken from the angle brackets of kNoreply.
    EXPECT_EQ(Mails()[0].from, "noreply@example.org");
    EXPECT_EQ(Mails()[0].to, kSupport);
}

// The cases' expectations give these rules. An email field counts only if it holds an @ and no
// inner space or control character, and the later usable field wins. Without a usable field, the
// account's own address is used when signed in, and there is no Reply-to when signed out.
TEST_F(NotificationMailTest, TheReplyAddressIsTheLastUsableEmailFieldOrTheAccounts)
{
    struct Case {
        char const* name;
        bool signedIn;
        Items items;
        char const* replyTo; // "" for none
    } const cases[] = {
        { "signed out, no e-mail field", false, { { "Feedback", "text" } }, "" },
        { "signed in, no e-mail field", true, { { "Feedback", "text" } }, "giver@example.org" },
        { "trimmed and lower-cased", false, { { "email", " \tBob@Example.COM \t" } }, "bob@example.com" },
        { "an inner space", true, { { "email", "a b@c" } }, "giver@example.org" },
        { "no @", false, { { "email", "nope" } }, "" },
        { "an empty value", true, { { "email", "" } }, "giver@example.org" },
        { "the later field", false, { { "email", "a@x.org" }, { "yourEmail", "b@y.org" } }, "b@y.org" },
        // A line break or another control character would let the sender add headers.
        { "a line break", true, { { "email", "a@b\nbcc:x@y" } }, "giver@example.org" },
        { "a carriage return", false, { { "email", "a@b\rx" } }, "" },
    };
    // All nine forms are sent before any waiting, and the mails are later paired with cases by
    // index. This relies on the queue delivering them in the order they were sent.
    for (Case const& c : cases) {
        // Each as the account's first in the quiet time, so that each is mailed.
        ForgetFeedbackNotices();
        // Signed out means idUser 0, which leaves no account address to fall back on.
        ClsFeedback feedback = Feedback(c.signedIn ? m_user : 0, c.items);
        // SendEmail only queues the mail, so nothing is stored for these forms.
        ASSERT_TRUE(feedback.SendEmail()) << c.name;
    }
    std::vector<ArrivedMail> const mails = Arrived(std::size(cases));
    for (size_t i = 0; i < mails.size(); i++)
        EXPECT_EQ(mails[i].headers, FeedbackHeaders(cases[i].replyTo, "PsalmLantern App Feedback")) << cases[i].name;
}

// The subject header turns the newline and the tab into spaces. The body keeps them, with the
// newline sent as CRLF. Every name and value is HTML-escaped, including a field's own name.
TEST_F(NotificationMailTest, OutsideTextsStayOneHeaderLineAndNeverBecomeMarkup)
{
    ClsFeedback feedback = Feedback(0,
        { { "yourName", "<b>Ann & Co</b>" }, { "<i>field</i>", "say \"hi\" <a href=x>here</a>\nand & more" },
            { "word", "<script>" } },
        "Bug\nBcc: x@y.org\tnow");
    ASSERT_TRUE(feedback.SendEmail());
    std::vector<ArrivedMail> const mails = Arrived(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].headers, FeedbackHeaders("", "PsalmLantern Bug Bcc: x@y.org now"));
    EXPECT_EQ(Mails()[0].to, kSupport);
    std::string const& body = mails[0].body;
    EXPECT_NE(body.find("<h2 style=\"color:#4798F2\">PsalmLantern Bug\r\nBcc: x@y.org\tnow</h2>"), std::string::npos)
        << body;
    // The form's name is lower-cased in the sentence, so "Bug" reads "bug" here.
    EXPECT_NE(body.find("<b>&lt;b&gt;Ann &amp; Co&lt;/b&gt;</b> just submitted a bug\r\nbcc: x@y.org\tnow form"),
        std::string::npos)
        << body;
    EXPECT_NE(body.find("<li><b>&lt;i&gt;field&lt;/i&gt;</b> : say &quot;hi&quot; &lt;a href=x&gt;here&lt;/a&gt;<br>"
                        "and &amp; more</li>"),
        std::string::npos)
        << body;
    EXPECT_NE(body.find("<li><b>Word</b> : &lt;script&gt;</li>"), std::string::npos) << body;
}

// A form may be as long as a request's body: its mail shows the first part of its texts (the form's name and the
// field's label take their share), never half a character, and says so, while the database keeps the form whole.
TEST_F(NotificationMailTest, AFormLongerThanAMailShowsIsCutInItsMailAndStoredWhole)
{
    // The texts that count toward the limit are the form's name and the label (20 bytes together)
    // plus the value. Taking one more byte off leaves room for only half of the two-byte é that
    // follows. For example, with a limit of 100, shown is 79, the texts total 99 bytes, and é
    // would need bytes 100 and 101.
    size_t const shown = ClsFeedback::s_nMailedText - std::string("App FeedbackFeedback").size() - 1;
    // The value is shown '<' bytes, then é, then 1 MiB more '<', which is far past the limit.
    std::string const text = std::string(shown, '<') + "\xc3\xa9" + std::string(1 << 20, '<');
    ClsFeedback feedback = Feedback(0, { { "Feedback", text.c_str() }, { "after", "the cut" } });
    // Taken as queued: the line is longer than the test's mail server takes.
    std::string body;
    // The sink takes the queued mail text in place of a delivery, so the test peer never sees the
    // overlong line.
    ClsEmailer::SetSinkForTesting([&body](ClsString const&, ClsString const&, ClsString const& mail) {
        body = std::string(mail);
        return true;
    });
    ASSERT_TRUE(feedback.Insert()) << feedback.GetError();
    std::string escaped;
    for (size_t i = 0; i < shown; i++)
        escaped += "&lt;";
    // The cut counts raw bytes, and each of the shown '<' then escapes to "&lt;".
    EXPECT_NE(body.find("<li><b> Feedback</b> : " + escaped + "</li>"), std::string::npos);
    // A lone 0xc3 byte would be the split é, so its absence shows the cut fell before the whole
    // character.
    EXPECT_EQ(body.find("\xc3"), std::string::npos);
    // Items after the cut are dropped from the mail entirely.
    EXPECT_EQ(body.find("the cut"), std::string::npos);
    EXPECT_NE(body.find("<p>The form is cut here: a mail shows its first 64 KiB, the server keeps it whole.</p>"),
        std::string::npos)
        << body.substr(body.size() - std::min<size_t>(body.size(), 300));
    // SQLite's length counts characters in text, so the two-byte é counts once, giving text.size()
    // - 1. The second item, "the cut", has length 7.
    EXPECT_EQ(Database().Scalar("SELECT group_concat(length(value)) FROM FeedbackItems"),
        std::to_string(text.size() - 1) + ",7");
}

// A welcome mail comes from the support address and goes to the new account's own address.
TEST_F(NotificationMailTest, ANewAccountIsWelcomedWithItsNameEscaped)
{
    ClsUser user = Account("ann");
    user.name = "<b>Ann & Co</b>";
    Store(user);
    ASSERT_TRUE(user.SendEmail()) << user.GetError();
    std::vector<ArrivedMail> const mails = Arrived(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].headers,
        (std::vector<std::string> { std::string("From: ") + kSupport, "To: ann@example.org", "Date: -",
            "Subject: Welcome to PsalmLantern", "MIME-Version: 1.0", "Content-Type: text/html; charset=utf-8",
            "Content-Transfer-Encoding: 8bit" }));
    // The host fills both the subscription link and the store link.
    std::string const host = static_cast<char const*>(g_host);
    EXPECT_EQ(mails[0].body,
        "<!doctype html>\r\n<html>\r\n<body>\r\n<h2 style=\"color:#4798F2\">Welcome to PsalmLantern</h2><br>\r\n"
        "Dear &lt;b&gt;Ann &amp; Co&lt;/b&gt;<br><br>\r\n"
        "Thank you for creating your new PsalmLantern account.<br><br>\r\n"
        "You will need to setup one of our music subscriptions at:<br><br>\r\n"
        "<a href=\"https://"
            + host + "/subscription\">https://" + host
            + "/subscription</a><br><br>\r\n"
              "You can also search our song library at:<br><br>\r\n"
              "<a href=\"https://"
            + host + "/store\">https://" + host
            + "/store</a><br><br>\r\n"
              "kind regards,<br>\r\n"
              "The PsalmLantern Team\r\n</body>\r\n</html>\r\n");
    EXPECT_EQ(Mails()[0].from, kSupport);
    EXPECT_EQ(Mails()[0].to, "ann@example.org");
}

TEST_F(NotificationMailTest, APasswordResetRequestIsMailedThroughTheQueue)
{
    ClsReset reset;
    reset.email = "giver@example.org";
    ASSERT_TRUE(reset.Insert()) << reset.GetError();
    std::vector<ArrivedMail> const mails = Arrived(1);
    ASSERT_EQ(mails.size(), 1u);
    // Header 2 is the masked Date, so it is skipped here.
    EXPECT_EQ(mails[0].headers[0], std::string("From: ") + kSupport);
    EXPECT_EQ(mails[0].headers[1], "To: giver@example.org");
    EXPECT_EQ(mails[0].headers[3], "Subject: Password reset");
    // The link carries the address with @ encoded as %40, together with the reset's stored value.
    EXPECT_NE(
        mails[0].body.find("/reset2?email=giver%40example.org&value=" + std::string(reset.value)), std::string::npos)
        << mails[0].body;
    EXPECT_EQ(Mails()[0].to, "giver@example.org");
}

} // namespace
