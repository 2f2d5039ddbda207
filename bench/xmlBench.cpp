#include "core/xmlParser.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <string>
#include <tinyxml2.h>

// Parsing a background index as the content host serves it: a property list with one dict per background,
// each iteration building the whole tree and destroying it again. pugixml and tinyxml2 parse the same text
// with their default options.

namespace {

std::string MakeBackgroundIndex(int dicts)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n<dict>\n\t<key>backgrounds</key>\n\t<array>\n";
    for (int i = 0; i < dicts; ++i) {
        std::string n = std::to_string(i);
        text += "\t\t<dict>\n"
                "\t\t\t<key>name</key>\n\t\t\t<string>Morning Sky "
            + n
            + "</string>\n"
              "\t\t\t<key>file</key>\n\t\t\t<string>Nature/morning-sky-"
            + n
            + ".jpg</string>\n"
              "\t\t\t<key>thumbnail</key>\n\t\t\t<string>Nature/morning-sky-"
            + n
            + "-thumb.jpg</string>\n"
              "\t\t\t<key>category</key>\n\t\t\t<string>Nature &amp; Landscapes</string>\n"
              "\t\t\t<key>width</key>\n\t\t\t<integer>1920</integer>\n"
              "\t\t\t<key>height</key>\n\t\t\t<integer>1080</integer>\n"
              "\t\t\t<key>duration</key>\n\t\t\t<real>12.5</real>\n"
              "\t\t\t<key>video</key>\n\t\t\t<false/>\n"
              "\t\t</dict>\n";
    }
    text += "\t</array>\n</dict>\n</plist>\n";
    return text;
}

void BM_ParseClsXml(benchmark::State& state)
{
    ClsString text(MakeBackgroundIndex(static_cast<int>(state.range(0))).c_str());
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
    std::string text = MakeBackgroundIndex(static_cast<int>(state.range(0)));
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
    std::string text = MakeBackgroundIndex(static_cast<int>(state.range(0)));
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
