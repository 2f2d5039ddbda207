// The most heap memory a piece of code holds at once: what parse trees cost in memory, measured the same way for
// our classes and for the libraries they are compared with. The benchmark program replaces glibc's malloc family
// with counting forms of glibc's own functions (peakHeap.cpp); they count only while a measurement runs, so timed
// runs pay one test of a flag per call.
#pragma once

#include <benchmark/benchmark.h>
#include <cstddef>
#include <thread>

class PeakHeap {
public:
    // Starts counting from zero; measurements do not nest.
    PeakHeap();
    ~PeakHeap();
    PeakHeap(PeakHeap const&) = delete;
    PeakHeap& operator=(PeakHeap const&) = delete;

    // The most bytes held at once since the start, beyond what was held then (usable sizes, as the heap hands
    // them out). Blocks released meanwhile that were taken before the start lower the count.
    size_t Peak() const;
};

// Runs the work once while measuring and reports its peak as the benchmark's "peakHeap" counter. The work runs
// on a thread of its own, so that what earlier runs left for reuse on the benchmark's thread (the parse-tree
// pool keeps emptied chunks) hides none of what it needs.
template <typename Work> void ReportPeakHeap(benchmark::State& state, Work&& work)
{
    size_t peak;
    {
        PeakHeap measure;
        std::thread(work).join();
        peak = measure.Peak();
    }
    state.counters["peakHeap"]
        = benchmark::Counter(static_cast<double>(peak), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
