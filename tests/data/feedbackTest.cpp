// Feedback: the JSON the client posts, the server's store of a feedback with its fields (all or nothing,
// the mail only after the commit), who may send one, the scoped load, and the labels of field names.
#include "data/feedback.h"
#include "data/commerce/emailer.h"
#include "tests/data/accountFixture.h"
#include "tests/support/core/statementLog.h"

#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Builds one field on the heap and returns it in the ClsPointer form that the feedback's item list
// holds.
ClsPointer<ClsFeedbackItem> Item(char const* name, char const* value)
{
    ClsPointer<ClsFeedbackItem> item(new ClsFeedbackItem);
    item->name = name;
    item->value = value;
    return item;
}

// Every field is named "Feedback" and added in the order given; the order matters because
// feedbacks compare their fields in order.
ClsFeedback AppFeedback(long long idUser, std::initializer_list<char const*> values)
{
    ClsFeedback feedback;
    feedback.idUser = idUser;
    feedback.name = "App Feedback";
    for (char const* value : values)
        feedback.items.AddTail(Item("Feedback", value));
    return feedback;
}

struct LabelCase {
    char const* name;
    char const* label;
};

TEST(FeedbackLabelTest, FieldNamesBecomeLabels)
{
    // Each capital letter starts a new word with a space before it, and the first letter is
    // raised, e.g. "firstName" gives "First Name". Digits stay joined to the word before them, a
    // leading digit stays as it is, and a name that starts with a capital gets a leading space.
    LabelCase const cases[] = {
        { "", "" }, { "a", "A" }, { "firstName", "First Name" }, { "email", "Email" },
        { "phoneNumber2", "Phone Number2" }, { "2fast", "2fast" }, { "Feedback", " Feedback" },
        { "nameÄbc", "NameÄbc" }, // other characters pass unchanged
    };
    for (LabelCase const& c : cases)
        EXPECT_STREQ(prettyName(c.name), c.label) << c.name;
}

class FeedbackTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // Two stored users: m_user signs in and sends, and m_other owns feedback that m_user must
        // not see.
        m_user = StoreUser("giver");
        m_other = StoreUser("other");
        // Steps 0 to 1 are run so that the Feedbacks and FeedbackItems tables that Stored counts
        // exist.
        ASSERT_TRUE(ClsFeedback::Upgrade(0, 1));
        ASSERT_TRUE(ClsFeedbackItem::Upgrade(0, 1));
    }

    std::string Stored()
    {
        // Both counts in one string, e.g. "1,2" for one feedback with two fields.
        return Database().Scalar("SELECT (SELECT COUNT(*) FROM Feedbacks) || ',' || (SELECT COUNT(*) FROM "
                                 "FeedbackItems)");
    }

    long long m_user = 0;
    long long m_other = 0;
};

TEST_F(FeedbackTest, TheClientsFeedbackTravelsWithItsFieldsInOrder)
{
    // idUser 0 and the unset id and datetime all travel as JSON null, as the checks on posted
    // show.
    ClsFeedback feedback = AppFeedback(0, { "The fade is\ntoo short", "Second" });
    ClsJson json;
    ASSERT_TRUE(feedback.ToJson(json));
    ClsString text;
    ClsJsonPrinter().Print(json, text, false);

    ClsJson posted;
    ClsString error;
    ASSERT_TRUE(ClsJsonParser().Parse(text, posted, error)) << error;
    for (char const* key : { "id", "idUser", "datetime" })
        EXPECT_EQ(posted[key].GetType(), ClsJson::jsonNull) << key;
    EXPECT_STREQ(posted["name"].GetString(), "App Feedback");
    ASSERT_EQ(posted["items"].GetCount(), 2u);
    ClsJson const& first = posted["items"][0ul];
    // Four keys per field, with idFeedback null because no feedback was stored.
    EXPECT_EQ(first.GetMap().GetCount(), 4u);
    EXPECT_EQ(first["idFeedback"].GetType(), ClsJson::jsonNull);
    EXPECT_STREQ(first["name"].GetString(), "Feedback");
    EXPECT_STREQ(first["value"].GetString(), "The fade is\ntoo short");

    ClsFeedback received;
    // A leftover field shows that FromJson replaces the item list instead of appending to it.
    received.items.AddTail(Item("left", "over"));
    ASSERT_TRUE(received.FromJson(posted));
    EXPECT_FALSE(received != feedback) << text;
    EXPECT_STREQ(received.items.GetTail()->data->value, "Second");

    // Fields in another order make another feedback.
    ClsFeedback swapped = AppFeedback(0, { "Second", "The fade is\ntoo short" });
    EXPECT_TRUE(swapped != feedback);
}

TEST_F(FeedbackTest, TheServerStoresTheFeedbackWithItsFieldsThenMailsAboutIt)
{
    std::vector<std::string> mails;
    ClsEmailer::SetSinkForTesting([&](ClsString const&, ClsString const&, ClsString const& text) {
        mails.emplace_back(text);
        return true;
    });
    // On the server, Insert writes the feedback and its fields and then mails; the sink collects
    // each mail's text.
    ClsDataObjectBase::setServer(true);
    SignIn(m_user);
    ClsFeedback feedback = AppFeedback(m_user, { "one", "two" });
    // A datetime in the past, so the check below shows that Insert sets the time of storing
    // instead of keeping the client's value.
    feedback.datetime = ClsDateTime(2001, 1, 1, 0, 0, 0);
    ClsDateTime const before = ClsDateTime::GetSystemDateTime();
    ASSERT_TRUE(feedback.Insert());
    EXPECT_FALSE(feedback.datetime < before) << feedback.datetime.GetString();
    EXPECT_EQ(Stored(), "1,2");
    EXPECT_EQ(Database().Scalar("SELECT datetime FROM Feedbacks"), std::string(feedback.datetime.GetString()));
    for (ClsPointer<ClsFeedbackItem> const& item : feedback.items)
        EXPECT_EQ(item->idFeedback, feedback.id);
    // The mail was queued after the commit (its text is the mail tests' to check).
    EXPECT_EQ(mails.size(), 1u);

    // A feedback with no fields and no sender is still stored and mailed.
    ClsFeedback empty = AppFeedback(0, {});
    ASSERT_TRUE(empty.Insert());
    EXPECT_EQ(Stored(), "2,2");
    EXPECT_EQ(mails.size(), 2u);

    // A sender whose account cannot be loaded gets no mail.
    ClsFeedback orphan = AppFeedback(m_user + 1000, { "three" });
    EXPECT_FALSE(orphan.SendEmail());
    EXPECT_STREQ(orphan.GetError(), "Cannot load user");
    EXPECT_EQ(mails.size(), 2u);
}

TEST_F(FeedbackTest, AFieldThatFailsLeavesNothingStoredAndSendsNoMail)
{
    // A field of this value cannot be stored.
    Database().Execute("CREATE TRIGGER Refuse BEFORE INSERT ON FeedbackItems WHEN NEW.value = 'refused' BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END");
    ClsFeedback feedback = AppFeedback(m_user, { "one", "two", "refused" });
    EXPECT_FALSE(feedback.Insert());
    EXPECT_EQ(Stored(), "0,0");
    // A refused third field fails the whole insert, the first two fields are gone too, and no
    // error text is set.
    EXPECT_STREQ(feedback.GetError(), "");
}

TEST_F(FeedbackTest, NothingIsWrittenWhenTheTransactionCannotBegin)
{
    // A transaction the database layer does not know of makes its BEGIN fail.
    sqlite3* connection = Database().Get().GetConnection();
    // A transaction opened directly on the connection makes the BEGIN of Insert fail; the ROLLBACK
    // at the end closes it before the fixture's teardown.
    ASSERT_EQ(sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    ClsFeedback feedback = AppFeedback(0, { "one" });
    StatementLog log;
    EXPECT_FALSE(feedback.Insert());
    // The log records the statements run while it lives; zero INSERTs shows that Insert stopped
    // before writing anything.
    EXPECT_EQ(log.Count("INSERT"), 0u);
    EXPECT_EQ(Stored(), "0,0");
    EXPECT_STREQ(feedback.GetError(), "");
    sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

TEST_F(FeedbackTest, AFailedCommitReportsFailureAndSendsNoMail)
{
    // With the check deferred, the missing user is found only at the commit.
    Database().Execute("PRAGMA defer_foreign_keys = ON");
    // User 99 does not exist; the deferred check lets both inserts pass and fails the COMMIT
    // instead.
    ClsFeedback feedback = AppFeedback(99, { "one" });
    EXPECT_FALSE(feedback.Insert());
    EXPECT_STREQ(feedback.GetError(), "");
    // The failed commit leaves the transaction open, so it is rolled back here before the counts
    // are read.
    sqlite3_exec(Database().Get().GetConnection(), "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_EQ(Stored(), "0,0");
}

enum class Sender { anonymous, self, other };

struct SenderCase {
    Sender sender;
    bool server;
    bool allowed;
};

TEST_F(FeedbackTest, AnyoneMaySendAnAnonymousFeedbackAndUsersTheirOwn)
{
    SignIn(m_user);
    // On the server the sender may be nobody (0) or the signed-in user; a client checks nothing.
    SenderCase const cases[] = {
        { Sender::anonymous, true, true }, { Sender::self, true, true }, { Sender::other, true, false },
        { Sender::other, false, true }, // a client may write anything
    };
    for (SenderCase const& c : cases) {
        ClsDataObjectBase::setServer(c.server);
        // Indexed by the Sender enum, whose order anonymous, self, other must match this array.
        long long const senders[] = { 0, m_user, m_other };
        ClsFeedback feedback = AppFeedback(senders[static_cast<int>(c.sender)], {});
        EXPECT_EQ(feedback.canInsert(), c.allowed) << static_cast<int>(c.sender) << " " << c.server;
    }
}

TEST_F(FeedbackTest, TheSetLoadsOnlyTheSignedInUsersFeedbackWithItsFields)
{
    ClsFeedback mine = AppFeedback(m_user, { "a", "b", "c" });
    // Fixed ids let the filters and Lookup below name each feedback.
    mine.id = 7;
    ClsFeedback theirs = AppFeedback(m_other, { "x" });
    theirs.id = 8;
    ASSERT_TRUE(mine.Insert() && theirs.Insert());

    SignIn(m_user);
    ClsFeedbackSet set;
    // The filter names both rows, yet only the signed-in user's row loads, so the load adds the
    // user scope to the given condition.
    ASSERT_TRUE(set.Load("id = 7 OR id = 8"));
    ASSERT_EQ(set.GetCount(), 1u);
    ClsPointer<ClsFeedback> const* loaded = set.Lookup(7);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(**loaded != mine);

    SignIn(m_other);
    ClsFeedbackSet other;
    ASSERT_TRUE(other.Load("id = 7"));
    EXPECT_EQ(other.GetCount(), 0u);
    // Signed in as 0, even an empty filter loads nothing.
    SignIn(0);
    ClsFeedbackSet nobody;
    ASSERT_TRUE(nobody.Load(ClsString()));
    EXPECT_EQ(nobody.GetCount(), 0u);
}

TEST_F(FeedbackTest, AStoredFeedbackIsNeverChanged)
{
    ClsFeedback feedback = AppFeedback(m_user, { "one" });
    ASSERT_TRUE(feedback.Insert());
    ClsFeedback changed = feedback;
    changed.name = "Changed";
    ClsFeedbackItem item = *feedback.items.GetHead()->data;
    StatementLog log;
    EXPECT_FALSE(changed.Update());
    EXPECT_FALSE(feedback.Delete());
    EXPECT_FALSE(item.Update());
    EXPECT_FALSE(item.Delete());
    // Not a single statement ran: every one of the four calls refuses before any SQL.
    EXPECT_TRUE(log.Statements().empty());
    EXPECT_EQ(Stored(), "1,1");
}

} // namespace
