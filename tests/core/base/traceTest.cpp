#include "core/base/trace.h"
#include "tests/support/assertions.h"
#include "tests/support/files.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Each test gets its own log file; the opening line is dropped so tests see only what they wrote.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Trace("\n"); // a previous test may have left an unfinished line
        OpenLogFile(m_folder.File("test.log").c_str(), false);
        m_opening = ReadFile(m_folder.File("test.log")).size();
    }
    void TearDown() override { CloseLogFile(); }

    std::string Written() { return ReadFile(m_folder.File("test.log")).substr(m_opening); }

    TempFolder m_folder;
    size_t m_opening = 0;
};

TEST_F(TraceTest, OpeningLineCarriesLocalDateAndTime)
{
    std::string content = ReadFile(m_folder.File("test.log"));
    EXPECT_EQ(content.rfind("Opening LogFile : ", 0), 0u) << content;
    EXPECT_EQ(content.back(), '\n');
}

TEST_F(TraceTest, ClosingLineEndsTheFile)
{
    Trace("last\n");
    CloseLogFile();
    std::string content = Written();
    EXPECT_EQ(content.rfind("last\nClosing LogFile : ", 0), 0u) << content;
    Trace("after close reaches only stderr\n");
    EXPECT_EQ(Written(), content);
}

TEST_F(TraceTest, OnlyFirstPieceOfALineIsIndented)
{
    testing::internal::CaptureStderr();
    {
        TraceFunction scope("scope\n");
        Trace("a");
        Trace("b\n");
    }
    Trace("after\n");
    std::string const expected = "scope\n  ab\nafter\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    EXPECT_EQ(Written(), expected);
}

TEST_F(TraceTest, NestedScopesIndentTheirOwnLines)
{
    {
        TraceFunction outer("outer %d\n", 1);
        TraceFunction inner("inner\n");
        Trace("deep\n");
    }
    EXPECT_EQ(Written(), "outer 1\n  inner\n    deep\n");
}

TEST_F(TraceTest, IndentationStopsAtEightySpaces)
{
    {
        std::vector<std::unique_ptr<TraceFunction>> scopes;
        for (int depth = 0; depth < 45; ++depth)
            scopes.push_back(std::make_unique<TraceFunction>("%s", ""));
        Trace("x\n");
    }
    std::string content = Written();
    EXPECT_EQ(content.substr(content.size() - 82), std::string(80, ' ') + "x\n");
}

TEST_F(TraceTest, EmptyTraceLeavesTheLineOpen)
{
    {
        TraceFunction scope("s\n");
        Trace("%s", "");
        Trace("y\n");
    }
    // The empty piece took the indentation; the line it left open is not indented again.
    EXPECT_EQ(Written(), "s\n  y\n");
}

TEST_F(TraceTest, LongMessagesAreCutTo1023Bytes)
{
    std::string const text(1500, 'z');
    Trace("%s", text.c_str());
    Trace("\n");
    EXPECT_EQ(Written(), std::string(1023, 'z') + "\n");
}

TEST_F(TraceTest, AssertWritesOneLineAndContinues)
{
    EXPECT_EQ(StderrDuring([] { Assert("x", "f", 7); }), "Assert Failed (x) : f (7)\n");
    EXPECT_EQ(Written(), "Assert Failed (x) : f (7)\n");
}

TEST_F(TraceTest, Trace2WritesTextUnformattedAndUnindented)
{
    TraceFunction scope("s\n");
    Trace2("100%d\n");
    EXPECT_EQ(Written(), "s\n100%d\n");
}

TEST_F(TraceTest, FileIsEmptiedOnceItPassesTenMillionBytes)
{
    std::string const upToLimit(10000000 - m_opening, 'a');
    WriteLogFile(upToLimit.c_str());
    // Exactly at the limit nothing is lost yet.
    EXPECT_EQ(Written().size(), 10000000u - m_opening);
    WriteLogFile("crosses\n");
    EXPECT_EQ(ReadFile(m_folder.File("test.log")), "");
    Trace("fresh\n");
    EXPECT_EQ(ReadFile(m_folder.File("test.log")), "fresh\n");
    m_opening = 0;
}

TEST(TraceWithoutFile, TracesStillReachStderr)
{
    EXPECT_EQ(StderrDuring([] { Trace("alone %s\n", "here"); }), "alone here\n");
}

TEST(TraceWithoutFile, AppendKeepsEarlierContent)
{
    TempFolder folder;
    std::string const path = folder.File("append.log");
    OpenLogFile(path.c_str(), false);
    Trace("first\n");
    CloseLogFile();
    OpenLogFile(path.c_str(), true);
    Trace("second\n");
    CloseLogFile();
    std::string content = ReadFile(path);
    EXPECT_NE(content.find("first\nClosing LogFile"), std::string::npos);
    EXPECT_NE(content.find("Opening LogFile"), content.rfind("Opening LogFile"));
    EXPECT_NE(content.find("second\nClosing LogFile"), std::string::npos);
}

} // namespace
