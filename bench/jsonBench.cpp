// Parse and print speed of the JSON value against RapidJSON's DOM and nlohmann-json, on the two shapes the
// program meets: record lists from the server and songs with their lyrics.
#include "bench/peakHeap.h"
#include "core/formats/json.h"
#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>

namespace {

// A fixed pseudo-random sequence, so every run measures the same text.
class Sequence {
public:
    // A linear congruential step, multiplier 1664525 and increment 1013904223, wrapping modulo
    // 2^32 through uint32_t. The low 8 bits are dropped, so results fit in 24 bits.
    uint32_t Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    // Modulo the bound, for example Below(4) yields 0 to 3. This needs n > 0.
    uint32_t Below(uint32_t n) { return Next() % n; }

private:
    uint32_t m_state = 12345;
};

// Some entries are multi-byte UTF-8 and one already carries backslash escapes, so they are
// inserted into the JSON text verbatim and still exercise the parsers' string decoding.
char const* const s_words[]
    = { "grace", "amazing", "how", "sweet", "the", "sound", "that", "saved", "a", "wretch", "like", "me", "once", "was",
          "lost", "but", "now", "am", "found", "blind", "see", "Herr", "Gnade", "gr\xc3\xb6\xc3\x9f", "H\xc3\xa9ros",
          "\xe2\x80\x9choly\xe2\x80\x9d", "\\\"Hallelujah\\\"", "Zion", "we\xe2\x80\x99ll", "forever" };

std::string Word(Sequence& sequence)
{
    return s_words[sequence.Below(sizeof s_words / sizeof s_words[0])];
}

// 10,000 objects of 12 members, as a record list from the server holds them.
std::string RecordsText()
{
    Sequence sequence;
    std::string text = "[";
    for (int i = 0; i < 10000; i++) {
        if (i)
            text += ',';
        // The upper bits take 1 to 1000 and the low bits the index, so ids exceed 32 bits. For
        // example, a draw of 4 at i = 7 gives (5 << 32) + 7 = 21,474,836,487.
        long long id = (static_cast<long long>(sequence.Below(1000) + 1) << 32) + i;
        text += "{\"id\":" + std::to_string(id);
        // Every third record, those where i % 3 == 0, has a null idUser.
        text += ",\"idUser\":" + (i % 3 ? std::to_string(id + 17) : std::string("null"));
        text += ",\"name\":\"" + Word(sequence) + " " + Word(sequence) + " " + Word(sequence) + "\"";
        text += ",\"email\":\"user" + std::to_string(sequence.Below(100000)) + "@example.org\"";
        // The month is 01 to 09 and the day 10 to 19.
        text += ",\"datetime\":\"2024-0" + std::to_string(1 + sequence.Below(9)) + "-1"
            + std::to_string(sequence.Below(10)) + "T09:05:00Z\"";
        // std::to_string prints a double with six decimals, for example 12345 / 100.0 becomes
        // "123.450000".
        text += ",\"amount\":" + std::to_string(sequence.Below(100000) / 100.0);
        text += ",\"fxRate\":" + std::to_string(0.5 + sequence.Below(1000) / 997.0);
        text += ",\"status\":" + std::to_string(sequence.Below(4));
        text += ",\"subscribed\":" + std::string(sequence.Below(2) ? "true" : "false");
        text += ",\"externalID\":\"sub_" + std::to_string(sequence.Next()) + std::to_string(sequence.Next()) + "\"";
        // Every fifth record, those where i % 5 == 0, has a null validUntil.
        text += ",\"validUntil\":" + std::string(i % 5 ? "\"2025-12-31\"" : "null");
        text += ",\"description\":\"" + Word(sequence) + " " + Word(sequence) + " plan for " + Word(sequence) + " "
            + Word(sequence) + " and " + Word(sequence) + "\"}";
    }
    return text + "]";
}

// 2,000 songs with about 3 KB of lyrics each: line breaks, quotes and text outside ASCII.
std::string SongsText()
{
    Sequence sequence;
    std::string text = "[";
    for (int i = 0; i < 2000; i++) {
        if (i)
            text += ',';
        text += "{\"id\":" + std::to_string((8LL << 32) + i);
        text += ",\"title\":\"" + Word(sequence) + " " + Word(sequence) + "\"";
        text += ",\"artist\":\"" + Word(sequence) + "\",\"key\":\"G\",\"tempo\":" + std::to_string(60 + i % 80);
        text += ",\"ccli\":" + std::to_string(1000000 + i) + ",\"lyrics\":\"";
        size_t start = text.size();
        // Whole verses are appended until at least 3000 bytes have been added, so each lyric
        // overshoots by at most one verse. The doubled backslashes leave a \n escape in the JSON
        // text.
        while (text.size() - start < 3000) {
            text += "[Verse " + std::to_string(1 + sequence.Below(4)) + "]\\n";
            for (int line = 0; line < 4; line++) {
                for (int w = 0; w < 7; w++)
                    text += Word(sequence) + (w < 6 ? " " : "");
                text += line < 3 ? ",\\n" : ".\\n\\n";
            }
        }
        // Every duration ends in ".5", so it is always parsed as a floating-point number.
        text += "\",\"duration\":" + std::to_string(120 + sequence.Below(300)) + ".5,\"deleted\":false}";
    }
    return text + "]";
}

std::string const& Records()
{
    // Built once, on the first call, and shared by every benchmark given it.
    static std::string const s_text = RecordsText();
    return s_text;
}

std::string const& Songs()
{
    static std::string const s_text = SongsText();
    return s_text;
}

// Each parse benchmark times building the tree alone: releasing it happens with the clock stopped, and one
// untimed parse first lets the heap settle, so every library is measured in the steady state a long-running
// program sees. The peak heap is that of building a tree and holding it.
template <typename Parse> void TimeParse(benchmark::State& state, std::string const& source, Parse parse)
{
    // This untimed warm-up parse is deleted at once. decltype gives held the same pointer type the
    // lambda returns.
    delete parse();
    decltype(parse()) held = nullptr;
    // The tree is assigned inside the measured call and freed only after it, so the peak includes
    // the finished tree.
    ReportPeakHeap(state, [&] { held = parse(); });
    delete held;
    for (auto _ : state) {
        auto* tree = parse();
        // Deleting the tree happens with the clock paused, so only the build is timed.
        state.PauseTiming();
        delete tree;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

void ParseCls(benchmark::State& state, std::string const& source)
{
    // The conversion happens once, outside every measured call.
    ClsString text(source.c_str());
    TimeParse(state, source, [&] {
        ClsJsonParser parser;
        auto* value = new ClsJson;
        ClsString error;
        // On failure the value is still returned, so TimeParse deletes it as usual.
        if (!parser.Parse(text, *value, error))
            state.SkipWithError(error);
        return value;
    });
}

void ParseRapidJson(benchmark::State& state, std::string const& source)
{
    TimeParse(state, source, [&] {
        auto* document = new rapidjson::Document;
        document->Parse(source.c_str());
        if (document->HasParseError())
            state.SkipWithError("RapidJSON could not parse");
        return document;
    });
}

void ParseNlohmann(benchmark::State& state, std::string const& source)
{
    // A parse error from nlohmann's parse is thrown as an exception, not reported through
    // SkipWithError.
    TimeParse(state, source, [&] { return new nlohmann::json(nlohmann::json::parse(source)); });
}

void PrintCls(benchmark::State& state, std::string const& source)
{
    ClsJsonParser parser;
    ClsJson value;
    ClsString error;
    // The parse result is not checked, so printing measures whatever tree the parser built.
    parser.Parse(ClsString(source.c_str()), value, error);
    auto print = [&] {
        ClsJsonPrinter printer;
        ClsString output;
        printer.Print(value, output, false);
        benchmark::DoNotOptimize(output);
        return output.Length();
    };
    // The peak heap of one print is taken before the timed loop starts.
    ReportPeakHeap(state, print);
    size_t bytes = 0;
    for (auto _ : state)
        bytes = print();
    // The byte count is the output length of the last print multiplied by the iterations.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void PrintRapidJson(benchmark::State& state, std::string const& source)
{
    rapidjson::Document document;
    document.Parse(source.c_str());
    auto print = [&] {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer);
        return buffer.GetSize();
    };
    ReportPeakHeap(state, print);
    size_t bytes = 0;
    for (auto _ : state)
        bytes = print();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void PrintNlohmann(benchmark::State& state, std::string const& source)
{
    nlohmann::json document = nlohmann::json::parse(source);
    auto print = [&] {
        // dump() with no indent prints compact output, like the RapidJSON Writer above.
        std::string output = document.dump();
        benchmark::DoNotOptimize(output);
        return output.size();
    };
    ReportPeakHeap(state, print);
    size_t bytes = 0;
    for (auto _ : state)
        bytes = print();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

} // namespace

// Each library is run on both texts, so their results can be compared pairwise.
BENCHMARK_CAPTURE(ParseCls, Records, Records())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseRapidJson, Records, Records())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseNlohmann, Records, Records())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrintCls, Records, Records())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrintRapidJson, Records, Records())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrintNlohmann, Records, Records())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseCls, Songs, Songs())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseRapidJson, Songs, Songs())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseNlohmann, Songs, Songs())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrintCls, Songs, Songs())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrintRapidJson, Songs, Songs())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrintNlohmann, Songs, Songs())->Unit(benchmark::kMillisecond);
