// What reading a header block costs when a peer makes it as large as the connection allows (1 MiB): ordinary
// headers, one value of a million ";", and 200,000 "a:b" lines, each beside memchr over the same bytes, the
// least any reader of them must spend.
#include "core/net/httpParser.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr size_t s_mebibyte = 1 << 20;

std::string Status()
{
    return "HTTP/1.1 200 OK\r\n";
}

// Headers as servers send them, repeated up to 1 MiB.
std::string const& Ordinary()
{
    static std::string const text = [] {
        std::string block = Status();
        char const* const headers[] = { "Content-Type: text/html; charset=utf-8\r\n",
            "Set-Cookie: session=3f9a0c; Path=/; Secure; HttpOnly; SameSite=Lax\r\n",
            "Cache-Control: no-cache, no-store, must-revalidate\r\n", "Date: Sun, 14 Dec 2025 06:13:00 GMT\r\n",
            "Content-Length: 5120\r\n" };
        for (size_t i = 0; block.size() < s_mebibyte - 100; i++)
            block += headers[i % 5];
        return block;
    }();
    return text;
}

std::string const& Semicolons()
{
    static std::string const text = Status() + "X: " + std::string(1000000, ';');
    return text;
}

std::string const& Lines()
{
    static std::string const text = [] {
        std::string block = Status();
        for (int i = 0; i < 200000; i++)
            block += "a:b\r\n";
        return block;
    }();
    return text;
}

void Parse(benchmark::State& state, std::string const& text)
{
    ClsString block(text.c_str());
    for (auto _ : state) {
        ClsHttpParser parser;
        ClsHttpResponse response;
        ClsString error;
        if (!parser.ParseResponse(block, response, error))
            state.SkipWithError(static_cast<char const*>(error));
        benchmark::DoNotOptimize(response);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// A byte the block does not hold, so memchr reads all of it.
void Memchr(benchmark::State& state, std::string const& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(memchr(text.data(), '\x01', text.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK_CAPTURE(Parse, Ordinary1MiB, Ordinary())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memchr, Ordinary1MiB, Ordinary())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Parse, MillionSemicolons, Semicolons())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memchr, MillionSemicolons, Semicolons())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Parse, LinesAColonB, Lines())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memchr, LinesAColonB, Lines())->Unit(benchmark::kMillisecond);

} // namespace
