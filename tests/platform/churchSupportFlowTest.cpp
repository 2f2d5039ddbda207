// A church's support and purchase, each one story through the program as a new user lives it: the operator
// window driven through the screen harness where the operator acts, the program's own server as a process of its
// own, the mail server and Stripe as peers, every one on 127.0.0.1. The other computers of the church sign in as
// the program does on them, with curl; the account and the order are made as the web pages make them.
#include "core/base/trace.h"
#include "core/system/crashDump.h"
#include "data/session.h"
#include "tests/support/core/childProcess.h"
#include "tests/support/core/mailPeer.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/stripeStore.h"
#include "tests/view/operator/account/accountFixture.h"
#include "view/operator/account/feedbackView.h"
#include "view/operator/account/userSessionsView.h"
#include "view/operator/prepareView.h"
#include "view/operator/settings/settingsView.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The church's account, as its sign-up page makes it.
constexpr char const* kUsername = "stmarks";
constexpr char const* kPassword = "psalm 23";
constexpr char const* kEmail = "office@stmarks.example.org";

class ChurchSupportFlowTest : public AccountTest {
protected:
    void TearDown() override
    {
        AccountTest::TearDown();
        if (m_logOpen)
            CloseLogFile();
    }

    // The account made as the sign-up page makes it: the reply's status.
    static std::string SignUp(ServerProcess const& server)
    {
        return server.Curl("/users/",
            "-o /dev/null -w '%{http_code}' -d '{\"username\":\"" + std::string(kUsername) + "\",\"email\":\"" + kEmail
                + "\",\"password\":\"" + kPassword + "\",\"name\":\"St Marks\"}'");
    }
    // Another computer of the church signing in, new to the server, which registers it with the sign-in and the
    // identity it carries: the reply's body, a blank and its status.
    static std::string SignInElsewhere(ServerProcess const& server, std::string const& computer)
    {
        return server.Curl("/sessions/",
            "-w ' %{http_code}' -X POST -H 'username: " + std::string(kUsername) + "' -H 'password: " + kPassword
                + "' -H 'client: " + computer + "' -H 'identity: " + ServerProcess::Identity(computer) + "'");
    }
    static std::string ComputersSignedIn(ServerProcess const& server)
    {
        return server.Sql("SELECT count(*) FROM Sessions WHERE idClient IS NOT NULL;");
    }

    // The program's start, until the server knows this computer and the start-up downloads have ended.
    void StartRegistered()
    {
        Start(kWidth, 1000);
        ASSERT_TRUE(Until([] {
            return ClsDatabase::GetSingleton()->GetClientId() != 0
                && ClsDataManager::GetSingleton()->GetQueue().IsEmpty();
        }));
    }
    // The welcome pane's "Log In", the account's name and password typed and Login pressed, until the attempt
    // has ended.
    void LogInFromThePane()
    {
        Run([&] { Root().GetLeftRight().ShowRight(ClsPointer<ClsView>()); });
        OpenLogin();
        LogIn(kUsername, kPassword);
        ASSERT_TRUE(AttemptEnded());
    }
    std::string Token()
    {
        return Run([] { return std::string(ClsSession::GetCurrentSession()->value); });
    }

    // The Settings tab's screen, shown on the prepare side.
    ClsSettingsView& ShowSettings()
    {
        Run([&] {
            Root().GetLeftRight().ShowLeft(ClsPointer<ClsView>());
            Root().GetPrepare().ShowSettings();
        });
        Settle();
        return *Run([&] {
            return dynamic_cast<ClsSettingsView*>(
                Root().GetPrepare().GetStack(3)->GetStack().GetHead()->data.view.Get());
        });
    }
    // Clicks the settings screen's row of the tag where it is shown, scrolled into view first.
    void ClickSetting(ClsSettingsView& screen, int tag)
    {
        std::vector<ScreenRow> const rows = Rows(screen);
        auto const row
            = std::find_if(rows.begin(), rows.end(), [&](ScreenRow const& shown) { return shown.tag == tag; });
        ASSERT_NE(row, rows.end()) << tag;
        Run([&] {
            ClsPointer<ClsTableRowView> shown;
            if (screen.GetRow(row->section, row->row, shown))
                screen.ScrollRowIntoView(shown);
        });
        Settle();
        // A frame moves the scroll to where its animation has come.
        Frame();
        ClickRow(screen, row->section, row->row);
    }

    // The mails whose subject line is the text, once there are that many (kPatience at most).
    static std::vector<SpooledMail> MailsTitled(MailPeer const& mail, std::string const& subject, size_t count)
    {
        std::vector<SpooledMail> titled;
        auto const deadline = std::chrono::steady_clock::now() + kPatience;
        do {
            titled.clear();
            for (SpooledMail const& spooled : mail.Mails()) {
                if (spooled.text.find("\r\nSubject: " + subject + "\r\n") != std::string::npos)
                    titled.push_back(spooled);
            }
            if (titled.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return titled;
    }
    // Whether support heard of the uploads once, from the notice of one of them with the account that sent it, which
    // says that the church's next uploads within ten minutes are stored without a notice of their own.
    static void ExpectAnnouncedOnce(MailPeer const& mail, std::vector<std::string> const& uploads)
    {
        std::vector<SpooledMail> const notices = MailsTitled(mail, "PsalmLantern Application Diagnostics 1.0.2 (3)", 1);
        ASSERT_EQ(notices.size(), 1u);
        std::string const& notice = notices[0].text;
        EXPECT_EQ(notices[0].to, "support@example.org");
        EXPECT_TRUE(std::any_of(uploads.begin(), uploads.end(), [&](std::string const& upload) {
            return notice.find("Stored as</b> : uploads/" + std::filesystem::path(upload).filename().string())
                != std::string::npos;
        })) << notice;
        EXPECT_NE(notice.find("St Marks &lt;" + std::string(kEmail) + "&gt;"), std::string::npos) << notice;
        EXPECT_NE(notice.find("Uploads from the same address within 10 minutes are stored without a notice."),
            std::string::npos)
            << notice;
    }
    // The archives in the server's "uploads/", by name.
    static std::vector<std::string> Uploads(ServerProcess const& server)
    {
        std::vector<std::string> names;
        if (std::filesystem::exists(server.File("uploads"))) {
            for (auto const& entry : std::filesystem::directory_iterator(server.File("uploads")))
                names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Dumps() const { return FilesStartingWith("psalmlantern"); }

    void OpenLog()
    {
        OpenLogFile(File("PsalmLantern.log").c_str(), false);
        m_logOpen = true;
    }

private:
    bool m_logOpen = false;
};

// Signed in, the church sends feedback from the welcome pane and diagnostics from the settings screen; after a
// crash the next start offers the dump. Each reaches the support staff: the feedback as a mail they can answer,
// the log, a copy of the database without the session's token and the dump in the server's uploads, announced by
// one mail, as the uploads of one address are within ten minutes.
TEST_F(ChurchSupportFlowTest, FeedbackDiagnosticsAndACrashDumpReachSupport)
{
    MailPeer mail(Certificates().localhost.chain, Certificates().localhost.key);
    ServerProcess& server = ServeProcess(mail.ServerSettings());
    ASSERT_EQ(SignUp(server), "200");
    OpenLog();
    ASSERT_NO_FATAL_FAILURE(StartRegistered());
    ASSERT_NO_FATAL_FAILURE(LogInFromThePane());
    std::string const token = Token();
    ASSERT_EQ(token.size(), 20u);

    ClickOn([&]() -> ClsView& { return Pane().GetFeedbackButton(); });
    SetText([&]() -> ClsEditView& { return Pane().GetFeedback().GetEdit(); }, "The fade between verses\nis too quick");
    ClickOn([&]() -> ClsView& { return Pane().GetFeedback().GetSendButton(); });
    ASSERT_TRUE(Until([] { return ClsMessageView::isShown(); }));
    EXPECT_EQ(TopModal().message, "Thank you for your feedback.");
    ASSERT_TRUE(Press("OK"));
    std::vector<SpooledMail> const feedback = MailsTitled(mail, "PsalmLantern App Feedback", 1);
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0].to, "support@example.org");
    EXPECT_NE(feedback[0].text.find("\r\nReply-to: " + std::string(kEmail) + "\r\n"), std::string::npos)
        << feedback[0].text;
    EXPECT_NE(feedback[0].text.find("The fade between verses<br>is too quick"), std::string::npos) << feedback[0].text;

    Trace("Before the diagnostics\n");
    ClsSettingsView& settings = ShowSettings();
    ASSERT_NO_FATAL_FAILURE(ClickSetting(settings, ClsSettingsView::rowDiagnostics));
    ASSERT_EQ(TopModal().title, "Diagnostics");
    ASSERT_TRUE(Press("Yes"));
    EXPECT_EQ(TopModal().message, "Successfully sent application diagnostics to PsalmLantern");
    ASSERT_TRUE(Press("OK"));
    std::vector<std::string> const uploads = Uploads(server);
    ASSERT_EQ(uploads.size(), 2u);
    // Named by the second they came and random letters: the database is the archive that holds it.
    std::string log = uploads[0], database = uploads[1];
    if (RunCommand("unzip -l '" + log + "'").find("client.db") != std::string::npos)
        std::swap(log, database);
    EXPECT_NE(RunCommand("unzip -p '" + log + "' PsalmLantern.log").find("Before the diagnostics"), std::string::npos);
    TempFolder unpacked;
    RunCommand("unzip -o -q '" + database + "' client.db -d '" + unpacked.Path() + "'");
    std::string const copy = unpacked.File("client.db");
    EXPECT_EQ(RunCommand("sqlite3 '" + copy + "' 'PRAGMA integrity_check'"), "ok\n");
    EXPECT_EQ(RunCommand("sqlite3 '" + copy + "' \"SELECT count(*) || ' ' || max(value) FROM Sessions\""), "1 \n");
    std::ifstream bytes(copy, std::ios::binary);
    std::string const copied((std::istreambuf_iterator<char>(bytes)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copied.find(token), std::string::npos);
    ExpectAnnouncedOnce(mail, uploads);

    // The program went down with a fault; its handler left the dump for the next start.
    Stop();
    std::ofstream(File(g_crashDumpFile)) << "0   0x401000 main + 16\n";
    Start(kWidth, 1000);
    ScreenModal const offer = TopModal();
    EXPECT_EQ(offer.title, "Diagnostics");
    EXPECT_NE(offer.message.find("PsalmLantern quit unexpectedly."), std::string::npos) << offer.message;
    ASSERT_TRUE(Press("Yes"));
    std::vector<std::string> const dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(dumps[0].starts_with("psalmlantern-(")) << dumps[0];
    std::vector<std::string> const after = Uploads(server);
    std::vector<std::string> dump;
    std::set_difference(after.begin(), after.end(), uploads.begin(), uploads.end(), std::back_inserter(dump));
    ASSERT_EQ(dump.size(), 1u);
    EXPECT_EQ(RunCommand("unzip -p '" + dump[0] + "' psalmlantern.dmp"), "0   0x401000 main + 16\n");
    ExpectAnnouncedOnce(mail, after);
}

// The church buys a plan on the store's page while three computers, its allowance, are signed in; the next start
// downloads the subscription and the allowance of five, and two more computers get in. A sixth is turned away:
// the program, signed out from its settings screen while a fifth took its place, lists the five at its sign-in.
TEST_F(ChurchSupportFlowTest, APlanBoughtLetsFiveComputersSignIn)
{
    StripeStore store(Certificates().localhost);
    ServerProcess& server = ServeProcess(store.ServerSettings());
    ASSERT_EQ(SignUp(server), "200");
    StripeStore::AddPlanAndAddress(server);
    ASSERT_NO_FATAL_FAILURE(StartRegistered());
    ASSERT_NO_FATAL_FAILURE(LogInFromThePane());
    ASSERT_NE(Run([] { return CurrentSessionId(); }), 0);
    for (char const* computer : { "Hall desktop", "Vestry laptop" })
        EXPECT_TRUE(SignInElsewhere(server, computer).ends_with(" 200")) << computer;
    std::string const refused = SignInElsewhere(server, "Office tablet");
    EXPECT_EQ(refused, "Maximum number of sessions reached.\nPlease logout of another client to continue. 400");
    EXPECT_EQ(ComputersSignedIn(server), "3\n");

    ASSERT_NO_FATAL_FAILURE(store.Buy(server, Token()));

    Stop();
    ASSERT_NO_FATAL_FAILURE(StartRegistered());
    std::string const stored = "sqlite3 '" + File("client.db") + "' ";
    EXPECT_EQ(RunCommand(stored + "'SELECT maxClients FROM Users'"), "5\n");
    EXPECT_EQ(RunCommand(stored + "\"SELECT stripeCode || ' ' || status || ' ' || validUntil FROM Subscriptions\""),
        "sub_op 1 " + StripeStore::ValidUntil() + "\n");
    for (char const* computer : { "Office tablet", "Gallery laptop" })
        EXPECT_TRUE(SignInElsewhere(server, computer).ends_with(" 200")) << computer;
    EXPECT_EQ(ComputersSignedIn(server), "5\n");

    ClsSettingsView& settings = ShowSettings();
    ASSERT_NO_FATAL_FAILURE(ClickSetting(settings, ClsSettingsView::rowAccount));
    ASSERT_EQ(TopModal().title, "Logout");
    ASSERT_TRUE(Press("Yes"));
    ASSERT_TRUE(Until([] { return CurrentSessionId() == 0; }));
    EXPECT_TRUE(SignInElsewhere(server, "Choir loft").ends_with(" 200"));
    ASSERT_NO_FATAL_FAILURE(LogInFromThePane());
    ClsUserSessionsView& computers = ClsUserLoginView::GetSingleton()->GetSessionsView();
    ASSERT_TRUE(Until([&] { return computers.GetParent() && computers.GetPendingCount() == 0; }));
    std::vector<std::string> listed;
    for (ScreenRow const& row : Rows(computers.GetTable()))
        listed.push_back(row.text);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed,
        (std::vector<std::string> {
            "Choir loft", "Gallery laptop", "Hall desktop", "Office tablet", "Vestry laptop" }));
    EXPECT_EQ(ComputersSignedIn(server), "5\n");
    EXPECT_EQ(Run([] { return CurrentSessionId(); }), 0);
}

} // namespace
