#include "core/formats/xmlParser.h"
#include "tests/support/backgroundIndex.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <string>
#include <tinyxml2.h>

// Parsing a background index as the content host serves it, a property list with one dict per tile; each
// iteration builds the whole tree and destroys it again. pugixml and tinyxml2 parse the same text with their
// default options.

namespace {

void BM_ParseClsXml(benchmark::State& state)
{
    ClsString text(GenerateBackgroundIndex(static_cast<int>(state.range(0))).text.c_str());
    ClsXmlParser parser;
    ClsString error;
    for (auto _ : state) {
        ClsXml document;
        if (!parser.Parse(text, document, error))
            state.SkipWithError(error);
        benchmark::DoNotOptimize(document.GetFirstChild());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.Length());
}
BENCHMARK(BM_ParseClsXml)->RangeMultiplier(10)->Range(100, 10000);

void BM_ParsePugixml(benchmark::State& state)
{
    std::string text = GenerateBackgroundIndex(static_cast<int>(state.range(0))).text;
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_buffer(text.data(), text.size()))
            state.SkipWithError("pugixml failed");
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_ParsePugixml)->RangeMultiplier(10)->Range(100, 10000);

void BM_ParseTinyxml2(benchmark::State& state)
{
    std::string text = GenerateBackgroundIndex(static_cast<int>(state.range(0))).text;
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("tinyxml2 failed");
        benchmark::DoNotOptimize(document.FirstChild());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseTinyxml2)->RangeMultiplier(10)->Range(100, 10000);

} // namespace
