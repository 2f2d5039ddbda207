#include "core/trace.h"

#include <benchmark/benchmark.h>
#include <cstdio>

// Cost of one trace line when the log goes to a file only (stderr sent to /dev/null).
static void BM_TraceLine(benchmark::State& state)
{
    FILE* savedStderr = stderr;
    stderr = fopen("/dev/null", "w");
    OpenLogFile("/dev/null", false);
    for (auto _ : state)
        Trace("line %d of the log\n", 42);
    CloseLogFile();
    fclose(stderr);
    stderr = savedStderr;
}
BENCHMARK(BM_TraceLine);
