// What an action writes to the standard error stream, and the assertion reports it makes, as "expression @ file"
// so tests can check what was reported without pinning line numbers. Every test program's main (testMain.cpp)
// fails a test in which an assertion is reported outside AssertionsDuring: a test that expects one says so.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

template <typename Action> std::string StderrDuring(Action&& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

// Marks the span in which assertions are expected; spans nest, and reports from every thread count while one
// is open. Defined by the shared test main.
void BeginExpectedAssertions();
// Ends the innermost span and returns what was reported in it.
std::vector<std::string> EndExpectedAssertions();
// How many reports the innermost span holds so far, for an action that waits for another thread's reports.
size_t AssertionsSoFar();

template <typename Action> std::vector<std::string> AssertionsDuring(Action&& action)
{
    BeginExpectedAssertions();
    action();
    return EndExpectedAssertions();
}
