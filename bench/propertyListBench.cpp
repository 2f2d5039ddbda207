#include "core/formats/propertyList.h"
#include "core/formats/variant.h"
#include "core/formats/xml.h"
#include "core/formats/xmlParser.h"
#include "tests/support/core/backgroundIndex.h"

#include <benchmark/benchmark.h>

// Loading a background index into a variant tree, with one dict per tile. Bytes are those of the property
// list's text, so the figures compare with the parser's own.

namespace {

void BM_LoadPropertyList(benchmark::State& state)
{
    BackgroundIndex index = GenerateBackgroundIndex(static_cast<int>(state.range(0)));
    ClsXml document;
    ClsString error;
    ClsXmlParser parser;
    if (!parser.Parse(ClsString(index.text.c_str()), document, error)) {
        state.SkipWithError(error);
        return;
    }
    for (auto _ : state) {
        ClsVariant value;
        if (!loadPropertyList(document.GetFirstChild(), value))
            state.SkipWithError("loadPropertyList failed");
        benchmark::DoNotOptimize(value.GetType());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(index.text.size()));
}
BENCHMARK(BM_LoadPropertyList)->RangeMultiplier(10)->Range(100, 10000);

// What the background chooser does with a reply body: parse, then load.
void BM_ParseAndLoadPropertyList(benchmark::State& state)
{
    BackgroundIndex index = GenerateBackgroundIndex(static_cast<int>(state.range(0)));
    ClsString text(index.text.c_str());
    ClsXmlParser parser;
    ClsString error;
    for (auto _ : state) {
        ClsXml document;
        ClsVariant value;
        if (!parser.Parse(text, document, error) || !loadPropertyList(document.GetFirstChild(), value))
            state.SkipWithError("parse or load failed");
        benchmark::DoNotOptimize(value.GetType());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(index.text.size()));
}
BENCHMARK(BM_ParseAndLoadPropertyList)->RangeMultiplier(10)->Range(100, 10000);

} // namespace
