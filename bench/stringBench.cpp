/*
 * Each Google Benchmark routine here times ClsString or std::string on text whose length is the
 * benchmark's range argument, and routines come in matching pairs so the two string types can be
 * compared size by size. All the text comes from Lyrics, and the find tests put the needle after
 * it so that a search has to scan the whole length. Throughput is reported as items or bytes per
 * run, scaled by the range, so rates line up across sizes.
 */
#include "core/base/string2.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cctype>
#include <string>

// ClsString against std::string for the three jobs the program does most: building text piece by piece,
// searching it, and comparing names and headers without regard to case.
namespace {

std::string Lyrics(size_t length)
{
    static char const verse[] = "Amazing Grace, How Sweet The Sound That Saved A Wretch Like Me\n";
    std::string text;
    while (text.size() < length)
        text += verse;
    // Trims the last, partial verse so the text has exactly the requested length; for a length of
    // 10 it keeps only "Amazing Gr".
    text.resize(length);
    return text;
}

void BM_ClsStringAppend(benchmark::State& state)
{
    for (auto _ : state) {
        ClsString s;
        // Adds one byte per step, so the items-processed count (iterations × range) is the number
        // of appends.
        for (int64_t i = 0; i < state.range(0); ++i)
            s += "x";
        benchmark::DoNotOptimize(static_cast<char const*>(s));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdStringAppend(benchmark::State& state)
{
    for (auto _ : state) {
        std::string s;
        for (int64_t i = 0; i < state.range(0); ++i)
            s += "x";
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ClsStringFind(benchmark::State& state)
{
    // The needle sits only at the very end, after range bytes of lyric; the byte count covers the
    // lyric but not the 10-character needle.
    ClsString text((Lyrics(state.range(0)) + "Hallelujah").c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Find("Hallelujah"));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_StdStringFind(benchmark::State& state)
{
    std::string text = Lyrics(state.range(0)) + "Hallelujah";
    for (auto _ : state)
        benchmark::DoNotOptimize(text.find("Hallelujah"));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Each round changes both strings, so the lower-case copies are made afresh every time.
void BM_ClsStringCompareIgnoreCase(benchmark::State& state)
{
    std::string text = Lyrics(state.range(0));
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    ClsString a(text.c_str());
    ClsString b(lower.c_str());
    for (auto _ : state) {
        a.Append(""); // drops the lower-case copy
        b.Append("");
        benchmark::DoNotOptimize(a.Compare(b, true));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The same strings compared again: the cached lower-case copies are reused.
void BM_ClsStringCompareIgnoreCaseCached(benchmark::State& state)
{
    std::string text = Lyrics(state.range(0));
    ClsString a(text.c_str());
    // Building b from a's lower-case form makes the two strings equal when case is ignored, so the
    // comparison runs to the end.
    ClsString b(a.Lower());
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Compare(b, true));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

std::string LowerCopy(std::string const& text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

void BM_StdStringCompareIgnoreCase(benchmark::State& state)
{
    std::string a = Lyrics(state.range(0));
    std::string b = LowerCopy(a);
    // Both lower-case copies are rebuilt inside the timed loop, which matches the uncached
    // ClsString case.
    for (auto _ : state)
        benchmark::DoNotOptimize(LowerCopy(a).compare(LowerCopy(b)));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

// A multiplier of 10 over 10 to 1,000,000 gives seven sizes: 10, 100, 1,000, 10,000, 100,000,
// 1,000,000 and the end point itself, with duplicates merged.
BENCHMARK(BM_ClsStringAppend)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_StdStringAppend)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_ClsStringFind)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_StdStringFind)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_ClsStringCompareIgnoreCase)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_ClsStringCompareIgnoreCaseCached)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_StdStringCompareIgnoreCase)->RangeMultiplier(10)->Range(10, 1000000);
