// QuietStderr: sends the process's stderr to /dev/null for one scope, so that benchmarks of code that traces
// (the log echoes every line to stderr) keep their console output to the figures.
#pragma once

#include <cstdio>

class QuietStderr {
public:
    QuietStderr()
        : m_saved(stderr)
    {
        stderr = fopen("/dev/null", "w");
    }
    ~QuietStderr()
    {
        fclose(stderr);
        stderr = m_saved;
    }
    QuietStderr(QuietStderr const&) = delete;
    QuietStderr& operator=(QuietStderr const&) = delete;

private:
    FILE* m_saved;
};
