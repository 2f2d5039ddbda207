// AccountTest: the harness of the account forms' tests, on the screen harness. The forms open as the operator
// opens them, from the welcome pane of the live side; the test reaches their fields and buttons through the
// forms' accessors and clicks them where they are shown. The web host is a FakeServer (Serve) or the program's
// own server as a process of its own (ServeProcess), each before Start.
#pragma once

#include "data/settings.h"
#include "tests/support/core/serverProcess.h"
#include "tests/support/view/screenFixture.h"
#include "view/operator/account/userLoginView.h"
#include "view/operator/live/emptyView.h"
#include "view/operator/live/liveView.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The ids the server gives lie in the range of another computer than this one (the first 2^32 ids are a
// computer's own), as they do once this computer is registered: this one, not registered, owns the range of 0.
inline long long ServerId(long long id)
{
    return (1LL << 32) + id;
}

// The number the server gives a computer that a test's sign-in registers.
constexpr long long kSignedInClient = 2;

// A session as the server sends it after a sign-in, the session (of id ServerId(id)) with its user, on the computer
// of that number.
inline std::string SessionJson(
    long long id, char const* token = "ABCDEFGHIJKLMNOPQRST", long long idClient = kSignedInClient)
{
    std::string const user = std::to_string(ServerId(7));
    return "{\"id\":" + std::to_string(ServerId(id)) + ",\"value\":\"" + token + "\",\"idUser\":" + user
        + ",\"idClient\":" + std::to_string(idClient) + ",\"timeout\":46300.5,\"user\":{\"id\":" + user
        + ",\"username\":\"operator\",\"email\":\"operator@example.org\",\"name\":\"Operator\",\"maxClients\":3}}";
}

// "signed in on %x at %X" of a time-out as the server stores it ("2027-01-13 10:15:00"), less the 30 days a
// session lasts, as the C locale the tests run in writes them.
inline std::string SignedInOn(std::string const& timeout)
{
    tm parts {};
    strptime(timeout.c_str(), "%Y-%m-%d %H:%M:%S", &parts);
    time_t const signedIn = timegm(&parts) - 30 * 86400;
    tm back {};
    gmtime_r(&signedIn, &back);
    char text[64];
    std::snprintf(text, sizeof text, "signed in on %02d/%02d/%02d at %02d:%02d:%02d", back.tm_mon + 1, back.tm_mday,
        back.tm_year % 100, back.tm_hour, back.tm_min, back.tm_sec);
    return text;
}

// The signed-in computers' rows as (name, detail) against each computer's name and the sign-in date its
// session in server.db gives, in any order.
inline testing::AssertionResult ListsComputersAsServed(std::vector<ScreenRow> const& rows, ServerProcess const& server,
    std::vector<std::string> const& clientIds, std::vector<std::string> const& names)
{
    std::vector<std::pair<std::string, std::string>> shown, expected;
    for (ScreenRow const& row : rows)
        shown.emplace_back(row.text, row.detail);
    for (size_t i = 0; i < clientIds.size(); i++) {
        std::string timeout = server.Sql("SELECT timeout FROM Sessions WHERE idClient = " + clientIds[i] + ";");
        timeout.erase(timeout.find_last_not_of('\n') + 1);
        expected.emplace_back(names[i], SignedInOn(timeout));
    }
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    if (shown == expected)
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure() << "shown:";
    for (auto const& [name, detail] : shown)
        failure << " [" << name << " | " << detail << "]";
    failure << "; expected:";
    for (auto const& [name, detail] : expected)
        failure << " [" << name << " | " << detail << "]";
    return failure;
}

class AccountTest : public ScreenTest {
protected:
    void TearDown() override
    {
        ScreenTest::TearDown();
        if (m_process) {
            EXPECT_EQ(m_process->Stop(), 0);
        }
        m_process.reset();
    }

    // The test CA and its leaf for localhost, which the server and the peers it calls present.
    TestCertificates& Certificates()
    {
        if (!m_certificates)
            m_certificates.emplace(m_certificateFolder.Path());
        return *m_certificates;
    }
    // The program's own server in a temp folder, trusted through the test CA, as the web host; the settings are
    // stored before it starts. Its clock stands still, as the program's does here: its stalls, session time-outs
    // and hourly counts never fire in the middle of a story, however slowly a busy machine tells it. Before Start.
    ServerProcess& ServeProcess(std::vector<std::pair<std::string, std::string>> const& settings = {})
    {
        m_process.emplace(PSALMLANTERN_PROGRAM, Certificates().localhost, Certificates().caFile);
        for (auto const& [key, value] : settings)
            EXPECT_TRUE(m_process->Set(key, value)) << key;
        m_process->DriveClock();
        EXPECT_TRUE(m_process->Start());
        ClsSocket::SetTrustedCAFile(m_certificates->caFile.c_str());
        g_host = m_process->Host().c_str();
        g_hostConfigured = true;
        return *m_process;
    }

    ClsEmptyView& Pane() { return Root().GetLive().GetEmptyView(); }
    static ClsUserLoginView& Form() { return *ClsUserLoginView::GetSingleton(); }

    // The modal on top of the operator window, or null; on the loop thread.
    ClsView* TopView()
    {
        ClsView* top = nullptr;
        for (ClsPointer<ClsView> const& modal : Root().GetModals()) {
            if (modal)
                top = modal.Get();
        }
        return top;
    }
    // Whether the view is on top of the operator window.
    bool OnTop(std::function<ClsView&()> const& view)
    {
        return Run([&] { return TopView() == &view(); });
    }
    bool NoModal()
    {
        return Run([&] { return TopView() == nullptr; });
    }

    // Clicks the middle of the view where it is shown.
    void ClickOn(std::function<ClsView&()> const& view)
    {
        ScreenTest::ClickOn([&] { return &view(); });
    }
    // Clicks the row of the table where it is shown.
    void ClickRow(ClsTableView& table, unsigned long section, unsigned long row)
    {
        EXPECT_TRUE(ScreenTest::ClickRow(table, section, row)) << "no row " << section << "." << row;
    }
    void SetText(std::function<ClsEditView&()> const& field, char const* text)
    {
        Run([&] { field().SetText(text); });
    }

    // Opens the sign-in form from the welcome pane, as the operator does.
    void OpenLogin()
    {
        Settle();
        ClickOn([&]() -> ClsView& { return Pane().GetLogInButton(); });
    }
    // The user name and password typed into the open form, and Login pressed.
    void LogIn(char const* username, char const* password)
    {
        SetText([]() -> ClsEditView& { return Form().GetUsernameEdit(); }, username);
        SetText([]() -> ClsEditView& { return Form().GetPasswordEdit(); }, password);
        ClickOn([]() -> ClsView& { return Form().GetLoginButton(); });
    }
    // Waits until the sign-in attempt under way has ended: the spinner gone.
    bool AttemptEnded()
    {
        return Until([] { return !Form().GetSpinner().GetParent(); });
    }

    void SetSetting(char const* key, char const* value)
    {
        Run([&] { ASSERT_TRUE(ClsSettings::GetSingleton()->Set(key, value)); });
    }
    static long long CurrentSessionId() { return ClsSession::GetCurrentSession()->id; }

    std::optional<ServerProcess> m_process;

private:
    TempFolder m_certificateFolder;
    std::optional<TestCertificates> m_certificates;
};
