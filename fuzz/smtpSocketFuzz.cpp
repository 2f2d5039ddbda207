// Feeds arbitrary replies to the SMTP client as a server on 127.0.0.1 sends them, cut at the places the input
// chooses: on the submission port, where the dialogue runs plainly up to STARTTLS, or over implicit TLS, where it
// runs through the login, one mail and QUIT. Checks that each phase reports its outcome once.
#include "core/net/smtp.h"
#include "fuzz/loopbackFeed.h"
#include "tests/support/core/testCertificates.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr uint8_t s_implicitTls = 1;

class Recorder : public ClsSocketSmtpTarget {
public:
    void OnConnect(void*, bool ok) override
    {
        if (connectReported)
            abort();
        connectReported = true;
        loggedIn = ok;
    }
    void OnSentEmail(void*, bool) override
    {
        if (!mailing)
            abort();
        mailing = false;
    }
    void OnClose(void*, bool) override
    {
        if (closed)
            abort();
        closed = true;
    }

    bool connectReported = false;
    bool loggedIn = false;
    bool mailing = false;
    bool mailed = false;
    bool closed = false;
};

// The folder of the run's certificates, removed when the run ends.
struct CertificateFolder {
    std::string path;
    ~CertificateFolder() { std::filesystem::remove_all(path); }
};

// The TLS server's certificate, made once for the run, with the client trusting its CA.
SSL_CTX* ServerContext()
{
    static SSL_CTX* context = [] {
        char name[] = "/tmp/smtpSocketFuzz.XXXXXX";
        if (!mkdtemp(name))
            abort();
        // Made before the certificates, so it goes after them.
        static CertificateFolder folder { name };
        static TestCertificates certificates(folder.path + "/");
        ClsSocket::SetTrustedCAFile(certificates.caFile.c_str());
        // The client context (and its reading of the system's CA store) lasts while a TLS socket is open: one
        // idle socket keeps it for the whole run instead of a rebuild per input.
        static ClsSocketSmtp keeper;
        if (!keeper.Open(true, true, true))
            abort();
        SSL_CTX* made = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_chain_file(made, certificates.localhost.chain.c_str()) != 1
            || SSL_CTX_use_PrivateKey_file(made, certificates.localhost.key.c_str(), SSL_FILETYPE_PEM) != 1)
            abort();
        return made;
    }();
    return context;
}

// Moves the dialogue on as a caller would: one mail once logged in, then QUIT.
void Continue(ClsSocketSmtp& client, Recorder& recorder)
{
    if (!recorder.loggedIn || recorder.mailing || recorder.closed || client.GetState() != ClsSocketSmtp::eReady)
        return;
    if (!recorder.mailed) {
        recorder.mailed = true;
        // A reply already waiting in the socket may be read, and the outcome reported, inside the call.
        recorder.mailing = true;
        if (!client.SendEmail("<a@example.org>", "<b@example.org>", "Subject: s\n\n.dot\nline\n"))
            recorder.mailing = false;
    } else {
        client.Close();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static LoopbackListener listener;
    SSL_CTX* context = ServerContext();
    FuzzInput input(data, size);
    bool secure = (input.mode & s_implicitTls) != 0;
    ClsSocketSmtp::SetPorts(listener.Port(), listener.Port());
    Recorder recorder;
    ClsSocketSmtp client;
    client.SetTarget(&recorder, nullptr);
    if (!client.Open(secure, true, true))
        abort();
    client.Connect("localhost", "user", "password");
    int descriptor = listener.Accept();
    if (descriptor < 0)
        return 0;
    FeedingPeer peer(descriptor, secure ? context : nullptr);
    // A handshake that a loaded machine does not finish in time costs this input, not the run.
    if (!peer.Handshake())
        return 0;
    peer.Feed(
        input.Pieces(), [&] { return client.GetDescriptor(); }, [&] { Continue(client, recorder); });
    return 0;
}
