// ScreenTest: the harness of every operator screen's tests. It runs the program's real core as the shell does,
// without SDL: ClsCoreControl on its own loop thread (LoopFixture) over a temp support folder with a real
// "client.db", the offline audio output, the start-up style with the build's resources (Inter, the icon fonts,
// the tab pictures, "logo.png"), and a HeadlessDisplay bound to the operator window's root, which routes the
// test's pointer input and draws frames. Time is the fake clock's; every view timer is a FakeClockTimer, moved
// on by Advance. The platform services are one FakePlatform (m_platform); a FakeServer stands in for the web
// host when the test asks for one (Serve, before Start).
//
// Use:
//     class SongsTest : public ScreenTest {
//         void SetUp() override { ScreenTest::SetUp(); Start(); }
//     };
//     TEST_F(SongsTest, DeletingAsksFirst)
//     {
//         Run([&] { Root().GetPrepare().ShowSongs(); });
//         Click(200, 300);
//         EXPECT_EQ(TopModal().title, "Delete");
//         Press("Yes");
//     }
//
// Threads: the views live on the core's loop thread. Run executes a piece of the test there and waits for it;
// the readers (Rows, TopModal) run there by themselves. Input goes as the shell sends it, from the test thread
// through the display (pointer) and the keyboard manager (keys), and each call returns once the loop handled
// it. Call screens' handlers directly only in tables of logic cases.
#pragma once

#include "core/base/directories.h"
#include "core/net/socket.h"
#include "core/storage/database.h"
#include "data/session.h"
#include "gui/tables/styles.h"
#include "gui/tables/tableButtonRowView.h"
#include "gui/tables/tableControlRowView.h"
#include "gui/tables/tableGenericRowView.h"
#include "gui/tables/tableTextRowView.h"
#include "gui/tables/tableView.h"
#include "gui/views/keyboardManager.h"
#include "gui/widgets/dialogView.h"
#include "gui/widgets/messageView.h"
#include "gui/widgets/questionView.h"
#include "media/audioPlayerUnitOffline.h"
#include "tests/support/core/fakeClock.h"
#include "tests/support/core/fakeServer.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"
#include "tests/support/data/recordFixture.h"
#include "tests/support/data/signIn.h"
#include "tests/support/gui/fakePlatform.h"
#include "tests/support/gui/fakeViewTimer.h"
#include "tests/support/gui/headlessDisplay.h"
#include "tests/support/gui/loopFixture.h"
#include "tests/support/gui/widgetStatics.h"
#include "view/control/coreControl.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// One table row as a screen built it.
struct ScreenRow {
    unsigned long section = 0;
    unsigned long row = 0;
    int tag = 0; // m_nTag
    std::string text; // a text row's text, a control row's label, a button row's title
    std::string detail; // a text row's detail line
    unsigned long icon = 0; // the icon glyph's code point; 0 for none
    bool selectable = false;
    std::string background; // "#rrggbb" of a background the screen set; empty for the default row colour

    bool operator==(ScreenRow const&) const = default;
    friend void PrintTo(ScreenRow const& row, std::ostream* out)
    {
        *out << "{" << row.section << "," << row.row << " tag " << row.tag << " \"" << row.text << "\"";
        if (!row.detail.empty())
            *out << " detail \"" << row.detail << "\"";
        if (row.icon)
            *out << " icon " << row.icon;
        *out << (row.selectable ? " selectable" : "");
        if (!row.background.empty())
            *out << " " << row.background;
        *out << "}";
    }
};

// The modal on top of the operator window.
struct ScreenModal {
    std::string kind; // "question", "message", "dialog", "other"; empty when no modal is up
    std::string title;
    std::string message;
    std::vector<std::string> buttons; // in their order
    std::string defaultButton; // the one drawn as the default; empty when none is
    std::string returnButton; // the one Return presses, which has the focus ring; empty when none is
};

class ScreenTest : public testing::Test {
protected:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 640;

    void SetUp() override
    {
        RecordFixture::ResetProcessState();
        m_savedData = g_directoryData;
        m_savedContent = g_directoryContent;
        m_savedResource = g_directoryResource;
        m_savedHost = g_host;
        g_directoryData = m_support.Path().c_str();
        g_directoryContent = g_directoryData;
        g_directoryResource = PSALM_RESOURCE_DIR;
        g_hostConfigured = false;
        g_dataHost = "";
        setStyles();
        // No sound card: the audio chain runs only when pulled.
        ClsAudioPlayerUnit::SetFactory([]() -> ClsAudioPlayerUnit* { return new ClsAudioPlayerUnitOffline(); });
    }
    void TearDown() override
    {
        Stop();
        ClsAudioPlayerUnit::SetFactory(nullptr);
        ClsDatabase::FreeSingleton();
        RecordFixture::ResetProcessState();
        m_server.reset();
        ClsSocket::SetTrustedCAFile("");
        g_directoryData = m_savedData;
        g_directoryContent = m_savedContent;
        g_directoryResource = m_savedResource;
        g_host = m_savedHost;
        g_hostConfigured = false;
        g_dataHost = "";
    }

    // Starts the core (its start-up runs on its loop thread: database, settings, server synchronisation,
    // start-up questions) and shows the operator window at the size.
    // newDatabase: as the shell's --new-database.
    void Start(int width = kWidth, int height = kHeight, bool newDatabase = false)
    {
        auto owned = std::make_unique<ClsCoreControl>(newDatabase);
        m_pCore = owned.get();
        m_loop.emplace(std::move(owned));
        ASSERT_TRUE(m_display.Init(ClsPointer<ClsDisplayView>::NotOwning(m_pCore->GetInternalView().Get())));
        // On screen, as the shell tells the operator window once it is up: screens that take keys while shown
        // register then.
        m_loop->RunOnLoop([&] { Root().SetShow(true); });
        Resize(width, height);
    }
    // The shell's end: the display goes, then the core's exit runs and its loop ends. Nothing when not started.
    void Stop()
    {
        if (!m_loop)
            return;
        m_display.Free();
        m_loop.reset();
        m_pCore = nullptr;
    }

    // Runs fn on the loop thread and returns its result once it has run.
    template <typename Fn> auto Run(Fn&& fn) { return m_loop->RunOnLoop(std::forward<Fn>(fn)); }
    // Returns once the loop has handled what was sent to it so far.
    void Sync()
    {
        Run([] {});
    }
    ClsCoreControl& Core() { return *m_pCore; }
    // The operator window's root; touch it on the loop thread only.
    ClsInternalView& Root() { return *m_pCore->GetInternalView(); }

    // The window's new size, as the shell reports it (never rotated).
    void Resize(int width, int height)
    {
        m_display.SetSize(width, height, 1, false);
        Sync();
    }
    // Asks done on the loop thread until it answers true, while the loop's own socket poll moves the network on
    // (polling from here would touch the loop's sockets from a second thread); false after kPatience, when a test
    // has gone wrong.
    bool Until(std::function<bool()> const& done)
    {
        auto const deadline = std::chrono::steady_clock::now() + kPatience;
        while (!Run(done)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Pointer input in window coordinates, through the display's routing.
    void MouseDown(int x, int y)
    {
        m_display.MouseDown(x, y, long(m_clock.Now()));
        Sync();
    }
    void MouseMove(int x, int y)
    {
        m_display.MouseMove(x, y, long(m_clock.Now()));
        Sync();
    }
    void MouseUp(int x, int y)
    {
        m_display.MouseUp(x, y, long(m_clock.Now()));
        Sync();
    }
    void Click(int x, int y)
    {
        MouseDown(x, y);
        MouseUp(x, y);
    }
    // Window coordinates of the view's middle, or of its mid-height x pixels from its left when x >= 0. On the
    // loop thread.
    static std::pair<int, int> Middle(ClsView const& view, int x = -1)
    {
        int left = x >= 0 ? x : int(view.GetWidth().FinalValue()) / 2;
        int top = int(view.GetHeight().FinalValue()) / 2;
        view.LocalToRoot(left, top);
        return { left, top };
    }
    // Clicks the middle (or x, as Middle) of the view find gives on the loop thread, where it is shown; false
    // when it gives none.
    bool ClickOn(std::function<ClsView*()> const& find, int x = -1)
    {
        std::optional<std::pair<int, int>> const at = Run([&]() -> std::optional<std::pair<int, int>> {
            ClsView const* view = find();
            return view ? std::optional(Middle(*view, x)) : std::nullopt;
        });
        if (!at)
            return false;
        Click(at->first, at->second);
        return true;
    }
    // The row of the table (a ClsTableView or a ClsTableEditView); null when there is none. On the loop thread.
    template <typename Table> static ClsTableRowView* RowOf(Table& table, unsigned long section, unsigned long row)
    {
        ClsPointer<ClsTableRowView> shown;
        return table.GetRow(section, row, shown) ? shown.Get() : nullptr;
    }
    // Clicks the middle (or x, as Middle) of the row where it is shown; false when there is none.
    template <typename Table> bool ClickRow(Table& table, unsigned long section, unsigned long row, int x = -1)
    {
        return ClickOn([&] { return RowOf(table, section, row); }, x);
    }
    // Scrolls the row into view, for rows below the fold, and lets the scroll end; a frame moves the scroll to
    // where its animation has come.
    template <typename Table> void ShowRow(Table& table, unsigned long section, unsigned long row)
    {
        Run([&] {
            ClsPointer<ClsTableRowView> shown;
            if constexpr (requires { table.ScrollRowIntoView(shown); }) {
                if (table.GetRow(section, row, shown))
                    table.ScrollRowIntoView(shown);
            }
        });
        Settle();
        Frame();
    }
    // A press at the first point, moves every 10 pixels along the straight lines through the others, and the
    // release at the last.
    void Drag(std::vector<std::pair<int, int>> const& path)
    {
        MouseDown(path.front().first, path.front().second);
        for (size_t leg = 1; leg < path.size(); leg++) {
            auto const [x1, y1] = path[leg - 1];
            auto const [x2, y2] = path[leg];
            int const steps = std::max({ 1, std::abs(x2 - x1) / 10, std::abs(y2 - y1) / 10 });
            for (int i = 1; i <= steps; i++)
                MouseMove(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
        }
        MouseUp(path.back().first, path.back().second);
    }
    // Keys and typed text as the shell hands them to the keyboard manager.
    void Key(eKey key, bool shift = false, bool control = false)
    {
        ClsKeyboardManager::GetSingleton()->SetKey(key, shift, control);
        Sync();
    }
    void Type(char const* text)
    {
        ClsKeyboardManager::GetSingleton()->SetString(text);
        Sync();
    }

    // Moves the fake clock on by ms, delivering each view timer's ticks at the time they fall due.
    void Advance(unsigned long long ms)
    {
        Run([&] {
            unsigned long long const end = m_clock.Now() + ms;
            for (;;) {
                unsigned long long next = end;
                for (FakeClockTimer* timer : m_timers.All()) {
                    if (timer->IsRunning() && timer->Due() < next)
                        next = timer->Due();
                }
                if (next > m_clock.Now())
                    m_clock.Advance(next - m_clock.Now());
                m_timers.TickDue();
                if (next == end)
                    break;
            }
        });
    }
    // Lets every slide and fade started so far end, the ticks that follow them included.
    void Settle() { Advance(animationSpeedSlow); }

    // The rows of the table (a ClsTableView or a ClsTableEditView) as its screen built them, section by section.
    template <typename Table> std::vector<ScreenRow> Rows(Table& table)
    {
        return Run([&] {
            std::vector<ScreenRow> rows;
            for (unsigned long section = 0; section < table.GetSectionCount(); section++) {
                for (unsigned long index = 0; index < table.GetRowCount(section); index++) {
                    ClsPointer<ClsTableRowView> row;
                    if (table.GetRow(section, index, row))
                        rows.push_back(Describe(*row, section, index));
                }
            }
            return rows;
        });
    }
    // The modal on top of the operator window; a blank one when none is up.
    ScreenModal TopModal()
    {
        return Run([&] {
            ScreenModal described;
            if (ClsView* modal = Top())
                described = Describe(*modal);
            return described;
        });
    }
    // Clicks the top modal's button of that title where it is shown; false when there is none such.
    bool Press(std::string const& title)
    {
        return ClickOn([&] { return FindButton(title); });
    }

    // A question whose Yes deletes, answered by keys as the operator answers it: Escape, and Return at its
    // opening, keep the record; Tab over to Yes and Return delete it. ask puts the question up; stored says
    // whether the record is still there.
    void ExpectDeleteQuestionKeys(std::function<void()> const& ask, std::function<bool()> const& stored)
    {
        struct Way {
            char const* what;
            std::vector<eKey> keys;
            bool kept;
        };
        Way const ways[] = {
            { "Escape", { keyEscape }, true },
            { "Return at opening", { keyReturn }, true },
            { "Tab, Return", { keyTab, keyReturn }, false },
        };
        for (Way const& way : ways) {
            SCOPED_TRACE(way.what);
            ask();
            ScreenModal const question = TopModal();
            ASSERT_EQ(question.kind, "question");
            EXPECT_EQ(question.returnButton, "No") << "the ring opens on the answer that keeps";
            for (eKey key : way.keys)
                Key(key);
            Settle();
            EXPECT_EQ(TopModal().kind, "") << "answered";
            EXPECT_EQ(stored(), way.kept);
        }
    }

    // A FakeServer standing in for the web host, reached over HTTPS with the test CA trusted. Before Start.
    FakeServer& Serve()
    {
        m_certificates.emplace(m_certificateFolder.Path());
        m_server.emplace(m_certificates->localhost.chain, m_certificates->localhost.key);
        ClsSocket::SetTrustedCAFile(m_certificates->caFile.c_str());
        g_host = m_server->Host().c_str();
        g_hostConfigured = true;
        return *m_server;
    }
    // Stores the operator's account and signs in as it with the session token given. After Start.
    long long SignIn(char const* token = "token")
    {
        return Run([&] { return SignInAsNewUser(token); });
    }

    // The display's next frame after the tree as it is now was handed to it.
    std::optional<HeadlessDisplay::Frame> Frame()
    {
        m_display.Forget();
        Run([&] { m_display.Invalidate(); });
        return m_display.NextFrame();
    }

    std::string File(char const* name) const { return m_support.Path() + name; }
    // The names of the support folder's files that begin with the prefix, in the folder's order.
    std::vector<std::string> FilesStartingWith(std::string const& prefix) const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(m_support.Path())) {
            std::string const name = entry.path().filename().string();
            if (name.starts_with(prefix))
                names.push_back(name);
        }
        return names;
    }
    // Every view timer made since the fixture began; read them on the loop thread.
    FakeViewTimers& Timers() { return m_timers; }

    FakeClock m_clock;
    FakePlatform m_platform;
    TempFolder m_support;

private:
    ClsView* Top()
    {
        ClsView* top = nullptr;
        for (ClsPointer<ClsView> const& modal : Root().GetModals()) {
            if (modal)
                top = modal.Get();
        }
        return top;
    }

    ClsButtonView* FindButton(std::string const& title)
    {
        ClsView* modal = Top();
        if (auto* question = dynamic_cast<ClsQuestionView*>(modal)) {
            for (size_t i = 0; i < question->GetButtonCount(); i++) {
                if (std::string(question->GetButton(i)->GetTitle()) == title)
                    return question->GetButton(i).Get();
            }
        } else if (auto* message = dynamic_cast<ClsMessageView*>(modal)) {
            if (std::string(message->GetOKButton().GetTitle()) == title)
                return &message->GetOKButton();
        }
        return nullptr;
    }

    static ScreenModal Describe(ClsView& modal)
    {
        ScreenModal described;
        if (auto* question = dynamic_cast<ClsQuestionView*>(&modal)) {
            described.kind = "question";
            described.title = question->GetTitle();
            described.message = question->GetMessage();
            for (size_t i = 0; i < question->GetButtonCount(); i++) {
                described.buttons.push_back(std::string(question->GetButton(i)->GetTitle()));
                if (question->IsDefaultButton(i))
                    described.defaultButton = described.buttons.back();
                if (question->GetButton(i).Get() == question->GetReturnButton())
                    described.returnButton = described.buttons.back();
            }
        } else if (auto* message = dynamic_cast<ClsMessageView*>(&modal)) {
            described.kind = "message";
            described.title = message->GetTitle();
            described.message = message->GetMessage();
            described.buttons.push_back(std::string(message->GetOKButton().GetTitle()));
            described.defaultButton = described.buttons.back();
            described.returnButton = described.buttons.back();
        } else {
            described.kind = dynamic_cast<ClsDialogView*>(&modal) ? "dialog" : "other";
        }
        return described;
    }

    static ScreenRow Describe(ClsTableRowView& row, unsigned long section, unsigned long index)
    {
        ScreenRow described;
        described.section = section;
        described.row = index;
        described.tag = row.m_nTag;
        described.selectable = row.IsSelectable();
        if (auto* text = dynamic_cast<ClsTableTextRowView*>(&row)) {
            described.text = text->GetText();
            described.detail = text->GetDetailText();
            described.icon = text->GetIcon().GetGlyph();
        } else if (auto* label = dynamic_cast<ClsTableLabelRowView*>(&row)) {
            described.text = label->GetText();
            if (auto* edit = dynamic_cast<ClsTableEditRowView*>(&row))
                described.icon = edit->GetIcon().GetGlyph();
        } else if (auto* button = dynamic_cast<ClsTableButtonRowView*>(&row)) {
            described.text = button->GetText();
        } else if (auto* generic = dynamic_cast<ClsTableGenericRowView*>(&row)) {
            described.icon = generic->GetIcon().GetGlyph();
        }
        described.background = BackgroundOf(row);
        return described;
    }

    static std::string BackgroundOf(ClsTableRowView const& row)
    {
        float h, s, b, dh, ds, db;
        row.GetBackground().getHSB(h, s, b);
        ClsTableRowView::DefaultColour().getHSB(dh, ds, db);
        if (h == dh && s == ds && b == db)
            return {};
        // Rounded, so that a colour given in channels reads back as given.
        float red, green, blue;
        HSBtoRGB(h, s, b, red, green, blue);
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(std::lround(red * 255)),
            unsigned(std::lround(green * 255)), unsigned(std::lround(blue * 255)));
        return text;
    }

    decltype(SaveWidgetStatics()) m_savedWidgets = SaveWidgetStatics();
    decltype(SaveControlStatics()) m_savedControls = SaveControlStatics();
    // Before the core: its views make their timers when they are made.
    FakeViewTimers m_timers;
    TempFolder m_certificateFolder;
    std::optional<TestCertificates> m_certificates;
    std::optional<FakeServer> m_server;
    ClsString m_savedData;
    ClsString m_savedContent;
    ClsString m_savedResource;
    ClsString m_savedHost;
    std::optional<LoopFixture> m_loop;
    ClsCoreControl* m_pCore = nullptr; // owned by the loop fixture
    // Goes before the application whose loop it posts to.
    HeadlessDisplay m_display;
};
