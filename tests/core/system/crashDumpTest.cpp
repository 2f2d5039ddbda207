#include "core/system/crashDump.h"
#include "core/base/directories.h"
#include "tests/support/core/tempFolder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Outside an anonymous namespace so the dump can find their names in the dynamic symbol table.
namespace crashDumpProbe {

__attribute__((noinline)) void DumpHere()
{
    writeCrashDump();
    asm volatile(""); // keeps the call from becoming a tail call that would drop this frame
}

__attribute__((noinline)) int DumpAtDepth(int depth)
{
    if (depth == 0)
        DumpHere();
    else
        depth += DumpAtDepth(depth - 1);
    asm volatile("");
    return depth;
}

} // namespace crashDumpProbe

// The faults of the signal tests, named so that their dumps can be recognised.
namespace crashSignalProbe {

volatile bool s_bStop = false;
// An address the sanitizers do not know to be bad, so the store reaches the processor and faults there. Read
// through a volatile, the compiler cannot see it either.
int* volatile s_pUnmapped = reinterpret_cast<int*>(16);

__attribute__((noinline)) void WriteToLowAddress()
{
    *s_pUnmapped = 1;
    asm volatile("");
}

__attribute__((noinline)) int Recurse(int depth)
{
    int volatile pad[64];
    pad[0] = depth;
    if (s_bStop)
        return pad[0];
    return Recurse(depth + 1) + pad[0];
}

void OverflowTheStack()
{
    Recurse(0);
}

} // namespace crashSignalProbe

namespace {

std::vector<std::string> ReadLines(std::string const& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each test dumps into its own support folder; the process-wide value is put back afterwards.
class CrashDumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = g_directoryContent;
        g_directoryContent = m_folder.Path().c_str();
    }
    void TearDown() override { g_directoryContent = m_saved; }

    std::vector<std::string> Dump() { return ReadLines(m_folder.File("psalmlantern.dmp")); }

    TempFolder m_folder;
    ClsString m_saved;
};

bool AnyLineHas(std::vector<std::string> const& lines, std::string const& text)
{
    for (auto const& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(CrashDumpTest, NamesTheCallerDemangledAndLeavesOutItsOwnFrame)
{
    crashDumpProbe::DumpHere();
    std::vector<std::string> lines = Dump();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("crashDumpProbe::DumpHere()"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].rfind("1   ", 0), 0u) << lines[0];
    EXPECT_GT(lines.size(), 2u); // the callers of the caller follow
    EXPECT_FALSE(AnyLineHas(lines, "writeCrashDump"));
}

TEST_F(CrashDumpTest, DeepStackIsCutAt127FramesInTheFixedLineForm)
{
    crashDumpProbe::DumpAtDepth(200);
    std::vector<std::string> lines = Dump();
    ASSERT_EQ(lines.size(), 127u);
    std::regex frame(R"(\d+ +0x[0-9a-f]+( .+ \+ -?\d+)?)");
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], frame)) << lines[i];
        EXPECT_EQ(std::stoul(lines[i]), i + 1);
    }
    EXPECT_NE(lines[1].find("crashDumpProbe::DumpAtDepth(int)"), std::string::npos) << lines[1];
}

TEST_F(CrashDumpTest, SecondDumpReplacesTheFirst)
{
    crashDumpProbe::DumpAtDepth(200);
    crashDumpProbe::DumpHere();
    std::vector<std::string> lines = Dump();
    EXPECT_LT(lines.size(), 127u);
    EXPECT_FALSE(AnyLineHas(lines, "DumpAtDepth"));
}

TEST_F(CrashDumpTest, MissingSupportFolderSkipsTheDump)
{
    g_directoryContent = (m_folder.Path() + "missing/").c_str();
    crashDumpProbe::DumpHere();
    EXPECT_FALSE(std::ifstream(m_folder.File("missing/psalmlantern.dmp")).good());
}

// Runs the action in a child process with the crash handler installed (dumping into the fixture's folder, which
// the child inherits) and gives the child's wait status.
int StatusOfChild(void (*action)())
{
    pid_t const pid = fork();
    if (pid == 0) {
        // A small stack, so an overflow comes soon even with the sanitizers' larger frames.
        rlimit const stack { 4 << 20, 4 << 20 };
        setrlimit(RLIMIT_STACK, &stack);
        installCrashHandler();
        action();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST_F(CrashDumpTest, FatalSignalsAreDumpedAndStillEndTheProcess)
{
    struct Case {
        char const* name;
        void (*action)();
        int signal;
    };
    Case const cases[] = {
        { "segmentation fault", crashSignalProbe::WriteToLowAddress, SIGSEGV },
        { "stack overflow", crashSignalProbe::OverflowTheStack, SIGSEGV },
        { "abort", [] { abort(); }, SIGABRT },
        { "illegal instruction", [] { __builtin_trap(); }, SIGILL },
        { "floating-point error", [] { raise(SIGFPE); }, SIGFPE },
        { "bus error", [] { raise(SIGBUS); }, SIGBUS },
    };
    for (Case const& c : cases) {
        remove(m_folder.File("psalmlantern.dmp").c_str());
        int const status = StatusOfChild(c.action);
        EXPECT_TRUE(WIFSIGNALED(status)) << c.name;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
        std::vector<std::string> lines = Dump();
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_LE(lines.size(), 127u) << c.name;
        // The handler leads; the function that wrote the dump is left out.
        EXPECT_NE(lines[0].find("HandleFatalSignal"), std::string::npos) << c.name << ": " << lines[0];
        EXPECT_FALSE(AnyLineHas(lines, "WriteSignalCrashDump")) << c.name;
    }
}

TEST_F(CrashDumpTest, SignalDumpNamesTheFaultAndReplacesTheLastDump)
{
    EXPECT_TRUE(WIFSIGNALED(StatusOfChild(crashSignalProbe::OverflowTheStack)));
    std::vector<std::string> lines = Dump();
    EXPECT_EQ(lines.size(), 127u);
    EXPECT_TRUE(AnyLineHas(lines, "Recurse"));
    EXPECT_TRUE(WIFSIGNALED(StatusOfChild(crashSignalProbe::WriteToLowAddress)));
    lines = Dump();
    EXPECT_LT(lines.size(), 127u);
    EXPECT_TRUE(AnyLineHas(lines, "WriteToLowAddress"));
    EXPECT_FALSE(AnyLineHas(lines, "Recurse"));
}

// The sockets handle a closed peer themselves; a broken pipe must not end the program.
TEST_F(CrashDumpTest, BrokenPipeIsIgnored)
{
    int const status = StatusOfChild([] { raise(SIGPIPE); });
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::ifstream(m_folder.File("psalmlantern.dmp")).good());
}

// The dump formats frames itself, without stdio; its lines must read exactly as printf would write them.
TEST(CrashFrameFormat, MatchesThePrintfForm)
{
    struct Case {
        int index;
        void const* address;
        char const* name;
        ptrdiff_t offset;
    };
    Case const cases[] = {
        { 1, reinterpret_cast<void const*>(0x7f12345678abULL), "ns::Fn(int)", 42 },
        { 12, reinterpret_cast<void const*>(0x401000ULL), nullptr, 0 },
        { 127, reinterpret_cast<void const*>(0xffffffffffffffffULL), "main", -8 },
        { 1000, reinterpret_cast<void const*>(0x10ULL), "x", 0 },
        { 3, nullptr, nullptr, 0 },
    };
    for (Case const& c : cases) {
        char expected[256];
        if (c.name)
            snprintf(expected, sizeof expected, "%-3d %*p %s + %zd\n", c.index, 18, c.address, c.name, c.offset);
        else
            snprintf(expected, sizeof expected, "%-3d %*p\n", c.index, 18, c.address);
        char line[256];
        size_t length = FormatCrashFrame(line, sizeof line, c.index, c.address, c.name, c.offset);
        EXPECT_STREQ(line, expected);
        EXPECT_EQ(length, strlen(expected));
    }
}

TEST(CrashFrameFormat, ShortBufferIsCutAndReportsTheWholeLength)
{
    char line[8];
    size_t length = FormatCrashFrame(line, sizeof line, 5, reinterpret_cast<void const*>(0x1234ULL), "f", 1);
    char whole[64];
    snprintf(whole, sizeof whole, "%-3d %*p %s + %zd\n", 5, 18, reinterpret_cast<void const*>(0x1234ULL), "f",
        ptrdiff_t { 1 });
    EXPECT_EQ(std::string(line), std::string(whole, 7));
    EXPECT_EQ(length, strlen(whole));
}

} // namespace
