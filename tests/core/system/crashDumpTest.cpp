#include "core/system/crashDump.h"
#include "core/base/directories.h"
#include "tests/support/tempFolder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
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

// The signal handler formats frames itself; its lines must read exactly as printf would write them.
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
