// TimedRun: the timed part of a benchmark in a function of its own, which callgrind can count alone
// (--toggle-collect='*TimedRun*'), apart from the warm-up and the setting up; --dump-before and --dump-after on it
// count each run alone, the cold first one apart from the warm ones.
#pragma once

#include <benchmark/benchmark.h>

template <typename Work> __attribute__((noinline)) void TimedRun(Work const& work)
{
    work();
    // Not a tail call: callgrind sees the run return.
    benchmark::ClobberMemory();
}
