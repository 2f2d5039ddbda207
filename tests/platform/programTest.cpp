// The program as a process on SDL's dummy drivers with a fresh support folder: it starts and logs, ends with
// exit code 0 when asked to quit, and a fault kills it by its signal with the crash dump written.
#include "core/system/crashDump.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class ProgramTest : public testing::Test {
protected:
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    void Start(char const* videoDriver = "dummy")
    {
        m_pid = fork();
        if (m_pid == 0) {
            setenv("XDG_DATA_HOME", m_data.Path().c_str(), 1);
            setenv("SDL_VIDEODRIVER", videoDriver, 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("LSAN_OPTIONS", "suppressions=" PSALM_SOURCE_DIR "tests/platform/sdlLeaks.supp", 1);
            unsetenv("PSALMLANTERN_HOST");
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

    // Waits at most a minute (a sanitized build starts slowly) for the text in the log.
    bool WaitForLog(char const* text) const
    {
        for (int i = 0; i < 600; i++) {
            if (Log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The process's status once it ended; -1 when it did not within a minute.
    int Wait()
    {
        for (int i = 0; i < 600; i++) {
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

} // namespace
