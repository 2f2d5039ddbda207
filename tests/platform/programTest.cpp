// The program as a process with a fresh support folder: on SDL's dummy drivers it starts and logs, ends with exit
// code 0 when asked to quit, and a fault kills it by its signal with the crash dump written; on a virtual X
// screen (Xvfb) the demo of `make run` shows the background, and once its service "Sunday" is run from the Services
// tab, after Return the lyrics of its song and after Space their second page, in real pixels; and against the
// program's own server, the account signed in on the welcome pane shows its name and e-mail on the Settings tab.
#include "core/system/crashDump.h"
#include "gui/graphics/font.h"
#include "tests/support/core/childProcess.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/serverProcess.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Xvfb picks a free display itself and prints its number.
ChildProcess VirtualScreen()
{
    return ChildProcess({ "Xvfb", "-displayfd", "1", "-screen", "0", "1280x720x24", "-nolisten", "tcp" });
}
// The display's name, ":" when Xvfb did not say. Appended rather than ":" + line, which g++ 12 at -O3 takes for
// an overlapping copy (-Wrestrict).
std::string DisplayOf(ChildProcess& xvfb)
{
    std::string display = ":";
    display += xvfb.ReadLine();
    return display;
}

class ProgramTest : public testing::Test {
protected:
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // display: the X display to open the windows on, with SDL's X driver; none: SDL's dummy driver (or the
    // driver given).
    void Start(char const* videoDriver = "dummy", std::string const& display = "")
    {
        m_pid = fork();
        if (m_pid == 0) {
            setenv("XDG_DATA_HOME", m_data.Path().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (display.empty()) {
                setenv("SDL_VIDEODRIVER", videoDriver, 1);
                unsetenv("DISPLAY");
                setenv("LSAN_OPTIONS", "suppressions=" PSALM_SOURCE_DIR "tests/platform/sdlLeaks.supp", 1);
            } else {
                unsetenv("SDL_VIDEODRIVER");
                setenv("DISPLAY", display.c_str(), 1);
                // The X drivers SDL loads and unloads leave allocations whose code is gone, which no suppression
                // can name; the program's own leaks are checked on the dummy driver.
                setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            }
            if (m_host.empty()) {
                unsetenv("PSALMLANTERN_HOST");
            } else {
                setenv("PSALMLANTERN_HOST", m_host.c_str(), 1);
                setenv("PSALMLANTERN_CA_FILE", m_caFile.c_str(), 1);
            }
            if (m_holdStart)
                setenv("PSALMLANTERN_HOLD_START", "1", 1);
            execl(PSALMLANTERN_PROGRAM, PSALMLANTERN_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(m_pid, 0);
    }

    std::string Support(char const* name) const { return m_data.Path() + "PsalmLantern/" + name; }

    std::string Log() const
    {
        std::ifstream file(Support("PsalmLantern.log"));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Waits for the text in the log; false after kPatience, when the program has gone wrong.
    bool WaitForLog(char const* text) const
    {
        auto const deadline = std::chrono::steady_clock::now() + kPatience;
        while (Log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    // The process's status once it ended; -1 when it did not within kPatience.
    int Wait()
    {
        auto const deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    TempFolder m_data;
    pid_t m_pid = -1;
    // The web host the program is started against, and the CA it trusts for it; none when empty.
    std::string m_host;
    std::string m_caFile;
    bool m_holdStart = false; // the start waits where it would be busy until a signal ends it
};

TEST_F(ProgramTest, StartsLogsAndEndsWithZeroWhenAskedToQuit)
{
    Start();
    ASSERT_TRUE(WaitForLog("The windows are open")) << Log();
    EXPECT_TRUE(std::filesystem::is_regular_file(Support("client.db")));
    EXPECT_EQ(std::filesystem::status(m_data.Path() + "PsalmLantern").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_all);
    kill(m_pid, SIGTERM);
    int const status = Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(Log().find("PsalmLantern ended"), std::string::npos);
}

TEST_F(ProgramTest, AskedToEndWhileItStartsItEnds)
{
    for (int number : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(number);
        m_holdStart = true;
        Start();
        ASSERT_TRUE(WaitForLog("The start is held")) << Log();
        kill(m_pid, number);
        int const status = Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), number);
        std::filesystem::remove_all(m_data.Path() + "PsalmLantern");
    }
}

TEST_F(ProgramTest, AFaultKillsItByItsSignalWithTheDumpWritten)
{
    Start();
    ASSERT_TRUE(WaitForLog("The windows are open")) << Log();
    kill(m_pid, SIGSEGV);
    int const status = Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_TRUE(std::filesystem::is_regular_file(Support(g_crashDumpFile)));
}

TEST_F(ProgramTest, WithNoDisplayItSaysSoAndExitsWithOne)
{
    Start("x11");
    int const status = Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(Log().find("Error: No display to open the windows on ("), std::string::npos) << Log();
    EXPECT_FALSE(std::filesystem::exists(Support("client.db"))) << "nothing starts without windows";
}

// An X window dump of a true-colour screen, read as red, green, blue.
class WindowDump {
public:
    explicit WindowDump(std::string const& bytes)
        : m_bytes(bytes)
    {
        if (m_bytes.size() < 100)
            return;
        m_bytesPerPixel = int(Field(11)) / 8;
        m_bytesPerLine = Field(12);
        m_offset = Field(0) + Field(19) * 12;
        m_ok = m_bytesPerPixel >= 3 && m_offset + m_bytesPerLine * Field(5) <= m_bytes.size();
    }
    bool ok() const { return m_ok; }
    // The screen's least significant byte first: blue, green, red.
    void Pixel(int x, int y, int& r, int& g, int& b) const
    {
        auto const* p = reinterpret_cast<unsigned char const*>(
            &m_bytes[m_offset + size_t(y) * m_bytesPerLine + size_t(x) * size_t(m_bytesPerPixel)]);
        b = p[0];
        g = p[1];
        r = p[2];
    }
    // Every channel above the level: white by default, the operator window's light grey text with a lower one.
    bool IsWhite(int x, int y, int level = 230) const
    {
        int r, g, b;
        Pixel(x, y, r, g, b);
        return r > level && g > level && b > level;
    }
    int WhitePixels(int x1, int y1, int x2, int y2, int level = 230) const
    {
        int count = 0;
        for (int y = y1; y < y2; y++)
            for (int x = x1; x < x2; x++)
                count += IsWhite(x, y, level);
        return count;
    }
    // The pixels that differ in any channel from the other dump's.
    int Changes(WindowDump const& other, int x1, int y1, int x2, int y2) const
    {
        int count = 0;
        for (int y = y1; y < y2; y++) {
            for (int x = x1; x < x2; x++) {
                int r, g, b, r2, g2, b2;
                Pixel(x, y, r, g, b);
                other.Pixel(x, y, r2, g2, b2);
                count += r != r2 || g != g2 || b != b2;
            }
        }
        return count;
    }
    // The pixels white in one dump and not in the other: how far the text drawn there moved.
    int WhiteChanges(WindowDump const& other, int x1, int y1, int x2, int y2) const
    {
        int count = 0;
        for (int y = y1; y < y2; y++)
            for (int x = x1; x < x2; x++)
                count += IsWhite(x, y) != other.IsWhite(x, y);
        return count;
    }

private:
    size_t Field(int index) const
    {
        auto const* p = reinterpret_cast<unsigned char const*>(&m_bytes[size_t(index) * 4]);
        return (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
    }

    std::string m_bytes;
    int m_bytesPerPixel = 0;
    size_t m_bytesPerLine = 0;
    size_t m_offset = 0;
    bool m_ok = false;
};

WindowDump Shot(std::string const& display)
{
    return WindowDump(RunCommand("DISPLAY=" + display + " xwd -root -silent"));
}

// A screenshot that satisfies the condition; the last one taken when none does within kPatience, which guards a
// hang only: a sanitized program on a busy machine may take long for each step.
template <typename Condition> WindowDump Screenshot(std::string const& display, Condition condition)
{
    auto const deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        WindowDump dump = Shot(display);
        if ((dump.ok() && condition(dump)) || std::chrono::steady_clock::now() > deadline)
            return dump;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

// A screenshot that satisfies the condition and whose region the two before it, a quarter of a second apart,
// show pixel for pixel the same: what slides or fades in there has arrived, so a click lands where it is aimed.
// Two gaps, so that a program a busy machine lets draw only now and then is not taken for one at rest. The last
// one taken when none does within kPatience.
template <typename Condition>
WindowDump SettledScreenshot(std::string const& display, int x1, int y1, int x2, int y2, Condition condition)
{
    auto const deadline = std::chrono::steady_clock::now() + kPatience;
    WindowDump earlier = Shot(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    WindowDump last = Shot(display);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        WindowDump next = Shot(display);
        bool const settled = earlier.ok() && last.ok() && next.ok() && condition(earlier) && condition(last)
            && condition(next) && last.Changes(earlier, x1, y1, x2, y2) == 0 && next.Changes(last, x1, y1, x2, y2) == 0;
        earlier = std::move(last);
        last = std::move(next);
        if (settled)
            break;
    }
    return last;
}
WindowDump SettledScreenshot(std::string const& display, int x1, int y1, int x2, int y2)
{
    return SettledScreenshot(display, x1, y1, x2, y2, [](WindowDump const&) { return true; });
}

TEST_F(ProgramTest, OnAVirtualScreenTheOutputShowsTheBackgroundThenTheLyricsOfTheSongSentLiveAndTheirNextPage)
{
    if (std::system("command -v Xvfb xwd xdotool sox >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, xwd, xdotool or sox is missing (scripts/install-deps.sh installs them)";
    // A song of five minutes: under a sanitizer on a busy machine the steps up to the second page can take longer
    // than the demo's half minute, and a song that ended shows no lyrics.
    ASSERT_EQ(std::system(("DEMO_SECONDS=300 bash " PSALM_SOURCE_DIR "scripts/seed-demo.sh '" + m_data.Path()
                  + "' " PSALMLANTERN_DEMO_SEED " >/dev/null")
                              .c_str()),
        0);
    ChildProcess xvfb = VirtualScreen();
    std::string const display = DisplayOf(xvfb);
    ASSERT_NE(display, ":");
    Start("", display);
    ASSERT_TRUE(WaitForLog("The windows are open")) << Log();

    // The output window fills the screen inset by 10, the operator window (1024 x 640) is centred over it, so the
    // output shows on its left; its gradient starts at the seeded colour #103070. The operator window's left
    // column (400 wide) shows the live side with the switcher's button at its top, the Prepare side's tabs at
    // its foot; the large preview fills the other 624 pixels (its top, where the Hide button may show, is left
    // out).
    struct Pane {
        int left, top, right, bottom;
    };
    Pane const large = { 128 + 400 + 10, 40 + 40, 128 + 1024 - 10, 40 + 640 - 10 };
    auto white = [](WindowDump const& dump, Pane const& pane) {
        return dump.WhitePixels(pane.left, pane.top, pane.right, pane.bottom);
    };
    auto showsBackground = [](WindowDump const& dump) {
        int r, g, b;
        dump.Pixel(40, 14, r, g, b);
        return std::abs(r - 0x10) <= 6 && std::abs(g - 0x30) <= 6 && std::abs(b - 0x70) <= 6;
    };
    WindowDump const before = Screenshot(display, showsBackground);
    EXPECT_TRUE(showsBackground(before));
    EXPECT_EQ(before.WhitePixels(10, 10, 128, 500), 0);
    EXPECT_EQ(white(before, large), 0);

    // The live side is empty until something is sent there: the switcher's button to the Prepare side, its Services
    // tab, the demo service "Sunday" and its "Run Service" row (green), which lists its items on the live side under
    // the title "PsalmLantern".
    auto click = [&](int x, int y) {
        RunCommand(
            "DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    };
    // The left column, where every click lands: each waits until what slid in there has stopped.
    Pane const column = { 128, 40, 128 + 400, 40 + 640 };
    auto settled = [&](auto condition) {
        return SettledScreenshot(display, column.left, column.top, column.right, column.bottom, condition);
    };
    SettledScreenshot(display, column.left, column.top, column.right, column.bottom);
    click(128 + 50, 40 + 20);
    auto tabs = [](WindowDump const& dump) { return dump.WhitePixels(128, 615, 528, 680) > 500; };
    EXPECT_TRUE(tabs(settled(tabs))) << "the Prepare side's tabs";
    click(128 + 50, 40 + 605);
    auto serviceRow = [](WindowDump const& dump) { return dump.WhitePixels(138, 40 + 160, 300, 40 + 190, 180) > 50; };
    EXPECT_TRUE(serviceRow(settled(serviceRow))) << "the demo service in the Services tab";
    click(128 + 200, 40 + 175);
    auto runRow = [](WindowDump const& dump) {
        int green = 0;
        for (int y = 40 + 80; y < 40 + 110; y++) {
            for (int x = 128 + 100; x < 128 + 300; x++) {
                int r, g, b;
                dump.Pixel(x, y, r, g, b);
                green += g > 180 && r < 140 && b < 140;
            }
        }
        return green > 50;
    };
    EXPECT_TRUE(runRow(settled(runRow))) << "the service editor's \"Run Service\"";
    click(128 + 200, 40 + 95);
    auto liveTitle = [](WindowDump const& dump) { return dump.WhitePixels(250, 45, 400, 75) > 400; };
    EXPECT_TRUE(liveTitle(settled(liveTitle))) << "the live side's list";

    RunCommand("DISPLAY=" + display + " xdotool key Return");
    WindowDump const after = Screenshot(display,
        [&](WindowDump const& dump) { return dump.WhitePixels(10, 10, 128, 500) > 50 && white(dump, large) > 50; });
    EXPECT_GT(after.WhitePixels(10, 10, 128, 500), 50) << "lyrics on the output window";
    EXPECT_GT(white(after, large), 50) << "lyrics on the large preview";

    // The demo's lyrics have two pages, whose lines begin differently on the output's visible strip.
    WindowDump const first = SettledScreenshot(display, 10, 10, 128, 500);
    RunCommand("DISPLAY=" + display + " xdotool key space");
    WindowDump const second = Screenshot(display, [&](WindowDump const& dump) {
        return dump.WhiteChanges(first, 10, 10, 128, 500) > 50 && dump.WhitePixels(10, 10, 128, 500) > 50;
    });
    EXPECT_GT(second.WhiteChanges(first, 10, 10, 128, 500), 50) << "the second page on the output window";
    EXPECT_GT(second.WhitePixels(10, 10, 128, 500), 50) << "lyrics on the output window";

    // Quitting is refused while a song plays: Escape fades it out, faster at each press, and the fourth stops it.
    // A stopped player takes its lyrics off the output.
    RunCommand("DISPLAY=" + display + " xdotool key Escape Escape Escape Escape");
    auto stopped = [](WindowDump const& dump) { return dump.WhitePixels(10, 10, 128, 500) == 0; };
    ASSERT_TRUE(stopped(Screenshot(display, stopped))) << "the lyrics left the output window";
    kill(m_pid, SIGTERM);
    int const status = Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The account's texts on the Settings tab, read back from the screen: each field's text run (its bright pixels)
// is measured, the font size found from the user name's run, and the name's and e-mail's runs must have the
// widths of their texts at that size; the e-mail's run must begin with the user name's pixels.
TEST_F(ProgramTest, OnAVirtualScreenTheSettingsTabShowsTheAccountSignedInOnTheWelcomePane)
{
    if (std::system("command -v Xvfb xwd xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, xwd or xdotool is missing (scripts/install-deps.sh installs them)";
    TempFolder certificateFolder;
    TestCertificates const certificates(certificateFolder.Path());
    ServerProcess server(PSALMLANTERN_PROGRAM, certificates.localhost, certificates.caFile);
    // Its clock stands still: none of its time-outs fires while a busy machine runs the story slowly.
    server.DriveClock();
    ASSERT_TRUE(server.Start());
    m_host = server.Host();
    m_caFile = certificates.caFile;
    ChildProcess xvfb = VirtualScreen();
    std::string const display = DisplayOf(xvfb);
    ASSERT_NE(display, ":");
    Start("", display);
    ASSERT_TRUE(WaitForLog("The windows are open")) << Log();
    std::string const account = server.Curl("/users/",
        "-d '{\"username\":\"operator\",\"email\":\"operator@example.org\",\"password\":\"password\",\"name\":"
        "\"Grace Chapel\"}'");
    ASSERT_NE(account.find("\"username\":\"operator\""), std::string::npos) << account;

    // The operator window (1024 x 640) is centred on the screen. The welcome pane's "Log In" is the second of its
    // white buttons (200 x 40) in the left column; the form it opens has Login on its left.
    auto click = [&](int x, int y) {
        RunCommand(
            "DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    };
    auto logIn = [](WindowDump const& dump) { return dump.IsWhite(240, 452) && dump.IsWhite(415, 452); };
    ASSERT_TRUE(logIn(SettledScreenshot(display, 128, 40, 528, 680, logIn))) << "the welcome pane's Log In";
    click(328, 452);
    auto form = [](WindowDump const& dump) {
        int r, g, b;
        dump.Pixel(500, 481, r, g, b);
        return b > 200 && r < 120;
    };
    // The form's button row, where Login is clicked, once the form has arrived.
    ASSERT_TRUE(form(SettledScreenshot(display, 465, 461, 815, 501, form))) << "the sign-in form";
    RunCommand("DISPLAY=" + display + " xdotool type --delay 20 operator");
    RunCommand("DISPLAY=" + display + " xdotool key Tab");
    RunCommand("DISPLAY=" + display + " xdotool type --delay 20 password");
    click(561, 481);
    auto const signedIn = std::chrono::steady_clock::now() + kPatience;
    while (server.Sql("SELECT count(*) FROM Sessions;") != "1\n" && std::chrono::steady_clock::now() < signedIn)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(server.Sql("SELECT count(*) FROM Sessions;"), "1\n");

    // The switcher's Prepare, then the Settings tab, whose Account section ends with a red "Logout".
    auto tabs = [](WindowDump const& dump) { return dump.WhitePixels(128, 615, 528, 680) > 500; };
    auto logout = [](WindowDump const& dump) {
        int red = 0;
        for (int y = 300; y < 322; y++) {
            for (int x = 290; x < 366; x++) {
                int r, g, b;
                dump.Pixel(x, y, r, g, b);
                red += r > 180 && g < 110 && b < 110;
            }
        }
        return red > 30;
    };
    click(178, 60);
    ASSERT_TRUE(tabs(SettledScreenshot(display, 128, 615, 528, 680, tabs))) << "the Prepare side's tabs";
    click(478, 645);
    ASSERT_TRUE(logout(Screenshot(display, logout))) << "the Settings tab signed in";
    WindowDump const shot = SettledScreenshot(display, 128, 130, 528, 330);

    // Each field's text run: from its first to its last column with a pixel brighter than the field.
    struct Run {
        int left = -1;
        int right = -1;
        int width() const { return right - left + 1; }
    };
    auto run = [&](int middle) {
        Run found;
        for (int x = 200; x < 510; x++) {
            for (int y = middle - 11; y <= middle + 11; y++) {
                if (shot.IsWhite(x, y, 150)) {
                    found.left = found.left < 0 ? x : found.left;
                    found.right = x;
                }
            }
        }
        return found;
    };
    Run const name = run(159), user = run(209), email = run(259);
    ASSERT_GT(user.width(), 20) << "the user name shows";
    ASSERT_GT(name.width(), 20) << "the name shows";
    ASSERT_GT(email.width(), user.width()) << "the e-mail shows";
    for (int x = 0; x < user.width() - 2; x++) {
        for (int y = -11; y <= 11; y++) {
            ASSERT_EQ(shot.IsWhite(user.left + x, 209 + y, 150), shot.IsWhite(email.left + x, 259 + y, 150))
                << "the e-mail begins with the user name, at " << x << "," << y;
        }
    }
    ClsFont font;
    int size = 0;
    float nearest = 1e9f;
    for (int tried = 10; tried <= 30; tried++) {
        ASSERT_TRUE(font.Init(ClsString(PSALM_RESOURCE_DIR) + "inter-regular.ttf", tried));
        float const off = std::abs(font.Width(ClsString("operator")) - float(user.width()));
        if (off < nearest) {
            nearest = off;
            size = tried;
        }
    }
    ASSERT_TRUE(font.Init(ClsString(PSALM_RESOURCE_DIR) + "inter-regular.ttf", size));
    EXPECT_NEAR(float(name.width()), font.Width(ClsString("Grace Chapel")), 3.0f) << "at size " << size;
    EXPECT_NEAR(float(email.width()), font.Width(ClsString("operator@example.org")), 3.0f) << "at size " << size;

    kill(m_pid, SIGTERM);
    int const status = Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
