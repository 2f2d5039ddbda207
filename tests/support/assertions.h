// What an action writes to the standard error stream: all of it, or only its assertion reports as
// "expression @ file", so tests can check what was reported without pinning line numbers.
#pragma once

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

template <typename Action> std::string StderrDuring(Action&& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

template <typename Action> std::vector<std::string> AssertionsDuring(Action&& action)
{
    std::istringstream written(StderrDuring(action));
    std::vector<std::string> reports;
    std::string const prefix = "Assert Failed (";
    for (std::string line; std::getline(written, line);) {
        size_t fileStart = line.rfind(") : ");
        size_t lineStart = line.rfind(" (");
        if (line.rfind(prefix, 0) != 0 || fileStart == std::string::npos || lineStart < fileStart)
            continue;
        std::string expression = line.substr(prefix.size(), fileStart - prefix.size());
        std::string file = line.substr(fileStart + 4, lineStart - fileStart - 4);
        reports.push_back(expression + " @ " + file);
    }
    return reports;
}
