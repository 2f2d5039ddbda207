// Download speed of ClsSocketHttp from a loopback server: polled on the application's 500 ms tick, polled
// without pause, and curl on the same server for comparison.
#include "core/net/socketHttp.h"

#include "tests/support/core/httpPeers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Twenty MiB, 20 << 20 = 20,971,520 bytes. The request asks for exactly this many, and a download
// only counts when the body length matches it.
constexpr unsigned long s_size = 20UL << 20;

// A function-local static, so it is built on first use and every benchmark in the process
// downloads from the same port.
EchoServer& Server()
{
    static EchoServer server;
    return server;
}

class Download : public ClsSocketHttpTarget {
public:
    bool done = false;
    bool ok = false;
    unsigned long length = 0;
    // Only the final response is recorded. Setting done ends the poll loop in Fetch.
    void OnReceivedResponse(void*, bool success, ClsHttpResponse*, unsigned char*, unsigned long size, bool&) override
    {
        done = true;
        ok = success;
        length = size;
    }
};

// One download; pause is the wait between polls (0: poll continuously, waiting for readiness).
bool Fetch(int pauseMilliseconds)
{
    ClsSocketHttp::SetPorts(Server().Port(), Server().Port());
    ClsSocketHttp connection;
    Download download;
    connection.SetTarget(&download, nullptr);
    // When opening or connecting fails, Fetch returns false and Report marks the benchmark
    // skipped.
    if (!connection.Open(false, true) || !connection.Connect("127.0.0.1", true))
        return false;
    ClsHttpRequest request;
    request.method = "GET";
    request.path.Format("/bytes/%lu", s_size);
    bool sent = false;
    // There is no timeout: the loop ends only once OnReceivedResponse has run. The request goes
    // out after IsConnected is true, and a false SendRequest is retried on the next pass.
    while (!download.done) {
        if (!sent && connection.IsConnected())
            sent = connection.SendRequest(request, nullptr, 0);
        if (pauseMilliseconds > 0) {
            ClsSocket::Poll(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
        } else {
            // A nonzero wait lets the poll block until a socket is ready, so the loop does not
            // spin.
            ClsSocket::Poll(100);
        }
    }
    return download.ok && download.length == s_size;
}

void Report(benchmark::State& state, bool ok)
{
    if (!ok)
        state.SkipWithError("download failed");
    // For example, 5 iterations report 5 × 20,971,520 = 104,857,600 bytes, from which the
    // framework derives throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s_size));
}

void BM_HttpDownloadOnTheTick(benchmark::State& state)
{
    bool ok = true;
    // Fetch comes first in the expression, so every iteration still downloads after an earlier
    // failure.
    for (auto _ : state)
        ok = Fetch(500) && ok;
    Report(state, ok);
}
// Real time is used because most of each download is spent sleeping or waiting, not on the CPU.
// One iteration is enough at this slow pace.
BENCHMARK(BM_HttpDownloadOnTheTick)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_HttpDownloadContinuous(benchmark::State& state)
{
    bool ok = true;
    for (auto _ : state)
        ok = Fetch(0) && ok;
    Report(state, ok);
}
BENCHMARK(BM_HttpDownloadContinuous)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HttpDownloadCurl(benchmark::State& state)
{
    // With -w, curl prints only the downloaded size, and that must equal s_size written as a
    // decimal string.
    std::string command = "curl -s --noproxy '*' -o /dev/null -w '%{size_download}' http://127.0.0.1:"
        + std::to_string(Server().Port()) + "/bytes/" + std::to_string(s_size);
    bool ok = true;
    for (auto _ : state)
        ok = RunCommand(command) == std::to_string(s_size) && ok;
    Report(state, ok);
}
BENCHMARK(BM_HttpDownloadCurl)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
