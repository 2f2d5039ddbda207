// The settings screen on the Settings tab: its rows for each state, the toggle, the pushes and web pages of its
// rows, the sign-out against the program's own server (and a scripted one for its failures), "Refresh All",
// and the diagnostics upload of the log and a copy of the database.
#include "view/operator/settings/settingsView.h"

#include "app/serverRequest.h"
#include "core/base/trace.h"
#include "core/formats/jsonParser.h"
#include "data/client.h"
#include "data/session.h"
#include "gui/tables/tableButtonRowView.h"
#include "gui/widgets/questionView.h"
#include "tests/support/core/childProcess.h"
#include "tests/support/core/loopback.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/serverProcess.h"
#include "tests/support/data/operatorAccount.h"
#include "tests/view/operator/settings/settingsFixture.h"
#include "view/operator/rows.h"
#include "view/operator/settings/acknowledgementsView.h"
#include "view/operator/settings/audioSettingsView.h"
#include "view/operator/settings/displaySettingsView.h"
#include "view/operator/settings/playsView.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

using Tag = ClsSettingsView;

// Within the rounding of a colour kept as hue, saturation and brightness.
bool Near(ClsColour const& colour, colourRGB expected)
{
    // Each channel may differ by at most 1. For example, shown { 49, 255, 51 } counts as near {
    // 50, 255, 50 }, but { 48, 255, 50 } does not.
    colourRGB const shown = colour;
    return std::abs(shown.r - expected.r) <= 1 && std::abs(shown.g - expected.g) <= 1
        && std::abs(shown.b - expected.b) <= 1;
}

std::string ReadAll(std::string const& path)
{
    // The file is read in binary, so the database copy's raw bytes can be searched as they are. A
    // file that cannot be opened yields an empty string.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SettingsViewTest : public SettingsTest {
protected:
    void TearDown() override
    {
        // The base harness is torn down before the server is stopped. A clean Stop is expected to
        // return 0.
        SettingsTest::TearDown();
        if (m_server) {
            EXPECT_EQ(m_server->Stop(), 0);
        }
        m_server.reset();
        // The log is closed only when OpenLog ran.
        if (m_logOpen)
            CloseLogFile();
    }

    // The program's server as the web host, before the start; its clock stands still, as the program's does here,
    // so that none of its time-outs fires while a busy machine runs the test slowly.
    ServerProcess& RunServer()
    {
        // The certificates are made inside m_certificateFolder. The server gets the localhost
        // certificate and the CA file, and the CA is then trusted by the program's sockets.
        m_certificates.emplace(m_certificateFolder.Path());
        m_server.emplace(PSALMLANTERN_PROGRAM, m_certificates->localhost, m_certificates->caFile);
        m_server->DriveClock();
        EXPECT_TRUE(m_server->Start());
        ClsSocket::SetTrustedCAFile(m_certificates->caFile.c_str());
        // Pointing g_host at the server sends the program's requests there. This must happen
        // before StartOnSettings, which starts the core.
        g_host = m_server->Host().c_str();
        g_hostConfigured = true;
        return *m_server;
    }
    // Once the start registered this computer with the server: an account made there and signed in from here
    // as the sign-in form does. The session's token.
    std::string SignInToServer()
    {
        // The wait lasts until exactly one client is stored and the download queue is empty, so
        // registration has ended before the client is read.
        EXPECT_TRUE(Until([] {
            ClsClientSet clients;
            return clients.Load(ClsString()) && clients.GetCount() == 1
                && ClsDataManager::GetSingleton()->GetQueue().IsEmpty();
        }));
        auto const [client, identity] = Run([] {
            ClsClientSet clients;
            EXPECT_TRUE(clients.Load(ClsString()));
            // The first client's id and identity are the ones the server is asked to sign up and
            // in with.
            return std::pair(clients.GetFirst()->value->id, std::string(clients.GetFirst()->value->identity));
        });
        std::string const reply = m_server->SignUpAndIn("operator", "password", client, identity);
        return Run([&] {
            // The server's reply becomes a local session: parsed, inserted and stored as
            // "session". ReloadAll then rebuilds the screen as signed in, and the session's token
            // is returned.
            ClsJson json;
            ClsString error;
            EXPECT_TRUE(ClsJsonParser().Parse(reply.c_str(), json, error)) << reply;
            ClsSession session;
            EXPECT_TRUE(session.FromJson(json));
            EXPECT_TRUE(session.Insert()) << session.GetError();
            EXPECT_TRUE(ClsSettings::GetSingleton()->Set("session", long(session.id)));
            Screen().ReloadAll();
            return std::string(session.value);
        });
    }
    // Waits for the start-up downloads to end and closes what they had to say: a scripted server's empty
    // lists are no catalogue.
    void StartUpEnded()
    {
        ASSERT_TRUE(Until([] { return ClsDataManager::GetSingleton()->GetQueue().IsEmpty(); }));
        // OK is pressed on each message box until none is left on top.
        while (TopModal().kind == "message")
            ASSERT_TRUE(Press("OK"));
    }
    // Whether a message box came up (within kPatience).
    bool MessageShown()
    {
        // Polls every 2 ms and gives up after kPatience.
        auto const deadline = std::chrono::steady_clock::now() + kPatience;
        while (TopModal().kind != "message") {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // A signed-in session stored here alone, with its user.
    void SignInHere()
    {
        Run([&] {
            ClsPointer<ClsUser> user(new ClsUser(OperatorAccount()));
            EXPECT_TRUE(user->Insert()) << user->GetError();
            ClsSession session;
            session.user = user;
            session.idUser = user->id;
            // The failure test checks that the sign-out request carries this token as its cookie.
            session.value = "token";
            EXPECT_TRUE(session.Insert()) << session.GetError();
            EXPECT_TRUE(ClsSettings::GetSingleton()->Set("session", long(session.id)));
            Screen().ReloadAll();
        });
    }

    // Head of the stack: the Settings tab's root screen, whatever has been pushed above it.
    ClsSettingsView& Screen() { return *dynamic_cast<ClsSettingsView*>(Stack().GetStack().GetHead()->data.view.Get()); }
    // The rows of a section, as their texts.
    std::vector<std::string> Texts(unsigned long section)
    {
        std::vector<std::string> texts;
        for (ScreenRow const& row : Rows(Screen()))
            if (row.section == section)
                texts.push_back(row.text);
        return texts;
    }
    // Where the row of the tag is; false when there is none.
    bool Find(int tag, unsigned long& section, unsigned long& row)
    {
        // The first row with the tag wins. section and row are only written when one is found.
        for (ScreenRow const& shown : Rows(Screen())) {
            if (shown.tag == tag) {
                section = shown.section;
                row = shown.row;
                return true;
            }
        }
        return false;
    }
    bool ClickTag(int tag)
    {
        unsigned long section = 0, row = 0;
        return Find(tag, section, row) && ClickRowShown(Screen(), section, row);
    }
    std::string AccountButton()
    {
        return Run([&] {
            // The account button is the last row of section 0. Its colour adds " green" or " red",
            // and any other colour leaves the bare text.
            auto* button = RowAt<ClsTableButtonRowView>(Screen(), 0, Screen().GetRowCount(0) - 1);
            if (!button)
                return std::string();
            std::string text(button->GetText());
            if (Near(button->GetColour(), colourRGB { 50, 255, 50 }))
                text += " green";
            else if (Near(button->GetColour(), colourRGB { 255, 50, 50 }))
                text += " red";
            return text;
        });
    }
    bool Spinning()
    {
        return Run([&] { return Screen().IsSpinning(); });
    }
    // Presses the question's button and tells, in the same turn of the loop, whether the spinner shows: on a
    // loaded machine what the press started can be over by the next turn.
    bool PressedAndSpinning(std::string const& title)
    {
        return Run([&] {
            // Every modal is searched for a question with a button of that title. Activate and
            // IsSpinning run in the same Run call. The result is false when no button matches.
            for (ClsPointer<ClsView> const& modal : Root().GetModals()) {
                auto* question = dynamic_cast<ClsQuestionView*>(modal.Get());
                for (size_t i = 0; question && i < question->GetButtonCount(); i++) {
                    if (std::string(question->GetButton(i)->GetTitle()) == title) {
                        question->GetButton(i)->Activate();
                        return Screen().IsSpinning();
                    }
                }
            }
            return false;
        });
    }
    long long SessionId()
    {
        return Run([] { return ClsSession::GetCurrentSession()->id; });
    }
    void OpenLog()
    {
        // m_logOpen tells TearDown to close the file.
        OpenLogFile(File("PsalmLantern.log").c_str(), false);
        m_logOpen = true;
    }
    // The files of the support folder whose names begin so.
    std::vector<std::string> Leftovers()
    {
        std::vector<std::string> found;
        // Names starting with "diagnostics-" or containing ".zip" count as leftovers. An empty
        // list after an upload means the temporary files were removed.
        for (auto const& entry : std::filesystem::directory_iterator(m_support.Path())) {
            std::string const name = entry.path().filename().string();
            if (name.rfind("diagnostics-", 0) == 0 || name.find(".zip") != std::string::npos)
                found.push_back(name);
        }
        return found;
    }

    // Declared before m_certificates and m_server, so it is destroyed after them. The certificate
    // files outlive the server that uses them.
    TempFolder m_certificateFolder;
    std::optional<TestCertificates> m_certificates;
    std::optional<ServerProcess> m_server;
    bool m_logOpen = false;
};

TEST_F(SettingsViewTest, TheAccountSectionFollowsTheSession)
{
    StartOnSettings();
    EXPECT_EQ(Texts(0), std::vector<std::string> { "Login" });
    EXPECT_EQ(AccountButton(), "Login green");

    // Signed in, section 0 holds four rows, and the edit row at index 1 shows the account's user
    // name.
    SignInHere();
    EXPECT_EQ(Texts(0), (std::vector<std::string> { "Name", "User ", "Email", "Logout" }));
    EXPECT_EQ(AccountButton(), "Logout red");
    EXPECT_EQ(Run([&] { return std::string(RowAt<ClsTableEditRowView>(Screen(), 0, 1)->GetEditText()); }), "operator");
    EXPECT_EQ(
        Texts(1), (std::vector<std::string> { "Refresh All Data", "Auto download songs", "Song Play Report..." }));
    EXPECT_EQ(Texts(2), (std::vector<std::string> { "Display", "Audio" }));
    EXPECT_EQ(Texts(3),
        (std::vector<std::string> { "Shortcuts...", "Application Support...", "Report a Problem...", "Send Feedback...",
            "Send Application Diagnostics..." }));
    EXPECT_EQ(Texts(4), (std::vector<std::string> { "Version", "Acknowledgements" }));
    EXPECT_EQ(Run([&] { return std::string(RowAt<ClsTableEditRowView>(Screen(), 4, 0)->GetEditText()); }), "1.0.2 (3)");
}

TEST_F(SettingsViewTest, AutoDownloadShowsAskNoOrYesAndStoresTheChoice)
{
    StartOnSettings();
    struct Shown {
        std::optional<long> stored;
        unsigned long segment;
    };
    // Each case stores or unsets the key and reloads. Unset shows segment 2 (Ask), 0 shows segment
    // 1 (No), and 5 shows segment 0 (Yes).
    for (Shown const& c : { Shown { std::nullopt, 2 }, Shown { 0, 1 }, Shown { 5, 0 } }) {
        Run([&] {
            if (c.stored)
                EXPECT_TRUE(ClsSettings::GetSingleton()->Set("alwaysDownloadSongs", *c.stored));
            else
                EXPECT_TRUE(ClsSettings::GetSingleton()->Unset("alwaysDownloadSongs"));
            Screen().ReloadAll();
        });
        EXPECT_EQ(ToggleOf(Screen(), 1, 1), (ToggleShown { { "Yes", "No", "Ask" }, c.segment }));
    }
    struct Chosen {
        unsigned long segment;
        std::optional<long> stored;
    };
    // Clicking Ask unsets the key, Yes stores 1 and No stores 0. Ask comes first, so the key's
    // removal is seen as nullopt.
    for (Chosen const& c : { Chosen { 2, std::nullopt }, Chosen { 0, 1 }, Chosen { 1, 0 } }) {
        ASSERT_TRUE(ClickSegment(Screen(), 1, 1, c.segment));
        EXPECT_EQ(StoredLong("alwaysDownloadSongs"), c.stored) << "segment " << c.segment;
    }
}

TEST_F(SettingsViewTest, TheModeRowComesWithAModeAndAcknowledgementsAreFoundEitherWay)
{
    StartOnSettings();
    for (char const* mode : { "", "beta" }) {
        Store("mode", mode);
        Run([&] { Screen().ReloadAll(); });
        std::vector<std::string> expected { "Version" };
        // The Mode row appears only for a non-empty mode, between Version and Acknowledgements.
        // The click goes by tag, so the shifted row index does not matter.
        if (*mode)
            expected.push_back("Mode");
        expected.push_back("Acknowledgements");
        EXPECT_EQ(Texts(4), expected);
        ASSERT_TRUE(ClickTag(Tag::rowAcknowledgements));
        EXPECT_NE(Run([&] { return Top<ClsAcknowledgementsView>(); }), nullptr) << "mode \"" << mode << "\"";
        Back();
    }
    // The loop ends with mode "beta", so row 1 of section 4 is now the Mode row.
    EXPECT_EQ(Run([&] { return std::string(RowAt<ClsTableEditRowView>(Screen(), 4, 1)->GetEditText()); }), "beta");
}

TEST_F(SettingsViewTest, RowsOpenTheirScreensAndTheWebHostsPages)
{
    StartOnSettings();
    ASSERT_TRUE(ClickTag(Tag::rowDisplay));
    EXPECT_NE(Run([&] { return Top<ClsDisplaySettingsView>(); }), nullptr);
    Back();
    ASSERT_TRUE(ClickTag(Tag::rowAudio));
    EXPECT_NE(Run([&] { return Top<ClsAudioSettingsView>(); }), nullptr);
    Back();
    // These four rows push no screen. Each records its web address on m_platform.opened, in click
    // order.
    for (int tag : { Tag::rowPlays, Tag::rowSupport, Tag::rowReportProblem, Tag::rowFeedback })
        ASSERT_TRUE(ClickTag(tag));
    std::string const host = "https://" + std::string(static_cast<char const*>(g_host));
    EXPECT_EQ(m_platform.opened,
        (std::vector<std::string> { host + "/plays", host + "/support", host + "/reportProblem", host + "/feedback" }));
    ASSERT_TRUE(ClickTag(Tag::rowShortcuts));
    EXPECT_EQ(TopModal().title, "Shortcuts");
    ASSERT_TRUE(Press("OK"));

    // Where the platform does not send people to the web site, the report is a screen of its own.
    m_platform.canOpenStore = false;
    // The change only shows after ReloadAll rebuilds the rows.
    Run([&] { Screen().ReloadAll(); });
    EXPECT_EQ(Texts(3), std::vector<std::string> { "Shortcuts..." });
    unsigned long section = 0, row = 0;
    ASSERT_TRUE(Find(Tag::rowPlays, section, row));
    // Signed out, the shown rows are Login, then Refresh All Data, Auto download songs and the
    // plays row, so the plays row is at index 3, now without its dots.
    EXPECT_EQ(Rows(Screen())[3].text, "Song Play Report");
    ASSERT_TRUE(ClickTag(Tag::rowPlays));
    EXPECT_NE(Run([&] { return Top<ClsPlaysView>(); }), nullptr);
    // Still four addresses: the plays row now pushes a screen instead of opening a page.
    EXPECT_EQ(m_platform.opened.size(), 4u);
}

TEST_F(SettingsViewTest, SigningOutWithTheServersYesSignsOutHere)
{
    ServerProcess& server = RunServer();
    StartOnSettings();
    std::string const token = SignInToServer();
    long long const id = SessionId();
    ASSERT_NE(id, 0);
    ASSERT_EQ(AccountButton(), "Logout red");

    ASSERT_TRUE(ClickTag(Tag::rowAccount));
    EXPECT_EQ(TopModal().title, "Logout");
    EXPECT_EQ(TopModal().message, "Are you sure you want to logout?");
    EXPECT_EQ(TopModal().defaultButton, "Yes");
    // The spinner is checked in the same turn as the press, before the reply can end it.
    EXPECT_TRUE(PressedAndSpinning("Yes"));
    ASSERT_TRUE(Until([&] { return ClsSession::GetCurrentSession()->id == 0; }));
    EXPECT_FALSE(Spinning());
    EXPECT_EQ(TopModal().kind, "");
    EXPECT_EQ(StoredLong("session"), std::nullopt);
    // The database connection stays open after sign-out. The sqlite3 command then reads the file
    // itself and finds no session left.
    EXPECT_EQ(Run([&] { return ClsDatabase::GetSingleton()->GetConnection() != nullptr; }), true);
    EXPECT_EQ(RunCommand("sqlite3 '" + File("client.db") + "' 'SELECT count(*) FROM Sessions'"), "0\n");
    EXPECT_EQ(Texts(0), std::vector<std::string> { "Login" }) << "rebuilt by the change of user";
    std::vector<std::string> const answered = server.Answered();
    // The server's own record shows the DELETE of this session answered with 200.
    EXPECT_NE(
        std::find(answered.begin(), answered.end(), "DELETE /sessions/" + std::to_string(id) + " 200"), answered.end());
    // The token is also gone from the server's database.
    EXPECT_EQ(server.Sql("SELECT count(*) FROM Sessions WHERE value = '" + token + "';"), "0\n");
}

// A refusal or a failed connection leaves everything as it was.
TEST_F(SettingsViewTest, AFailedSignOutSaysSoAndChangesNothing)
{
    FakeServer& server = Serve();
    StartOnSettings();
    StartUpEnded();
    SignInHere();
    long long const id = SessionId();
    // The scripted server refuses the DELETE of this session with 401.
    server.Script("DELETE", "/sessions/" + std::to_string(id), FakeServer::Reply { 401, "" });
    ASSERT_TRUE(ClickTag(Tag::rowAccount));
    ASSERT_TRUE(Press("Yes"));
    ASSERT_TRUE(MessageShown());
    EXPECT_EQ(TopModal().title, "Error");
    EXPECT_EQ(TopModal().message, "Failed to sign out of PsalmLantern server.");
    EXPECT_FALSE(Spinning());
    EXPECT_EQ(SessionId(), id);
    EXPECT_EQ(StoredLong("session"), id);
    EXPECT_EQ(RunCommand("sqlite3 '" + File("client.db") + "' 'SELECT count(*) FROM Sessions'"), "1\n");
    ASSERT_EQ(server.Requests().size() > 0, true);
    // The request sent the locally stored token as its cookie.
    EXPECT_EQ(server.Requests().back().cookie, "token");
    ASSERT_TRUE(Press("OK"));

    // Nobody listens on the port: the words every form shows for an unreachable server, not the socket's number.
    RefusingPort closed;
    // g_host is changed on the loop thread, where the program reads it.
    Run([&] { g_host = ("127.0.0.1:" + std::to_string(closed.Port())).c_str(); });
    ASSERT_TRUE(ClickTag(Tag::rowAccount));
    ASSERT_TRUE(Press("Yes"));
    ASSERT_TRUE(MessageShown());
    EXPECT_EQ(TopModal().title, "Error");
    // The message is the shared could-not-connect text.
    EXPECT_EQ(TopModal().message, ClsServerRequest::strCouldNotConnect);
    EXPECT_EQ(SessionId(), id);
    EXPECT_FALSE(Spinning());
}

TEST_F(SettingsViewTest, ALogoutTriedAgainWhileTheFailedOnesConnectionStillClosesGoesOut)
{
    FakeServer& server = Serve();
    StartOnSettings();
    StartUpEnded();
    SignInHere();
    long long const id = SessionId();
    std::string const path = "/sessions/" + std::to_string(id);
    // The server keeps the refused sign-out's connection, so its orderly close cannot end.
    FakeServer::Reply refused { 401, "" };
    // linger keeps the refused connection open after the reply.
    refused.linger = true;
    server.Script("DELETE", path, refused);
    ASSERT_TRUE(ClickTag(Tag::rowAccount));
    ASSERT_TRUE(Press("Yes"));
    ASSERT_TRUE(MessageShown());
    EXPECT_EQ(TopModal().message, "Failed to sign out of PsalmLantern server.");
    ASSERT_TRUE(Press("OK"));

    server.Script("DELETE", path, { 200, "" });
    ASSERT_TRUE(ClickTag(Tag::rowAccount));
    ASSERT_TRUE(Press("Yes"));
    ASSERT_TRUE(Until([&] { return ClsSession::GetCurrentSession()->id == 0; }));
    // At least two connections show that the retry did not wait on the lingering one.
    EXPECT_GE(server.Connections(), 2);
}

TEST_F(SettingsViewTest, ASecondLogoutWhileOneRunsSendsNothing)
{
    FakeServer& server = Serve();
    StartOnSettings();
    StartUpEnded();
    SignInHere();
    long long const id = SessionId();
    FakeServer::Reply held { 200, "" };
    // held withholds the reply until Release, so the sign-out stays in progress.
    held.held = true;
    server.Script("DELETE", "/sessions/" + std::to_string(id), held);
    ASSERT_TRUE(ClickTag(Tag::rowAccount));
    ASSERT_TRUE(Press("Yes"));
    // Only while IsSigningOut is true do the second click and the direct OnLogout call test the
    // guard.
    ASSERT_TRUE(Run([&] { return Screen().IsSigningOut(); }));
    ASSERT_TRUE(ClickTag(Tag::rowAccount));
    EXPECT_EQ(TopModal().kind, "") << "no second question";
    Run([&] { Screen().OnLogout(ClsPointer<ClsView>()); });
    server.Release();
    ASSERT_TRUE(Until([&] { return ClsSession::GetCurrentSession()->id == 0; }));
    int deletes = 0;
    for (FakeServer::Received const& request : server.Requests())
        deletes += request.method == "DELETE";
    // Exactly one DELETE reached the server, even with the second click and the direct OnLogout
    // call.
    EXPECT_EQ(deletes, 1);
}

TEST_F(SettingsViewTest, RefreshAllRunsTheStartUpDownloadsOnlineAndAsksNothingOffline)
{
    // No server is set up here, so Yes starts nothing that could end a spinner. No simply closes
    // the question.
    StartOnSettings();
    ASSERT_TRUE(ClickTag(Tag::rowRefresh));
    EXPECT_EQ(TopModal().title, "Refresh All");
    ASSERT_TRUE(Press("Yes"));
    EXPECT_FALSE(Spinning()) << "offline: nothing would end it";
    ASSERT_TRUE(ClickTag(Tag::rowRefresh));
    ASSERT_TRUE(Press("No"));
    EXPECT_EQ(TopModal().kind, "");
    EXPECT_FALSE(Spinning());
}

TEST_F(SettingsViewTest, RefreshAllOnlineSpinsUntilTheBatchHasEnded)
{
    FakeServer& server = Serve();
    StartOnSettings();
    StartUpEnded();
    size_t const before = server.Requests().size();
    FakeServer::Reply held { 200, "{}" };
    held.held = true;
    // Holding the settings download keeps the refresh batch open until Release.
    server.Script("GET", "/settings/", held);
    ASSERT_TRUE(ClickTag(Tag::rowRefresh));
    ASSERT_TRUE(Press("No"));
    // Answering No sends no request.
    EXPECT_EQ(server.Requests().size(), before);
    ASSERT_TRUE(ClickTag(Tag::rowRefresh));
    ASSERT_TRUE(Press("Yes"));
    EXPECT_TRUE(Spinning());
    server.Release();
    ASSERT_TRUE(Until([&] { return !Screen().IsSpinning(); }));
    EXPECT_GT(server.Requests().size(), before);
}

TEST_F(SettingsViewTest, DiagnosticsSendTheLogAndADatabaseWithoutSessionTokens)
{
    ServerProcess& server = RunServer();
    // The log is opened before the Trace call, so that line lands in the file that gets uploaded.
    OpenLog();
    Trace("A line before the upload\n");
    StartOnSettings();
    std::string const token = SignInToServer();
    ASSERT_TRUE(ClickTag(Tag::rowDiagnostics));
    EXPECT_EQ(TopModal().title, "Diagnostics");
    ASSERT_TRUE(Press("Yes"));
    EXPECT_EQ(TopModal().title, "Success");
    EXPECT_EQ(TopModal().message, "Successfully sent application diagnostics to PsalmLantern");

    std::vector<std::filesystem::path> uploads;
    for (auto const& entry : std::filesystem::directory_iterator(server.File("uploads")))
        uploads.push_back(entry.path());
    // Sorting gives a fixed order before deciding which upload is which.
    std::sort(uploads.begin(), uploads.end());
    ASSERT_EQ(uploads.size(), 2u);
    // The server names them by the second they came and random letters: the log is the one holding it.
    std::filesystem::path log = uploads[0], database = uploads[1];
    // If the first archive lists client.db, the two are swapped.
    if (RunCommand("unzip -l '" + log.string() + "'").find("client.db") != std::string::npos)
        std::swap(log, database);
    EXPECT_NE(RunCommand("unzip -p '" + log.string() + "' PsalmLantern.log").find("A line before the upload"),
        std::string::npos);
    TempFolder unpacked;
    // The database copy is extracted into a temporary folder to be checked with sqlite3.
    RunCommand("unzip -o -q '" + database.string() + "' client.db -d '" + unpacked.Path() + "'");
    std::string const copy = unpacked.File("client.db");
    EXPECT_EQ(RunCommand("sqlite3 '" + copy + "' 'PRAGMA integrity_check'"), "ok\n");
    // One session remains in the copy with an empty value, so its token was blanked. The raw bytes
    // are then searched for the token as well.
    EXPECT_EQ(RunCommand("sqlite3 '" + copy + "' \"SELECT count(*) FROM Sessions WHERE value = ''\""), "1\n");
    EXPECT_EQ(ReadAll(copy).find(token), std::string::npos);
    // Leftovers().front() is only evaluated for the failure message, when the list is not empty.
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
    // The live session keeps its token; only the uploaded copy is blanked.
    EXPECT_EQ(Run([] { return std::string(ClsSession::GetCurrentSession()->value); }), token) << "here it stays";
}

TEST_F(SettingsViewTest, AFailedLogUploadSendsNoDatabaseAndTheLogGoesOn)
{
    FakeServer& server = Serve();
    // Only the log upload's path is scripted, and it fails with 503.
    server.Script("POST",
        "/emailFile?filename=PsalmLantern.log.zip&subject=Application%20Diagnostics%201.0.2%20%283%29"
        "&contentType=application%2Fzip",
        FakeServer::Reply { 503, "" });
    OpenLog();
    StartOnSettings();
    StartUpEnded();
    ASSERT_TRUE(ClickTag(Tag::rowDiagnostics));
    ASSERT_TRUE(Press("Yes"));
    EXPECT_EQ(TopModal().title, "Error");
    EXPECT_EQ(TopModal().message, "Scripted") << "the reply's reason phrase";
    int posts = 0;
    for (FakeServer::Received const& request : server.Requests())
        posts += request.method == "POST" && request.path.rfind("/emailFile", 0) == 0;
    EXPECT_EQ(posts, 1) << "the database is not sent";
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
    Trace("A line after the upload\n");
    // After the failed upload, a traced line still reaches the log file once it is flushed.
    FlushLogFile();
    EXPECT_NE(ReadAll(File("PsalmLantern.log")).find("A line after the upload"), std::string::npos);
}

} // namespace
