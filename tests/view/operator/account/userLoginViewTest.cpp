// The sign-in form in the running core against a FakeServer: what it checks before a request, the sign-in request
// and how each kind of reply ends, one request per press, the create button, sign-up where the web site cannot
// take it, and what a connection that cannot be made shows.
#include "view/operator/account/userLoginView.h"

#include "app/serverRequest.h"
#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"
#include "core/storage/recordset.h"
#include "data/client.h"
#include "data/user.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/loopback.h"
#include "tests/view/operator/account/accountFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A caller of the form that counts its callbacks and, as the real callers do, takes the form down while it is up.
class LoginCaller : public ClsView {
public:
    // Counts the call, then removes the sender from its parent's modals if it still has a parent.
    // A form that is already detached is still counted.
    bool OnDone(ClsPointer<ClsView> sender)
    {
        done++;
        if (ClsPointer<ClsView> const parent = sender->GetParent())
            parent->RemoveModal(sender);
        return true;
    }
    // Unlike OnDone it only counts and leaves the form where it is.
    bool OnCancel(ClsPointer<ClsView>)
    {
        cancelled++;
        return true;
    }
    // Both counters are read through Run, on the thread the callbacks come on.
    int done = 0;
    int cancelled = 0;
};

// The link text that ends a sign-in failure message where the store can open. The store-less test
// expects the message without it.
char const* const kMoreInformation = "\n\nClick here for more information...";

class UserLoginViewTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The server synchronisation stays quiet, so the replies scripted here meet the form alone.
        m_platform.networkAvailable = false;
        m_server = &Serve();
        Start();
    }
    void TearDown() override
    {
        // The caller is freed inside Run, on the thread where Open made it, and before the base
        // teardown.
        Run([&] { m_caller.Free(); });
        AccountTest::TearDown();
    }

    // Opens the form in the mode with the test's caller, as the callers do.
    void Open(bool signUp)
    {
        // The caller is made on the first Open and reused after that. Its counts therefore add up
        // across Opens in one test, as the sign-up test's done == 2 relies on.
        Run([&] {
            if (!m_caller)
                m_caller = ClsPointer<LoginCaller>(new LoginCaller);
            // The form is a singleton. Each Open sets its mode and callbacks again before pushing
            // it as a modal.
            ClsPointer<ClsUserLoginView> form = ClsUserLoginView::GetSingleton();
            form->Init(signUp);
            form->SetCallback(m_caller, ViewCallback(&LoginCaller::OnDone), ViewCallback(&LoginCaller::OnCancel));
            ClsView::s_pDefaultModal->PushModal(form);
        });
    }
    // Keeps the requests whose method and path match the given line, in the order received.
    std::vector<FakeServer::Received> Sent(std::string const& line)
    {
        std::vector<FakeServer::Received> sent;
        for (FakeServer::Received const& request : m_server->Requests()) {
            if (request.method + " " + request.path == line)
                sent.push_back(request);
        }
        return sent;
    }
    bool MessageUp()
    {
        return Until([&] { return ClsMessageView::isShown(); });
    }
    void DismissMessage()
    {
        Run([] { ClsMessageView::Free(); });
    }
    // Reads the setting on the loop thread. A key the settings do not hold leaves the value
    // default-constructed.
    ClsString Setting(char const* key)
    {
        return Run([&] {
            ClsString value;
            ClsSettings::GetSingleton()->Get(key, value);
            return value;
        });
    }

    // The first column of the rows the statement gives, one a line; on the loop thread.
    static std::string Stored(char const* sql)
    {
        // Rows are joined by "\n" with no trailing newline. A statement with no rows gives "".
        ClsRecordset rows;
        EXPECT_TRUE(rows.Prepare(sql));
        std::string lines;
        while (rows.GetNextRow(true)) {
            ClsString value;
            rows.GetColumn(0, value);
            lines += (lines.empty() ? "" : "\n") + std::string(value);
        }
        return lines;
    }

    FakeServer* m_server = nullptr;
    ClsPointer<LoginCaller> m_caller;
};

TEST_F(UserLoginViewTest, ValidateNamesTheFirstMissingFieldAndFocusesIt)
{
    // With the store unable to open, Init(true) keeps the sign-up fields inside the form instead
    // of sending the operator to the web site.
    m_platform.canOpenStore = false;
    struct Case {
        bool signUp;
        char const *username, *password, *again, *account, *email;
        char const* message; // empty: passes
        int focus; // 0 user name, 1 password, 2 again, 3 account name, 4 e-mail
    };
    // Sign-in cases leave the last three fields empty and still pass, so only sign-up checks them.
    // Sign-up checks in this order: matching passwords, then account name, then e-mail. "secreT"
    // differs only in case, so the comparison is case-sensitive.
    Case const cases[] = {
        { false, "", "secret", "", "", "", "Please enter username.", 0 },
        { false, "operator", "", "", "", "", "Password cannot be blank.", 1 },
        { false, "operator", "secret", "", "", "", "", 0 },
        { true, "operator", "secret", "secreT", "Grace", "op@example.org", "Passwords do not match.", 2 },
        { true, "operator", "secret", "secret", "", "op@example.org", "Please enter an account name.", 3 },
        { true, "operator", "secret", "secret", "Grace", "", "Please enter email address.", 4 },
        { true, "operator", "secret", "secret", "Grace", "op@example.org", "", 0 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.message);
        Run([&] {
            ClsUserLoginView& form = Form();
            form.Init(c.signUp);
            form.GetUsernameEdit().SetText(c.username);
            form.GetPasswordEdit().SetText(c.password);
            form.GetPasswordAgainEdit().SetText(c.again);
            form.GetAccountNameEdit().SetText(c.account);
            form.GetEmailEdit().SetText(c.email);
            ClsEditView* fields[] = { &form.GetUsernameEdit(), &form.GetPasswordEdit(), &form.GetPasswordAgainEdit(),
                &form.GetAccountNameEdit(), &form.GetEmailEdit() };
            // Validate must return true exactly when no message is expected. The empty string
            // marks a pass.
            EXPECT_EQ(form.Validate(), *c.message == 0);
            std::string const shown
                = ClsMessageView::isShown() ? std::string(ClsMessageView::s_pSingleton->GetMessage()) : "";
            EXPECT_EQ(shown, c.message);
            // Focus is checked only on a failure. In the passing rows focus 0 is never read.
            if (*c.message) {
                EXPECT_TRUE(fields[c.focus]->HasFocus());
            }
            // The message is freed inside the same Run, so the next case starts with none shown.
            ClsMessageView::Free();
        });
    }
}

// The sign-in names this computer by its id and, as ids are small numbers anyone could name, by the identity the
// computer registered with.
TEST_F(UserLoginViewTest, SignsInFromTheWelcomePaneWithTheServersSession)
{
    // Registers this computer as client 3 with its identity. The sign-in then sends the number
    // "3", unlike the unregistered rounds later, which send the name.
    Run([] {
        ClsClient own;
        own.id = 3;
        own.name = "Linux Computer";
        own.identity = "THISCOMPUTERIDENTITY";
        EXPECT_TRUE(own.Insert()) << own.GetError();
        ClsDatabase::GetSingleton()->SetClientId(3);
    });
    m_server->Script("POST", "/sessions/", { 200, SessionJson(41, "ABCDEFGHIJKLMNOPQRST", 3) });
    OpenLogin();
    ASSERT_TRUE(OnTop([]() -> ClsView& { return Form(); }));
    EXPECT_EQ(Run([] { return Form().GetUsernameEdit().HasFocus(); }), true);
    EXPECT_TRUE(Run([] {
        return Form().GetUsernameEdit().GetFont().IsInitialized() && Form().GetPasswordEdit().GetFont().IsInitialized();
    })) << "the fields can draw their hints and text";
    Type("operator");
    // Tab moves from the user name to the password and then to the Login button, which Return then
    // activates.
    Key(keyTab);
    Type("pass word");
    Key(keyTab);
    ASSERT_TRUE(Run([] { return Form().GetLoginButton().HasFocus(); }));
    Key(keyReturn);
    ASSERT_TRUE(Until([] { return CurrentSessionId() == ServerId(41); }));
    // OpenLogin, not Open, opened this form, so the pane's own done callback removes it rather
    // than LoginCaller.
    EXPECT_TRUE(Until([&] { return TopView() == nullptr; })) << "the pane's done callback took the form down";

    std::vector<FakeServer::Received> const sent = Sent("POST /sessions/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Header("username"), "operator");
    EXPECT_EQ(sent[0].Header("password"), "pass word");
    EXPECT_EQ(sent[0].Header("client"), "3");
    EXPECT_EQ(sent[0].Header("identity"), "THISCOMPUTERIDENTITY");
    EXPECT_EQ(sent[0].host, m_server->Host());
    // The credentials and the computer's identity travel in headers. The body stays empty.
    EXPECT_EQ(sent[0].body, "");
    EXPECT_EQ(std::string(Setting("session")), std::to_string(ServerId(41)));
    EXPECT_EQ(Run([] { return std::string(ClsSession::GetCurrentSession()->value); }), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(Run([] { return std::string(ClsSession::GetCurrentSession()->user->username); }), "operator");
    EXPECT_TRUE(Until([&] { return !Pane().GetLogInButton().GetParent(); })) << "the pane follows the sign-in";
}

TEST_F(UserLoginViewTest, ReturnInAFieldSignsInAndEscapeCancels)
{
    m_server->Script("POST", "/sessions/", { 200, SessionJson(41) });
    OpenLogin();
    ASSERT_TRUE(OnTop([]() -> ClsView& { return Form(); }));
    Type("operator");
    Key(keyTab);
    Type("secret");
    // Return in the password field signs in directly, without tabbing to the Login button first.
    Key(keyReturn);
    ASSERT_TRUE(Until([] { return CurrentSessionId() == ServerId(41); }));
    std::vector<FakeServer::Received> const sent = Sent("POST /sessions/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Header("password"), "secret");

    // Opened again with the test's caller, so that Escape can be counted as exactly one cancel.
    Open(false);
    Key(keyEscape);
    EXPECT_EQ(Run([&] { return m_caller->cancelled; }), 1);
}

TEST_F(UserLoginViewTest, TheReplyDecidesBetweenSignedInAMessageAndTheSignedInComputers)
{
    // The page the message link must open, checked after the loop.
    std::string const account = "https://" + m_server->Host() + "/account";
    std::string const object = SessionJson(51);
    std::string const array = "[" + SessionJson(52) + "]";
    // Ids are (client << 32) + n: past 2^31 - 1, or below 1, this computer's would fall in another's range.
    std::string const pastTheHighest = SessionJson(53, "ABCDEFGHIJKLMNOPQRST", 4294967298LL);
    // The ids are explicit: 4294967298 is 2^32 + 2, and 2147483648 is 2^31, the first value past
    // 2147483647. -3 is below 1, and 2147483647 itself must be accepted.
    std::string const firstPast = SessionJson(56, "ABCDEFGHIJKLMNOPQRST", 2147483648LL);
    std::string const negative = SessionJson(54, "ABCDEFGHIJKLMNOPQRST", -3);
    std::string const highest = SessionJson(55, "ABCDEFGHIJKLMNOPQRST", 2147483647LL);
    struct Case {
        char const* what;
        int status;
        char const* body;
        bool drop; // the connection closes instead of answering
        char const* message; // empty: signed in, or the signed-in computers view
        bool computers;
        long long number; // the computer's number afterwards; 0 for none
    };
    // The two successful shapes end with kSignedInClient. "too many computers" shows the computers
    // view instead of a message. "line ends" expects a single newline in the reply shown as a
    // blank line.
    Case const cases[] = {
        { "an object", 200, object.c_str(), false, "", false, kSignedInClient },
        { "an array of one", 200, array.c_str(), false, "", false, kSignedInClient },
        { "an empty array", 200, "[]", false, "Login failed; 'The server's reply holds no session.'.", false, 0 },
        { "not JSON", 200, "<html>busy</html>", false, "Login failed; 'The server's reply could not be read.'.", false,
            0 },
        { "a refusal", 400, "Incorrect password", false, "Login failed; 'Incorrect password'.", false, 0 },
        { "line ends", 400, "First line\nSecond line", false, "Login failed; 'First line\n\nSecond line'.", false, 0 },
        { "no body", 400, "", false, "Login failed; ''.", false, 0 },
        { "a dropped connection", 200, "", true, "Login failed; ''.", false, 0 },
        { "too many computers", 400,
            "Maximum number of sessions reached.\nPlease logout of another client to continue.", false, "", true, 0 },
        { "a number past the highest", 200, pastTheHighest.c_str(), false,
            "Login failed; 'The server gave this computer the number 4294967298, which it cannot use: a computer's "
            "number lies between 1 and 2147483647.'.",
            false, 0 },
        { "the first number past the highest", 200, firstPast.c_str(), false,
            "Login failed; 'The server gave this computer the number 2147483648, which it cannot use: a computer's "
            "number lies between 1 and 2147483647.'.",
            false, 0 },
        { "a negative number", 200, negative.c_str(), false,
            "Login failed; 'The server gave this computer the number -3, which it cannot use: a computer's number "
            "lies between 1 and 2147483647.'.",
            false, 0 },
        { "the highest number", 200, highest.c_str(), false, "", false, 2147483647LL },
    };
    // Each reply answers the sign-in of a computer that has no number yet, which names itself by its identity.
    for (Case const& c : cases) {
        // Each round clears the session and the message, forgets the registration and sets the
        // client id to 0. Every reply therefore meets a computer with no number.
        SCOPED_TRACE(c.what);
        Run([] {
            ClsSession::SetCurrentSession(ClsSession());
            ClsMessageView::Free();
            ASSERT_TRUE(ClsClient::ForgetRegistration());
            ClsDatabase::GetSingleton()->SetClientId(0);
        });
        FakeServer::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        // With close set, the server drops the connection instead of answering. That ends in the
        // same empty reason as a 400 with no body.
        reply.close = c.drop;
        m_server->Script("POST", "/sessions/", reply);
        Open(false);
        LogIn("operator", "secret");
        ASSERT_TRUE(AttemptEnded());
        // Signed in means no message and no computers view. Only the object, the array of one and
        // the highest number qualify.
        bool const signedIn = *c.message == 0 && !c.computers;
        EXPECT_EQ(Run([] { return CurrentSessionId() != 0; }), signedIn);
        FakeServer::Received const sent = Sent("POST /sessions/").back();
        EXPECT_EQ(sent.Header("client"), "Linux Computer");
        // An unregistered computer sends its name as the client, plus an identity of the fixed
        // length.
        EXPECT_EQ(sent.Header("identity").size(), ClsClient::kIdentityLength);
        EXPECT_EQ(Run([] { return (long long)ClsDatabase::GetSingleton()->GetClientId(); }), c.number);
        // A Clients row of "number,identity" is expected only when a number was taken. Otherwise
        // the table must be empty.
        std::string const registered = c.number ? std::to_string(c.number) + "," + sent.Header("identity") : "";
        EXPECT_EQ(Run([] { return Stored("SELECT id || ',' || identity FROM Clients"); }), registered);
        if (!signedIn) {
            // A failed attempt, the computers view included, leaves no row in Sessions.
            EXPECT_EQ(Run([] { return Stored("SELECT count(*) FROM Sessions"); }), "0");
        }
        if (signedIn) {
            EXPECT_EQ(TopModal().message, "");
        }
        EXPECT_EQ(Run([&] { return TopView() == &Form().GetSessionsView(); }), c.computers);
        if (*c.message) {
            ASSERT_TRUE(MessageUp());
            ScreenModal const modal = TopModal();
            EXPECT_EQ(modal.title, "PsalmLantern Store.");
            EXPECT_EQ(modal.message, std::string(c.message) + kMoreInformation);
            EXPECT_TRUE(Run([] { return Form().GetLoginButton().IsEnabled(); })) << "armed again";
            EXPECT_TRUE(Run([] { return Form().GetParent().Get() != nullptr; })) << "the form stays";
        }
        // Cleanup between rounds: the computers view is left through its own Cancel, and otherwise
        // the form is removed if it is still up.
        Run([&] {
            if (c.computers)
                Form().GetSessionsView().GetCancelButton().Activate();
            else if (Form().GetParent())
                Form().GetParent()->RemoveModal(Form().GetThis());
        });
    }
    // The link of the last message leads to the account page.
    Run([] { ClsSession::SetCurrentSession(ClsSession()); });
    // One more refusal after the loop, to check where the last message's link leads.
    m_server->Script("POST", "/sessions/", { 400, "Incorrect password" });
    Open(false);
    LogIn("operator", "secret");
    ASSERT_TRUE(MessageUp());
    // The click falls inside the message. m_platform.opened records what the platform was asked to
    // open.
    Run([] { ClsMessageView::s_pSingleton->OnClick(20, 30); });
    EXPECT_EQ(m_platform.opened, std::vector<std::string> { account });
}

TEST_F(UserLoginViewTest, AFailureOnAStoreLessPlatformHasNoLink)
{
    // A store-less platform: the failure message has no link suffix, and a click on it opens
    // nothing.
    m_platform.canOpenStore = false;
    m_server->Script("POST", "/sessions/", { 400, "Incorrect password" });
    Open(false);
    LogIn("operator", "secret");
    ASSERT_TRUE(MessageUp());
    EXPECT_EQ(TopModal().message, "Login failed; 'Incorrect password'.");
    Run([] { ClsMessageView::s_pSingleton->OnClick(20, 30); });
    EXPECT_TRUE(m_platform.opened.empty());
}

// In a lock-out the operator tries password after password: once the failure is read, by OK or by Return, the
// field they were in has the keys again, however the attempt began.
TEST_F(UserLoginViewTest, AFailureMessageReadGivesTheFocusBackToTheFieldTheOperatorWasIn)
{
    using Field = ClsEditView& (*)();
    // Captureless lambdas convert to the plain function pointer Field, so a case can hold one.
    Field const username = []() -> ClsEditView& { return Form().GetUsernameEdit(); };
    Field const password = []() -> ClsEditView& { return Form().GetPasswordEdit(); };
    struct Case {
        char const* what;
        Field field; // the one the operator is in when the attempt begins
        bool clickLogin; // else Return in the field
        bool clickOK; // else Return on the message
    };
    Case const cases[] = {
        { "Return in the password, Return on the message", password, false, false },
        { "Login clicked from the password, OK clicked", password, true, true },
        { "Return in the user name, OK clicked", username, false, true },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        m_server->Script("POST", "/sessions/", { 400, "Incorrect password" });
        Open(false);
        // Open puts the focus in the user name. Tab moves it to the password before the chosen
        // field is clicked.
        Type("operator");
        Key(keyTab);
        Type("secret");
        ClickOn([&]() -> ClsView& { return c.field(); });
        ASSERT_TRUE(Run([&] { return c.field().HasFocus(); }));
        if (c.clickLogin)
            ClickOn([]() -> ClsView& { return Form().GetLoginButton(); });
        else
            Key(keyReturn);
        ASSERT_TRUE(AttemptEnded());
        ASSERT_TRUE(MessageUp());
        if (c.clickOK)
            ASSERT_TRUE(Press("OK"));
        else
            Key(keyReturn);
        EXPECT_FALSE(Run([] { return ClsMessageView::isShown(); }));
        EXPECT_TRUE(Run([&] { return c.field().HasFocus(); }));
        // The text is read after the message is closed, so the "!" check tests only what typing
        // adds.
        std::string const before = Run([&] { return std::string(c.field().GetText()); });
        Type("!");
        EXPECT_EQ(Run([&] { return std::string(c.field().GetText()); }), before + "!") << "typing reaches it";
        // The form is removed between rounds so the next Open pushes it fresh.
        Run([] {
            if (Form().GetParent())
                Form().GetParent()->RemoveModal(Form().GetThis());
        });
    }
}

TEST_F(UserLoginViewTest, LoginPressedTwiceQuicklySendsOneRequest)
{
    // Held until Release, so the second click comes while the first sign-in is still waiting.
    FakeServer::Reply held { 200, SessionJson(61) };
    held.held = true;
    m_server->Script("POST", "/sessions/", held);
    Open(false);
    LogIn("operator", "secret");
    EXPECT_FALSE(Run([] { return Form().GetLoginButton().IsEnabled(); }));
    ClickOn([]() -> ClsView& { return Form().GetLoginButton(); });
    m_server->Release();
    ASSERT_TRUE(Until([] { return CurrentSessionId() == ServerId(61); }));
    EXPECT_EQ(Sent("POST /sessions/").size(), 1u);
    // One request and exactly one done callback, however many clicks.
    EXPECT_EQ(Run([&] { return m_caller->done; }), 1);
}

TEST_F(UserLoginViewTest, ASecondLoginWhileTheFirstConnectionStillClosesGoesOut)
{
    // The server keeps the first attempt's connection after its answer, so its orderly close cannot end.
    FakeServer::Reply refused { 400, "Incorrect password" };
    // With linger, the server keeps the connection open after answering.
    refused.linger = true;
    m_server->Script("POST", "/sessions/", refused);
    Open(false);
    LogIn("operator", "wrong");
    ASSERT_TRUE(MessageUp());
    EXPECT_EQ(TopModal().message, std::string("Login failed; 'Incorrect password'.") + kMoreInformation);
    DismissMessage();
    // One request is still alive after its answer, because its connection has not finished
    // closing.
    EXPECT_EQ(Run([] { return ClsServerRequest::GetCount(); }), 1u) << "the first connection still closes";

    // The form stayed up after the failure, so the second attempt goes from it without opening it
    // again.
    m_server->Script("POST", "/sessions/", { 200, SessionJson(81) });
    LogIn("operator", "secret");
    ASSERT_TRUE(Until([] { return CurrentSessionId() == ServerId(81); }));
    EXPECT_EQ(Run([&] { return m_caller->done; }), 1);
    EXPECT_EQ(Sent("POST /sessions/").size(), 2u);
    // Two connections: the second attempt opened its own rather than waiting for the lingering
    // first one.
    EXPECT_EQ(m_server->Connections(), 2);
    EXPECT_TRUE(Until([] { return ClsServerRequest::GetCount() == 1; }))
        << "the second request went once the server closed its connection";
}

TEST_F(UserLoginViewTest, ConnectionsThatCannotBeMadeSaySo)
{
    // Opened once. Each failure keeps the form, and the next case signs in from it again.
    Open(false);
    struct Case {
        char const* what;
        std::string host;
        bool configured;
        std::string message;
    };
    RefusingPort refusing;
    std::string const refused = "127.0.0.1:" + std::to_string(refusing.Port());
    FakeServer untrusted(Certificates().untrustedLocalhost.chain, Certificates().untrustedLocalhost.key);
    for (Case const& c : { Case { "offline", refused, false, "Cannot create connection to PsalmLantern server" },
             Case { "refused", refused, true, "Could not connect to PsalmLantern server." },
             Case { "a certificate from an unknown CA", untrusted.Host(), true,
                 "Could not connect to PsalmLantern server.\n\nThe certificate of " + untrusted.Host()
                     + " is not trusted." } }) {
        SCOPED_TRACE(c.what);
        // g_host points into the host of a case in the braced list. The list's array lives until
        // the loop ends, which covers each request.
        g_host = c.host.c_str();
        g_hostConfigured = c.configured;
        LogIn("operator", "secret");
        ASSERT_TRUE(MessageUp());
        ASSERT_TRUE(AttemptEnded());
        ScreenModal const modal = TopModal();
        EXPECT_EQ(modal.title, "Error");
        EXPECT_EQ(modal.message, c.message);
        EXPECT_TRUE(Run([] { return Form().GetLoginButton().IsEnabled(); }));
        DismissMessage();
    }
}

TEST_F(UserLoginViewTest, TheCreateButtonFollowsAllowRegister)
{
    // Sets allowRegister, then runs Init again and reads the form height, whether Create has a
    // parent, and the Y of Login and of Create.
    auto layout = [&](char const* allow) {
        SetSetting("allowRegister", allow);
        return Run([] {
            ClsUserLoginView& form = Form();
            form.Init(false);
            return std::make_tuple(int(form.GetHeight().FinalValue()),
                form.GetCreateButton().GetParent().Get() != nullptr, int(form.GetLoginButton().GetY().FinalValue()),
                int(form.GetCreateButton().GetY().FinalValue()));
        });
    };
    auto const [heightOff, createOff, loginOff, unusedOff] = layout("0");
    auto const [heightOn, createOn, loginOn, createY] = layout("1");
    (void)unusedOff;
    EXPECT_FALSE(createOff);
    EXPECT_TRUE(createOn);
    // Allowing sign-up adds 80 to the form's height. Create sits 80 below Login's top, and Login
    // itself does not move.
    EXPECT_EQ(heightOn, heightOff + 80);
    EXPECT_EQ(loginOn, loginOff);
    EXPECT_EQ(createY, loginOn + 80) << "40 below the Login row";
    // Setting it back to "0" and running Init again takes Create away.
    EXPECT_FALSE(std::get<1>(layout("0"))) << "taken away again";
}

TEST_F(UserLoginViewTest, SignUpGoesToTheWebSiteWhereTheStoreOpens)
{
    Open(true);
    // Where the store can open, Open(true) sends the operator to the server host's /register page.
    // The form stays in sign-in mode with its sign-in title and button.
    EXPECT_EQ(m_platform.opened, std::vector<std::string> { "https://" + m_server->Host() + "/register" });
    EXPECT_FALSE(Run([] { return Form().IsRegister(); }));
    EXPECT_EQ(Run([] { return std::string(Form().GetTitle()); }), "Log into your PsalmLantern account:");
    EXPECT_EQ(Run([] { return std::string(Form().GetLoginButton().GetTitle().Lower()); }), "login");
}

TEST_F(UserLoginViewTest, SignUpInTheFormCreatesTheAccountAndSignsInOnTheSameConnection)
{
    // A store-less platform with sign-up allowed, so the account is created inside the form.
    m_platform.canOpenStore = false;
    SetSetting("allowRegister", "1");
    // Two replies are scripted: /users/ answers the sign-up with an id, and /sessions/ answers the
    // sign-in that follows.
    m_server->Script("POST", "/users/", { 200, "{\"id\":7}" });
    m_server->Script("POST", "/sessions/", { 200, SessionJson(71) });
    Open(false);
    // Create switches the form to sign-up and takes its own button away.
    ClickOn([]() -> ClsView& { return Form().GetCreateButton(); });
    ASSERT_TRUE(Run([] { return Form().IsRegister(); }));
    EXPECT_EQ(Run([] { return Form().GetCreateButton().GetParent().Get(); }), nullptr);
    SetText([]() -> ClsEditView& { return Form().GetUsernameEdit(); }, "operator");
    SetText([]() -> ClsEditView& { return Form().GetPasswordEdit(); }, "secret");
    SetText([]() -> ClsEditView& { return Form().GetPasswordAgainEdit(); }, "secret");
    SetText([]() -> ClsEditView& { return Form().GetAccountNameEdit(); }, "Grace Chapel");
    SetText([]() -> ClsEditView& { return Form().GetEmailEdit(); }, "office@grace.example");
    ClickOn([]() -> ClsView& { return Form().GetLoginButton(); });
    ASSERT_TRUE(Until([] { return CurrentSessionId() == ServerId(71); }));
    // The sign-up flow is expected to reach the caller's done callback twice.
    ASSERT_TRUE(Until([&] { return m_caller->done == 2; }));

    std::vector<FakeServer::Received> const users = Sent("POST /users/");
    ASSERT_EQ(users.size(), 1u);
    // The expected body is the record's own ToJson, printed with the same printer. It is compared
    // as exact text, so field order and spacing must match the form's serialisation.
    ClsUser expected;
    expected.username = "operator";
    expected.email = "office@grace.example";
    expected.password = "secret";
    expected.name = "Grace Chapel";
    ClsJson json;
    expected.ToJson(json);
    ClsString text;
    ClsJsonPrinter().Print(json, text, false);
    EXPECT_EQ(users[0].body, std::string(text));
    std::vector<FakeServer::Received> const sessions = Sent("POST /sessions/");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].Header("username"), "operator");
    // The sign-up and the sign-in share one connection, identified by the id the fake server gives
    // it.
    EXPECT_EQ(sessions[0].connection, users[0].connection) << "both on one connection";
    // A computer without a number registers with the sign-in that follows the sign-up.
    EXPECT_EQ(sessions[0].Header("client"), "Linux Computer");
    EXPECT_EQ(Run([] { return (long long)ClsDatabase::GetSingleton()->GetClientId(); }), kSignedInClient);
}

TEST_F(UserLoginViewTest, CancelCallsTheCancelCallback)
{
    Open(false);
    ClickOn([]() -> ClsView& { return Form().GetCancelButton(); });
    EXPECT_EQ(Run([&] { return m_caller->cancelled; }), 1);
    // Cancel sends no sign-in request.
    EXPECT_TRUE(Sent("POST /sessions/").empty());
}

TEST_F(UserLoginViewTest, AStaleLocalSessionOfTheSameIdGivesWayAndASuccessfulReplyIsNeverShown)
{
    // A row left from an earlier sign-in holds the id the server hands out again.
    Run([] {
        // A stale row is stored under id 41 with client 0, then the current session is cleared, so
        // the row is found only in the table.
        ClsJson json;
        ClsString error;
        ASSERT_TRUE(ClsJsonParser().Parse(SessionJson(41, "STALETOKENSTALETOKEN", 0).c_str(), json, error));
        ClsSession stale;
        ASSERT_TRUE(stale.FromJson(json));
        ASSERT_TRUE(stale.Insert());
        ClsSession::SetCurrentSession(ClsSession());
    });
    // Returns every stored value for the id, so a duplicate row would show up as two entries.
    auto stored = [&](long long id) {
        return Run([&] {
            ClsRecordset rows;
            std::vector<std::string> values;
            EXPECT_TRUE(
                rows.Prepare(("SELECT value FROM Sessions WHERE id = " + std::to_string(ServerId(id))).c_str()));
            while (rows.GetNextRow(true)) {
                ClsString value;
                rows.GetColumn(0, value);
                values.push_back(std::string(value));
            }
            return values;
        });
    };
    ASSERT_EQ(stored(41), std::vector<std::string> { "STALETOKENSTALETOKEN" });
    // The fresh reply reuses id 41 with a new token. The stale row must give way to it.
    m_server->Script("POST", "/sessions/", { 200, SessionJson(41, "FRESHTOKENFRESHTOKEN") });
    Open(false);
    LogIn("operator", "secret");
    ASSERT_TRUE(Until([] { return CurrentSessionId() == ServerId(41); }));
    EXPECT_EQ(Run([] { return std::string(ClsSession::GetCurrentSession()->value); }), "FRESHTOKENFRESHTOKEN");
    EXPECT_EQ(stored(41), std::vector<std::string> { "FRESHTOKENFRESHTOKEN" }) << "the stale row replaced";
    EXPECT_EQ(std::string(Setting("session")), std::to_string(ServerId(41)));
    // A successful sign-in shows no message at all.
    EXPECT_FALSE(Run([] { return ClsMessageView::isShown(); }));

    // A session this computer cannot store, from a sign-in that registers the computer: the reason is told, never the
    // reply that holds the secret, and the computer takes no number without the session that gave it.
    Run([] {
        ClsSession::SetCurrentSession(ClsSession());
        ASSERT_TRUE(ClsClient::ForgetRegistration());
        ClsDatabase::GetSingleton()->SetClientId(0);
        // The trigger aborts every insert into Sessions, so storing the new session fails.
        ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
            "CREATE TRIGGER refuse BEFORE INSERT ON Sessions BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    m_server->Script("POST", "/sessions/", { 200, SessionJson(42, "SECRETSECRETSECRETSE") });
    Open(false);
    // Standard error is captured during the attempt, to check that the token from the reply is
    // never written there.
    std::string const traced = StderrDuring([&] {
        LogIn("operator", "secret");
        ASSERT_TRUE(MessageUp());
        ASSERT_TRUE(AttemptEnded());
    });
    ScreenModal const modal = TopModal();
    EXPECT_EQ(modal.title, "PsalmLantern Store.");
    EXPECT_EQ(modal.message,
        std::string("Login failed; 'The session could not be stored on this computer.'.") + kMoreInformation);
    EXPECT_EQ(traced.find("SECRET"), std::string::npos) << traced;
    EXPECT_EQ(CurrentSessionId(), 0);
    EXPECT_TRUE(stored(42).empty());
    // The failed storage also takes back the registration. No Clients row is stored and the client
    // id stays 0.
    EXPECT_EQ(Run([] { return Stored("SELECT count(*) FROM Clients"); }), "0");
    EXPECT_EQ(Run([] { return ClsDatabase::GetSingleton()->GetClientId(); }), 0);
    EXPECT_TRUE(Run([] { return Form().GetLoginButton().IsEnabled(); })) << "armed again";
}

} // namespace
