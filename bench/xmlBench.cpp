#include "bench/peakHeap.h"
#include "core/formats/xmlParser.h"
#include "tests/support/core/backgroundIndex.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <string>
#include <tinyxml2.h>

// Parsing a background index as the content host serves it, a property list with one dict per tile; each
// iteration builds the whole tree and destroys it again. pugixml and tinyxml2 parse the same text with their
// default options. The peak heap is that of one such iteration, the whole tree held at its end.

namespace {

template <typename Parse> void TimeParse(benchmark::State& state, size_t bytes, Parse parse)
{
    ReportPeakHeap(state, parse);
    for (auto _ : state)
        parse();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ParseClsXml(benchmark::State& state)
{
    ClsString text(GenerateBackgroundIndex(static_cast<int>(state.range(0))).text.c_str());
    ClsXmlParser parser;
    ClsString error;
    TimeParse(state, text.Length(), [&] {
        ClsXml document;
        if (!parser.Parse(text, document, error))
            state.SkipWithError(error);
        benchmark::DoNotOptimize(document.GetFirstChild());
    });
}
BENCHMARK(BM_ParseClsXml)->RangeMultiplier(10)->Range(100, 10000);

void BM_ParsePugixml(benchmark::State& state)
{
    std::string text = GenerateBackgroundIndex(static_cast<int>(state.range(0))).text;
    TimeParse(state, text.size(), [&] {
        pugi::xml_document document;
        if (!document.load_buffer(text.data(), text.size()))
            state.SkipWithError("pugixml failed");
        benchmark::DoNotOptimize(document.first_child());
    });
}
BENCHMARK(BM_ParsePugixml)->RangeMultiplier(10)->Range(100, 10000);

void BM_ParseTinyxml2(benchmark::State& state)
{
    std::string text = GenerateBackgroundIndex(static_cast<int>(state.range(0))).text;
    TimeParse(state, text.size(), [&] {
        tinyxml2::XMLDocument document;
        if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("tinyxml2 failed");
        benchmark::DoNotOptimize(document.FirstChild());
    });
}
BENCHMARK(BM_ParseTinyxml2)->RangeMultiplier(10)->Range(100, 10000);

} // namespace
