// The diagnostics upload of a 50 MB database (sendFileForEmail: pack it into a ZIP archive, post the archive
// over HTTPS, remove it) to the scripted HTTPS server on loopback, beside the same work done by the zip and curl
// programs in one shell command. The loop thread waits this long when the settings screen sends the database:
// the figure to read is the bytes per second of the file sent.
#include "app/diagnosticsUpload.h"
#include "bench/require.h"
#include "core/base/directories.h"
#include "core/net/socket.h"
#include "tests/support/core/fakeServer.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>

namespace {

constexpr size_t kDatabaseBytes = 50 << 20;

// A support folder with a 50 MB "client.db" of record-like text (packs about as well as a filled database),
// and the HTTPS server the web host stands for. Made once for the benchmarks below.
class Upload {
public:
    Upload()
    {
        std::mt19937 random(34);
        std::vector<std::string> words;
        for (int i = 0; i < 4000; i++) {
            std::string word;
            for (int letters = 3 + int(random() % 8); letters > 0; letters--)
                word += char('a' + random() % 26);
            words.push_back(word);
        }
        std::string text;
        text.reserve(kDatabaseBytes + 256);
        for (long row = 1; text.size() < kDatabaseBytes; row++) {
            text += std::to_string(row) + "|" + std::to_string(random() % 100000) + "|";
            for (int i = 0; i < 12; i++)
                text += words[random() % words.size()] + ' ';
            text += "|2024-03-" + std::to_string(10 + row % 18) + " 10:00:00\n";
        }
        text.resize(kDatabaseBytes);
        std::ofstream(m_folder.File("client.db"), std::ios::binary) << text;
        m_server.emplace(m_certificates.localhost.chain, m_certificates.localhost.key);
        ClsSocket::SetTrustedCAFile(m_certificates.caFile.c_str());
        g_host = m_server->Host().c_str();
        g_hostConfigured = true;
    }

    std::string Folder() const { return m_folder.Path(); }
    std::string CaFile() const { return m_certificates.caFile; }
    unsigned short Port() const { return m_server->Port(); }
    size_t LastBodySize() { return m_server->Requests().back().body.size(); }

private:
    TempFolder m_folder;
    TempFolder m_certificateFolder;
    TestCertificates m_certificates { m_certificateFolder.Path() };
    std::optional<FakeServer> m_server;
};

Upload& Shared()
{
    static Upload s_upload;
    return s_upload;
}

void BM_SendFileForEmail(benchmark::State& state)
{
    Upload& upload = Shared();
    for (auto _ : state) {
        ClsString error;
        Require(
            sendFileForEmail(upload.Folder().c_str(), "client.db", "application database", error), "send the database");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDatabaseBytes));
    state.counters["archive_MB"] = double(upload.LastBodySize()) / (1 << 20);
}
BENCHMARK(BM_SendFileForEmail)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// zip at its default level, as the upload packs, then curl posting the archive (without waiting for a
// "100 Continue" the server never sends), then the archive removed.
void BM_ZipAndCurl(benchmark::State& state)
{
    Upload& upload = Shared();
    std::string const archive = upload.Folder() + "peer.zip";
    std::string const command = "cd '" + upload.Folder() + "' && zip -q -X peer.zip client.db && curl -s --noproxy '*' "
        + "--cacert '" + upload.CaFile() + "' -H 'Expect:' --data-binary @peer.zip -o /dev/null "
        + "'https://127.0.0.1:" + std::to_string(upload.Port()) + "/emailFile?filename=peer.zip' && rm peer.zip";
    for (auto _ : state)
        Require(std::system(command.c_str()) == 0, "zip and curl the database");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDatabaseBytes));
    state.counters["archive_MB"] = double(upload.LastBodySize()) / (1 << 20);
}
BENCHMARK(BM_ZipAndCurl)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
