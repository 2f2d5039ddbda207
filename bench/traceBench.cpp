#include "bench/quietStderr.h"
#include "core/base/trace.h"

#include <benchmark/benchmark.h>

// Cost of one trace line when the log goes to a file only (stderr sent to /dev/null).
static void BM_TraceLine(benchmark::State& state)
{
    QuietStderr quiet;
    OpenLogFile("/dev/null", false);
    for (auto _ : state)
        Trace("line %d of the log\n", 42);
    CloseLogFile();
}
BENCHMARK(BM_TraceLine);
