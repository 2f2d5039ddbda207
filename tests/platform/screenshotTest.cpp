// The demo of `make run` on a virtual X screen (Xvfb, one screen): the real pixels of both windows in a
// screenshot before and after the operator presses Return. The output window shows the gradient of the settings
// and, once the song plays, white lyrics; the operator window's live preview shows them too.
#include "tests/support/childProcess.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// An X window dump of a true-colour screen: the pixels as red, green, blue.
class WindowDump {
public:
    explicit WindowDump(std::string const& path)
    {
        std::ifstream file(path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(file), {});
        if (m_bytes.size() < 100)
            return;
        m_width = int(Field(4));
        m_height = int(Field(5));
        m_bytesPerPixel = int(Field(11)) / 8;
        m_bytesPerLine = Field(12);
        m_offset = Field(0) + Field(19) * 12;
        m_ok = m_bytesPerPixel >= 3 && m_offset + m_bytesPerLine * size_t(m_height) <= m_bytes.size();
    }
    bool ok() const { return m_ok; }
    // Bytes blue, green, red: the screen's least significant byte first.
    void Pixel(int x, int y, int& r, int& g, int& b) const
    {
        unsigned char const* p = &m_bytes[m_offset + size_t(y) * m_bytesPerLine + size_t(x) * size_t(m_bytesPerPixel)];
        b = p[0];
        g = p[1];
        r = p[2];
    }
    int WhitePixels(int x1, int y1, int x2, int y2) const
    {
        int count = 0;
        for (int y = y1; y < y2; y++) {
            for (int x = x1; x < x2; x++) {
                int r, g, b;
                Pixel(x, y, r, g, b);
                count += r > 230 && g > 230 && b > 230;
            }
        }
        return count;
    }

private:
    size_t Field(int index) const
    {
        unsigned char const* p = &m_bytes[size_t(index) * 4];
        return (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
    }

    std::vector<unsigned char> m_bytes;
    int m_width = 0, m_height = 0, m_bytesPerPixel = 0;
    size_t m_bytesPerLine = 0, m_offset = 0;
    bool m_ok = false;
};

TEST(Screenshot, TheOutputWindowShowsTheBackgroundAndTheLyricsAfterReturn)
{
    if (std::system("command -v xvfb-run xwd xdotool sox >/dev/null") != 0)
        GTEST_SKIP() << "xvfb-run, xwd, xdotool or sox is missing (scripts/install-deps.sh installs them)";
    TempFolder folder;
    std::string const demo = folder.Path() + "demo";
    ASSERT_EQ(std::system(
                  ("bash " PSALM_SOURCE_DIR "scripts/seed-demo.sh '" + demo + "' " PSALMLANTERN_DEMO_SEED " >/dev/null")
                      .c_str()),
        0);
    std::string const script = folder.Path() + "run.sh";
    std::ofstream(script) << "log='" << demo
                          << "/PsalmLantern/PsalmLantern.log'\n"
                          // The X drivers SDL loads and unloads leave allocations whose code is gone, which no
                          // suppression can name; the program's own leaks are checked on the dummy driver.
                          << "XDG_DATA_HOME='" << demo << "' SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                          << PSALMLANTERN_PROGRAM << " &\n"
                          << "pid=$!\n"
                          << "for i in $(seq 600); do grep -q 'The windows are open' \"$log\" 2>/dev/null && break; "
                             "sleep 0.1; done\n"
                          << "sleep 2\n"
                          << "xwd -root -silent > '" << folder.Path() << "before.xwd'\n"
                          << "xdotool key Return\n"
                          << "sleep 3\n"
                          << "xwd -root -silent > '" << folder.Path() << "after.xwd'\n"
                          << "xdotool key Escape\n"
                          << "sleep 0.5\n"
                          << "kill -TERM $pid\n"
                          << "wait $pid\n";
    std::string const output
        = RunCommand("xvfb-run -a -s '-screen 0 1280x720x24' bash '" + script + "' 2>&1; echo \"exit $?\"");
    EXPECT_NE(output.find("exit 0"), std::string::npos) << output;

    WindowDump const before(folder.Path() + "before.xwd");
    WindowDump const after(folder.Path() + "after.xwd");
    ASSERT_TRUE(before.ok() && after.ok()) << output;
    // The output window fills the screen inset by 10; the operator window (1024 x 640) is centred over it, so
    // the output shows beside it. The gradient starts at the seeded colour #103070.
    int r, g, b;
    before.Pixel(40, 14, r, g, b);
    EXPECT_NEAR(r, 0x10, 6);
    EXPECT_NEAR(g, 0x30, 6);
    EXPECT_NEAR(b, 0x70, 6);
    EXPECT_EQ(before.WhitePixels(10, 10, 128, 500), 0);
    EXPECT_GT(after.WhitePixels(10, 10, 128, 500), 50) << "lyrics on the output window";
    // The live preview: the left of the operator window's two screens.
    int const paneLeft = 128 + 20, paneTop = 40 + (640 - 271) / 2;
    EXPECT_EQ(before.WhitePixels(paneLeft, paneTop, paneLeft + 482, paneTop + 200), 0);
    EXPECT_GT(after.WhitePixels(paneLeft, paneTop, paneLeft + 482, paneTop + 200), 50) << "lyrics on the preview";
}

} // namespace
