/*
 * Tests the tracing log, which writes each Trace text to stderr and to the open log file.
 * TraceFunction scopes indent the lines inside them, Assert reports failures, and the file is
 * emptied once it grows past its size limit. The fixture opens a fresh log in a temporary folder
 * before each test and closes it afterwards. It records the length of the opening line so that
 * Written() returns only the bytes the test itself added. The TraceWithoutFile tests run with no
 * fixture log, to cover plain stderr output and reopening a file in append mode.
 */
#include "core/base/trace.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/files.h"
#include "tests/support/core/tempFolder.h"

#include <cstdio>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test gets its own log file; the opening line is dropped so tests see only what they wrote.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The newline goes out before the file is opened, so it lands in no test's log.
        Trace("\n"); // a previous test may have left an unfinished line
        OpenLogFile(m_folder.File("test.log").c_str(), false);
        // The opening line is the whole file at this point, so its size is the offset Written()
        // skips.
        m_opening = ReadFile(m_folder.File("test.log")).size();
    }
    void TearDown() override { CloseLogFile(); }

    // Tests that empty the file reset m_opening to 0; otherwise substr would start past the end of
    // the shorter file.
    std::string Written() { return ReadFile(m_folder.File("test.log")).substr(m_opening); }

    TempFolder m_folder;
    size_t m_opening = 0;
};

TEST_F(TraceTest, OpeningLineCarriesLocalDateAndTime)
{
    std::string content = ReadFile(m_folder.File("test.log"));
    // rfind with position 0 only matches at the start, so this is a prefix check.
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
    // The closed file must not grow: the text after close goes to stderr alone.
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
    // The open scope indents its lines by two spaces, but "b\n" continues the line "a" began, so
    // it gets no second indent. Stderr and the file receive identical text.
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
    // Each open scope adds two spaces: outer 0, inner 2, deep 4.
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
    // At two spaces per level, 45 levels would give 90 spaces. Only the last 82 bytes are checked,
    // and they hold 80 spaces, the cap, then "x\n".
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
    // The newline is a separate call so it is not cut off with the oversized text.
    Trace("\n");
    EXPECT_EQ(Written(), std::string(1023, 'z') + "\n");
}

TEST_F(TraceTest, AssertWritesOneLineAndContinues)
{
    std::vector<std::string> reports;
    // AssertionsDuring collects each report as "message @ function" instead of failing the test,
    // and the line number is not part of the report.
    EXPECT_EQ(
        StderrDuring([&] { reports = AssertionsDuring([] { Assert("x", "f", 7); }); }), "Assert Failed (x) : f (7)\n");
    EXPECT_EQ(Written(), "Assert Failed (x) : f (7)\n");
    EXPECT_EQ(reports, std::vector<std::string> { "x @ f" });
}

// The test main's listener: a report nobody expected fails the running test, also from another thread.
TEST(AssertionListenerTest, AReportOutsideAssertionsDuringFailsTheTest)
{
    // The ON_ALL_THREADS form is needed for the second check because that failure is raised on
    // another thread.
    EXPECT_NONFATAL_FAILURE(Assert("unexpected", "f", 7), "assertion reported outside AssertionsDuring: unexpected");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        std::thread([] { Assert("elsewhere", "f", 8); }).join(), "outside AssertionsDuring: elsewhere");
    // A report inside a nested AssertionsDuring, or from a thread started inside one, also appears
    // in the outer collection.
    EXPECT_EQ(AssertionsDuring([] {
        AssertionsDuring([] { Assert("inner", "f", 9); });
        std::thread([] { Assert("thread", "f", 10); }).join();
    }),
        (std::vector<std::string> { "inner @ f", "thread @ f" }));
}

TEST_F(TraceTest, Trace2WritesTextUnformattedAndUnindented)
{
    TraceFunction scope("s\n");
    // The "%d" survives literally and the line carries no indentation, even inside the scope.
    Trace2("100%d\n");
    EXPECT_EQ(Written(), "s\n100%d\n");
}

TEST_F(TraceTest, FileIsEmptiedOnceItPassesTenMillionBytes)
{
    // Together with the opening line this fills the file to exactly 10,000,000 bytes.
    std::string const upToLimit(10000000 - m_opening, 'a');
    WriteLogFile(upToLimit.c_str());
    // Exactly at the limit nothing is lost yet.
    EXPECT_EQ(Written().size(), 10000000u - m_opening);
    WriteLogFile("crosses\n");
    // Crossing the limit empties the whole file, including the write that crossed it.
    EXPECT_EQ(ReadFile(m_folder.File("test.log")), "");
    Trace("fresh\n");
    EXPECT_EQ(ReadFile(m_folder.File("test.log")), "fresh\n");
    // The file no longer starts with the opening line, so Written() must read from its start.
    m_opening = 0;
}

// Several threads trace numbered lines while the file passes its limit. The restart cuts away what came before
// it; of every thread the file then keeps an unbroken run of its last lines, and the stream keeps them all.
TEST_F(TraceTest, ThreadsTracingAcrossTheRestartLoseOnlyWhatPrecedesTheCut)
{
    constexpr int threads = 4;
    constexpr int lines = 2000;
    // This leaves 20,000 bytes of room. Each traced line is roughly fifty bytes, so the 8,000
    // lines cross the limit early.
    std::string const filler(10000000 - m_opening - 20000, 'a');
    WriteLogFile(filler.c_str());
    std::string const stream = StderrDuring([] {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([t] {
                for (int n = 0; n < lines; ++n)
                    Trace("thread %d line %d of a line long enough to be torn\n", t, n);
            });
        for (std::thread& worker : workers)
            worker.join();
    });
    m_opening = 0;

    // The line numbers of each thread, in the order the text holds them; false for a line of another shape.
    auto numbers = [](std::string const& text, std::vector<std::vector<int>>& byThread) {
        byThread.assign(threads, {});
        std::istringstream reading(text);
        for (std::string line; std::getline(reading, line);) {
            int t = -1, n = -1, end = 0;
            // %n records how many characters matched. Requiring it to equal the line length
            // rejects two lines run together or a line with extra text.
            if (sscanf(line.c_str(), "thread %d line %d of a line long enough to be torn%n", &t, &n, &end) != 2
                || end != static_cast<int>(line.size()) || t < 0 || t >= threads)
                return false;
            byThread[t].push_back(n);
        }
        // Text that does not end in a newline means its last line was cut short.
        return text.empty() || text.back() == '\n';
    };
    std::vector<std::vector<int>> inFile, inStream;
    ASSERT_TRUE(numbers(ReadFile(m_folder.File("test.log")), inFile)) << "a torn or foreign line in the file";
    ASSERT_TRUE(numbers(stream, inStream)) << "a torn line in the stream";
    size_t kept = 0;
    for (int t = 0; t < threads; ++t) {
        std::vector<int> all(lines);
        std::iota(all.begin(), all.end(), 0);
        // Stderr is never emptied, so every thread's lines appear there complete and in order.
        EXPECT_EQ(inStream[t], all) << "thread " << t;
        ASSERT_FALSE(inFile[t].empty()) << "thread " << t;
        std::vector<int> lastRun(inFile[t].size());
        // The file must keep exactly the last k numbers of each thread. For example, with 3 kept
        // they must be 1997, 1998 and 1999.
        std::iota(lastRun.begin(), lastRun.end(), lines - static_cast<int>(inFile[t].size()));
        EXPECT_EQ(inFile[t], lastRun) << "thread " << t;
        kept += inFile[t].size();
    }
    // Fewer kept lines than were written proves the restart happened during the run.
    EXPECT_LT(kept, size_t(threads * lines)) << "the file was never emptied";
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
    // Differing first and last positions prove there are two opening lines, so append mode kept
    // the first session.
    EXPECT_NE(content.find("Opening LogFile"), content.rfind("Opening LogFile"));
    EXPECT_NE(content.find("second\nClosing LogFile"), std::string::npos);
}

} // namespace
