// The feedback form, opened from the welcome pane: the request it sends signed out and signed in, one request per
// press, what each reply shows, its layout, and the record the program's own server stores from it.
#include "view/operator/account/feedbackView.h"

#include "core/formats/jsonParser.h"
#include "tests/support/core/loopback.h"
#include "tests/view/operator/account/accountFixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Takes the pane as an argument so each lambda looks the form up again when it runs.
ClsFeedbackView& Feedback(ClsEmptyView& pane)
{
    return pane.GetFeedback();
}

class FeedbackViewTest : public AccountTest {
protected:
    // Start is not called here. Each test calls either UseFakeServer or Start itself, because only
    // some of them need the fake server.
    void SetUp() override
    {
        AccountTest::SetUp();
        m_platform.networkAvailable = false;
    }
    void UseFakeServer()
    {
        // The fake server is set up before Start, and its pointer is kept for the scripting and
        // the request checks that come later.
        m_server = &Serve();
        Start();
    }
    void OpenFeedback()
    {
        Settle();
        ClickOn([&]() -> ClsView& { return Pane().GetFeedbackButton(); });
    }
    void Send(char const* message)
    {
        // The text is set directly rather than typed, so the message holds exactly the given
        // string, line ends included.
        SetText([&]() -> ClsEditView& { return Feedback(Pane()).GetEdit(); }, message);
        ClickOn([&]() -> ClsView& { return Feedback(Pane()).GetSendButton(); });
    }
    // Keeps only the requests whose method and path join to "POST /feedbacks/", in the order the
    // server received them. A sign-in's "POST /sessions/" therefore does not count.
    std::vector<FakeServer::Received> Posted()
    {
        std::vector<FakeServer::Received> posted;
        for (FakeServer::Received const& request : m_server->Requests()) {
            if (request.method + " " + request.path == "POST /feedbacks/")
                posted.push_back(request);
        }
        return posted;
    }
    // The form counts as up while it has a parent view. Closing it detaches it.
    bool FormUp()
    {
        return Run([&] { return Feedback(Pane()).GetParent().Get() != nullptr; });
    }

    // Stays null unless UseFakeServer ran. Tests that call only Start must not use Posted or
    // m_server.
    FakeServer* m_server = nullptr;
};

TEST_F(FeedbackViewTest, TheRequestCarriesTheMessageUnchangedAndTheSessionWhenSignedIn)
{
    UseFakeServer();
    // One scripted 204 with an empty body answers both rounds of the loop.
    m_server->Script("POST", "/feedbacks/", { 204, "" });
    struct Case {
        char const* what;
        bool signedIn;
    };
    // Signed out comes first. The second round signs in on top of the same running core and
    // server.
    for (Case const c : { Case { "signed out", false }, Case { "signed in", true } }) {
        SCOPED_TRACE(c.what);
        // SignIn's result is the user id. A round that stays signed out uses 0, which the expected
        // JSON writes as null.
        long long const user = c.signedIn ? SignIn("token") : 0;
        OpenFeedback();
        ASSERT_TRUE(OnTop([&]() -> ClsView& { return Feedback(Pane()); }));
        EXPECT_TRUE(Run([&] { return Feedback(Pane()).GetEdit().HasFocus(); }));
        Send("The projector\nlost the slides\n");
        ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
        ScreenModal const modal = TopModal();
        EXPECT_EQ(modal.title, "Feedback");
        EXPECT_EQ(modal.message, "Thank you for your feedback.");
        EXPECT_FALSE(FormUp()) << "a good reply without a body closes the form";

        std::vector<FakeServer::Received> const posted = Posted();
        // Posted accumulates across rounds. The signed-in round also sees the signed-out round's
        // request, so it expects 2 and checks only the last one.
        ASSERT_EQ(posted.size(), c.signedIn ? 2u : 1u);
        FakeServer::Received const& request = posted.back();
        // The record's own JSON: a reference of 0 (no user, no id yet) goes out as null.
        std::string const expected = "{\"id\":null,\"idUser\":" + (c.signedIn ? std::to_string(user) : "null")
            + ",\"name\":\"App Feedback\",\"datetime\":null,\"items\":[{\"id\":null,\"idFeedback\":null,"
              "\"name\":\"Feedback\",\"value\":\"The projector\\nlost the slides\\n\"}]}";
        // Both texts are parsed and the parsed values are compared, not the raw text of the body.
        ClsJson sent, wanted;
        ClsString error;
        ASSERT_TRUE(ClsJsonParser().Parse(request.body.c_str(), sent, error)) << request.body;
        ASSERT_TRUE(ClsJsonParser().Parse(expected.c_str(), wanted, error));
        EXPECT_TRUE(sent == wanted) << request.body;
        // Signed out, the Cookie header must come back empty. Signed in, it carries the session
        // value "token" that SignIn used.
        EXPECT_EQ(request.Header("Cookie"), c.signedIn ? "SESSIONID=token" : "");
        EXPECT_EQ(request.host, m_server->Host());
        // Frees the thank-you message so the next round's Until waits for a new one rather than
        // finding this one.
        Run([] { ClsMessageView::Free(); });
    }
}

TEST_F(FeedbackViewTest, SendPressedTwiceQuicklySendsOneRequest)
{
    UseFakeServer();
    // A held reply is kept back until Release. The second click therefore lands while the first
    // request is still waiting.
    FakeServer::Reply held { 200, "{}" };
    held.held = true;
    m_server->Script("POST", "/feedbacks/", held);
    OpenFeedback();
    Send("Thanks");
    EXPECT_FALSE(Run([&] { return Feedback(Pane()).GetSendButton().IsEnabled(); }));
    // This click goes to the disabled Send button. The single POST counted at the end shows it
    // started nothing.
    ClickOn([&]() -> ClsView& { return Feedback(Pane()).GetSendButton(); });
    m_server->Release();
    ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
    EXPECT_EQ(Posted().size(), 1u);
}

TEST_F(FeedbackViewTest, FailuresKeepTheFormAndItsText)
{
    UseFakeServer();
    // The 500 reply only matters for the cases whose host is m_server's.
    m_server->Script("POST", "/feedbacks/", { 500, "" });
    RefusingPort refusing;
    // A second server whose certificate chain is not trusted, used by the unknown-CA case.
    FakeServer untrusted(Certificates().untrustedLocalhost.chain, Certificates().untrustedLocalhost.key);
    struct Case {
        char const* what;
        char const* message; // sent
        std::string host;
        bool configured;
        std::string shown;
    };
    // The cases run in order on one open form. Each Send sets the text again, so one case's text
    // never carries into the next.
    Case const cases[] = {
        { "empty", "", m_server->Host(), true, "Please enter feedback." },
        { "refused by the server", "Hello", m_server->Host(), true, "Could not send feedback." },
        { "offline", "Hello", m_server->Host(), false, "Cannot create connection to PsalmLantern server" },
        { "no connection", "Hello", "127.0.0.1:" + std::to_string(refusing.Port()), true,
            "Could not connect to PsalmLantern server." },
        { "a certificate from an unknown CA", "Hello", untrusted.Host(), true,
            "Could not connect to PsalmLantern server.\n\nThe certificate of " + untrusted.Host()
                + " is not trusted." },
    };
    // Opened once for every case: each failure must leave the form up for the next.
    OpenFeedback();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // g_host points into the string owned by the case. cases outlives the loop, so the pointer
        // stays valid while the request uses it.
        g_host = c.host.c_str();
        g_hostConfigured = c.configured;
        Send(c.message);
        ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
        ScreenModal const modal = TopModal();
        EXPECT_EQ(modal.title, "Error");
        EXPECT_EQ(modal.message, c.shown);
        // The spinner is awaited separately because it may still be attached when the message
        // first shows.
        EXPECT_TRUE(Until([&] { return !Feedback(Pane()).GetSpinner().GetParent(); }));
        EXPECT_TRUE(FormUp());
        // The text stays exactly as sent, the empty one included.
        EXPECT_EQ(Run([&] { return std::string(Feedback(Pane()).GetEdit().GetText()); }), c.message);
        EXPECT_TRUE(Run([&] { return Feedback(Pane()).GetSendButton().IsEnabled(); }));
        Run([] { ClsMessageView::Free(); });
    }
    // After every failure the form is still there, so Cancel is what finally closes it.
    ClickOn([&]() -> ClsView& { return Feedback(Pane()).GetCancelButton(); });
    EXPECT_FALSE(FormUp());
}

// A message that could not be sent stays in the form for another try: once the failure is read, by OK, Return or
// Escape, the message has the keys again and typing goes on in it.
TEST_F(FeedbackViewTest, AFailureMessageReadGivesTheFocusBackToTheMessage)
{
    UseFakeServer();
    m_server->Script("POST", "/feedbacks/", { 500, "" });
    RefusingPort refusing;
    struct Case {
        char const* what;
        std::string host;
        std::optional<eKey> read; // none: OK clicked
    };
    Case const cases[] = {
        { "refused by the server, OK clicked", m_server->Host(), std::nullopt },
        { "no connection, Return on the message", "127.0.0.1:" + std::to_string(refusing.Port()), keyReturn },
        { "refused by the server, Escape on the message", m_server->Host(), keyEscape },
    };
    OpenFeedback();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        g_host = c.host.c_str();
        // Clears the field so each round starts from "Hello" alone, as the exact "Hello again"
        // check needs.
        Run([&] { Feedback(Pane()).GetEdit().SetText(""); });
        // Clicks into the field before typing, so the typed text goes to the message.
        ClickOn([&]() -> ClsView& { return Feedback(Pane()).GetEdit(); });
        Type("Hello");
        ClickOn([&]() -> ClsView& { return Feedback(Pane()).GetSendButton(); });
        ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
        // Also waits for the spinner to go, so the key or click that reads the message does not
        // arrive while the attempt is still ending.
        ASSERT_TRUE(Until([&] { return !Feedback(Pane()).GetSpinner().GetParent(); }));
        if (c.read)
            Key(*c.read);
        else
            ASSERT_TRUE(Press("OK"));
        EXPECT_FALSE(Run([] { return ClsMessageView::isShown(); }));
        ASSERT_TRUE(FormUp());
        EXPECT_TRUE(Run([&] { return Feedback(Pane()).GetEdit().HasFocus(); }));
        Type(" again");
        EXPECT_EQ(Run([&] { return std::string(Feedback(Pane()).GetEdit().GetText()); }), "Hello again")
            << "typing reaches the message";
    }
}

// Needs no server, only the layout. With th as the invitation's height: the field starts at th+40
// and is 160 tall, so it ends at th+200. The buttons start 20 below that, at th+220, and the form
// ends 60 below them, at th+280.
TEST_F(FeedbackViewTest, TheLayoutFollowsTheInvitationsHeight)
{
    Start();
    OpenFeedback();
    Run([&] {
        ClsFeedbackView& form = Feedback(Pane());
        // th is measured from the invitation text, so every vertical position below is checked
        // relative to it.
        int const th = form.TextHeight();
        EXPECT_GT(th, 16);
        EXPECT_EQ(int(form.GetWidth().FinalValue()), 350);
        EXPECT_EQ(int(form.GetHeight().FinalValue()), th + 280);
        EXPECT_EQ(int(form.GetEdit().GetY().FinalValue()), th + 40);
        EXPECT_EQ(int(form.GetEdit().GetHeight().FinalValue()), 160);
        EXPECT_EQ(int(form.GetSendButton().GetY().FinalValue()), th + 220);
        EXPECT_EQ(int(form.GetCancelButton().GetY().FinalValue()), th + 220);
        EXPECT_EQ(int(form.GetCancelButton().GetX().FinalValue()), 178);
        EXPECT_TRUE(form.GetEdit().GetFont().IsInitialized()) << "the field can draw its hint and text";
    });
}

TEST_F(FeedbackViewTest, ALongLineWrapsInsideTheFieldAndEscapeCancels)
{
    Start();
    OpenFeedback();
    Type("A long line of feedback that is wider than the field and must wrap onto the lines below it");
    Run([&] {
        ClsEditView& edit = Feedback(Pane()).GetEdit();
        int x = 0, y = 0;
        // Reads where the caret ends after the long line has been typed, which is the end of the
        // text.
        edit.GetCaretPosition(edit.GetCaret(), x, y);
        // s_gap is the field's inner margin. The end must stay inside the width less that margin
        // and lie below the first line.
        EXPECT_LE(x, int(edit.GetWidth().FinalValue()) - ClsEditText::s_gap) << "the end stays inside the field";
        EXPECT_GT(y, ClsEditText::s_gap) << "on a line below the first";
    });
    Key(keyEscape);
    EXPECT_FALSE(FormUp());
}

TEST_F(FeedbackViewTest, TheServerStoresTheFeedbackWithItsItem)
{
    // The one test with the network on. It uses a server process whose database is read back
    // afterwards.
    m_platform.networkAvailable = true;
    ServerProcess& server = ServeProcess();
    Start();
    OpenFeedback();
    Send("More hymns in Welsh, please");
    ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
    EXPECT_EQ(TopModal().message, "Thank you for your feedback.");
    // Joins the feedback's name, its item's name and its value with '|'. One stored item gives
    // exactly one line.
    EXPECT_EQ(server.Sql("SELECT f.name || '|' || i.name || '|' || i.value FROM Feedbacks f JOIN FeedbackItems i ON "
                         "i.idFeedback = f.id;"),
        "App Feedback|Feedback|More hymns in Welsh, please\n");
}

} // namespace
