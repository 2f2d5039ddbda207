// The main of every test program: GoogleTest's, with a listener that turns an assertion report outside
// AssertionsDuring into a failure of the running test, at the file and line that reported it.
#include "core/base/trace.h"
#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex s_lock;
// The open spans, innermost last; each collects the reports made while it is open.
std::vector<std::vector<std::string>> s_spans;

void OnAssertion(char const* expression, char const* file, int line)
{
    {
        std::lock_guard<std::mutex> lock(s_lock);
        if (!s_spans.empty()) {
            s_spans.back().push_back(std::string(expression) + " @ " + file);
            return;
        }
    }
    ADD_FAILURE_AT(file, line) << "assertion reported outside AssertionsDuring: " << expression;
}

class AssertionListener : public testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(testing::UnitTest const&) override { SetAssertionHook(OnAssertion); }
    void OnTestProgramEnd(testing::UnitTest const&) override { SetAssertionHook(nullptr); }
    // A span left open by a failed test does not swallow the next test's reports.
    void OnTestStart(testing::TestInfo const&) override
    {
        std::lock_guard<std::mutex> lock(s_lock);
        s_spans.clear();
    }
};

} // namespace

void BeginExpectedAssertions()
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_spans.emplace_back();
}

std::vector<std::string> EndExpectedAssertions()
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_spans.empty())
        return {};
    std::vector<std::string> reports = std::move(s_spans.back());
    s_spans.pop_back();
    if (!s_spans.empty())
        s_spans.back().insert(s_spans.back().end(), reports.begin(), reports.end());
    return reports;
}

size_t AssertionsSoFar()
{
    std::lock_guard<std::mutex> lock(s_lock);
    return s_spans.empty() ? 0 : s_spans.back().size();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new AssertionListener);
    return RUN_ALL_TESTS();
}
