// TLS for ClsSocket: the library's share count, the one client context and the server contexts by server
// name, the sessions of client and server sockets, the handshake step and the TLS half of the orderly close.
#include "core/net/socket.h"

#include "core/base/trace.h"
#include "core/system/scopedLock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <unistd.h>

unsigned int ClsSocket::s_SSLCount = 0;
// The holders are never destroyed: OpenSSL cleans itself up at exit before static objects go, and contexts
// that are still held then must not be freed after it.
ClsSslContext& ClsSocket::s_SSLContextClient = *new ClsSslContext;
ClsMap<ClsString, ClsSslContext>& ClsSocket::s_SSLContextServer = *new ClsMap<ClsString, ClsSslContext>;

namespace {

ClsString s_trustedCAFile;

bool IsAddressLiteral(char const* host)
{
    in_addr v4;
    in6_addr v6;
    return inet_pton(AF_INET, host, &v4) == 1 || inet_pton(AF_INET6, host, &v6) == 1;
}

// The name a TLS client asks for is the peer's choice: only a plain host name may become part of a file
// name, so "../x" or "/etc/x" never reach the file system.
bool IsSafeServerName(char const* name)
{
    if (!name || !*name || name[0] == '.' || strstr(name, ".."))
        return false;
    for (char const* p = name; *p; p++) {
        char c = *p;
        bool allowed
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

bool IsReadable(ClsString const& path)
{
    return access(path, R_OK) == 0;
}

} // namespace

void ClsSslFree::operator()(SSL* session) const
{
    SSL_free(session);
}

void ClsSslFree::operator()(SSL_CTX* context) const
{
    SSL_CTX_free(context);
}

void ClsSocket::SetTrustedCAFile(ClsString const& path)
{
    s_trustedCAFile = path;
}

void ClsSocket::UseTLS()
{
    ClsScopedLock shared(SharedStateLock());
    if (s_SSLCount == 0) {
        OPENSSL_init_ssl(0, nullptr);
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    }
    s_SSLCount++;
}

// The last TLS socket takes the contexts with it, so the next TLS use builds them afresh.
void ClsSocket::ReleaseTLS()
{
    ClsScopedLock shared(SharedStateLock());
    if (s_SSLCount == 0 || --s_SSLCount > 0)
        return;
    s_SSLContextClient.reset();
    s_SSLContextServer.RemoveAll();
}

void ClsSocket::EndTLS()
{
    m_pSSL.reset();
    ReleaseTLS();
    m_secure = false;
}

// The one context of every client connection: it checks the peer's chain against the system store (and the
// test CA file, when one is set).
char const* ClsSocket::MakeClientContext()
{
    ClsSslContext context(SSL_CTX_new(TLS_client_method()));
    if (!context)
        return "SSL_CTX_new";
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    // Bodies that end with the connection end cleanly even when the server leaves out its close_notify.
    SSL_CTX_set_options(context.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(context.get()) != 1)
        return "SSL_CTX_set_default_verify_paths";
    if (s_trustedCAFile.HasContent() && SSL_CTX_load_verify_locations(context.get(), s_trustedCAFile, nullptr) != 1)
        return "SSL_CTX_load_verify_locations";
    s_SSLContextClient = std::move(context);
    return nullptr;
}

char const* ClsSocket::StartClientTLS()
{
    ERR_clear_error();
    errno = 0;
    ClsString host = m_hostName;
    m_hostName.Free();
    ClsScopedLock shared(SharedStateLock());
    if (!s_SSLContextClient) {
        if (char const* failed = MakeClientContext())
            return failed;
    }
    if (!m_pSSL) {
        m_pSSL.reset(SSL_new(s_SSLContextClient.get()));
        if (!m_pSSL)
            return "SSL_new";
    }
    SSL* session = m_pSSL.get();
    if (SSL_set_fd(session, m_descriptor) != 1)
        return "SSL_set_fd";
    SSL_set_connect_state(session);
    // Without a name there is nothing to check the certificate against, and any trusted site would pass.
    if (host.IsEmpty() || SSL_set1_host(session, host) != 1)
        return "SSL_set1_host";
    // Server name indication carries host names only, never address literals.
    if (!IsAddressLiteral(host) && SSL_set_tlsext_host_name(session, static_cast<char const*>(host)) != 1)
        return "SSL_set_tlsext_host_name";
    return nullptr;
}

// The session of an accepted connection, on the default server context; its handshake runs inside the
// first read or write.
char const* ClsSocket::StartServerTLS()
{
    ERR_clear_error();
    ClsScopedLock shared(SharedStateLock());
    ClsSslContext* context = s_SSLContextServer.Lookup(ClsString());
    if (!context)
        return "s_SSLContextServer.Lookup(\"\")";
    m_pSSL.reset(SSL_new(context->get()));
    if (!m_pSSL)
        return "SSL_new";
    // The server-name callback reaches the socket through its session, not through the listener, which may
    // be gone by the time a client's handshake runs.
    SSL_set_app_data(m_pSSL.get(), this);
    if (SSL_set_fd(m_pSSL.get(), m_descriptor) != 1)
        return "SSL_set_fd";
    SSL_set_accept_state(m_pSSL.get());
    return nullptr;
}

bool ClsSocket::Connect3(bool timedOut)
{
    return Handshake(timedOut, &ClsSocket::Connect3, &ClsSocket::OnConnect);
}

bool ClsSocket::Secure2(bool timedOut)
{
    return Handshake(timedOut, &ClsSocket::Secure2, &ClsSocket::OnSecure);
}

bool ClsSocket::Handshake(bool timedOut, Step step, void (ClsSocket::*report)(int))
{
    if (timedOut) {
        (this->*report)(-1);
        return false;
    }
    ERR_clear_error();
    errno = 0;
    int done = SSL_connect(m_pSSL.get());
    if (done == 1) {
        m_connected = true;
        (this->*report)(0);
        return true;
    }
    int reason = SSL_get_error(m_pSSL.get(), done);
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
        return Wait(step, reason == SSL_ERROR_WANT_READ, nullptr);
    }
    (this->*report)(ErrorResult(Error("SSL_connect", reason != SSL_ERROR_SYSCALL)));
    return false;
}

bool ClsSocket::IsCertificateRefused(int result)
{
    // ErrorResult keeps an OpenSSL code whole: its library and reason fit below the sign bit.
    if (result >= -2)
        return false;
    auto const code = static_cast<unsigned long>(-static_cast<long>(result));
    return ERR_GET_LIB(code) == ERR_LIB_SSL && ERR_GET_REASON(code) == SSL_R_CERTIFICATE_VERIFY_FAILED;
}

bool ClsSocket::Secure(ClsString const& host, unsigned long)
{
    if (m_secure)
        return true;
    UseTLS();
    m_secure = true;
    if (host.HasContent())
        m_hostName = host;
    if (!m_connected) {
        OnSecure(0);
        return true;
    }
    if (char const* failed = StartClientTLS()) {
        OnSecure(ErrorResult(Error(failed, true)));
        return false;
    }
    return Secure2(false);
}

// The TLS half of Close2: our close_notify, then the peer's. Once TLS is done the plain close follows.
bool ClsSocket::CloseTLS()
{
    SSL* session = m_pSSL.get();
    // A session whose handshake never finished has nothing to close; TLS refuses to try.
    int done = 1;
    if (SSL_is_init_finished(session)) {
        // The first call sends our close_notify, the second waits for the peer's.
        for (int attempt = 0; attempt < 2; attempt++) {
            ERR_clear_error();
            errno = 0;
            done = SSL_shutdown(session);
            m_shutDown = true;
            if (done != 0)
                break;
        }
    }
    int reason = done == 1 ? SSL_ERROR_NONE : done == 0 ? SSL_ERROR_WANT_READ : SSL_get_error(session, done);
    // The peer's close_notify, or its plain end of the connection, completes the TLS close as well.
    if (reason == SSL_ERROR_NONE || reason == SSL_ERROR_ZERO_RETURN) {
        EndTLS();
        m_shutDown = false;
        return Close2(false);
    }
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
        return Wait(&ClsSocket::Close2, reason == SSL_ERROR_WANT_READ, nullptr);
    }
    unsigned long code = Error("SSL_shutdown", reason != SSL_ERROR_SYSCALL);
    Close3();
    OnClose(ErrorResult(code));
    return false;
}

ClsString ClsSocket::GetSSLServerName() const
{
    if (!m_pSSL)
        return ClsString();
    return ClsString(SSL_get_servername(m_pSSL.get(), TLSEXT_NAMETYPE_host_name));
}

ClsString ClsSocket::getCertificateChainFilename(ClsString name)
{
    if (name.IsEmpty())
        return "./fullchain.pem";
    return "./" + name + ".fullchain.pem";
}

ClsString ClsSocket::getPrivateKeyFilename(ClsString name)
{
    if (name.IsEmpty())
        return "./privkey.pem";
    return "./" + name + ".privkey.pem";
}

// Switches the session (none: only makes sure the default context exists) to the context of the server
// name its client asked for, made on the first request for that name.
bool ClsSocket::GetSSLContext(SSL* session)
{
    ClsScopedLock shared(SharedStateLock());
    ERR_clear_error();
    ClsString name = ServedName(session);
    if (ClsSslContext* found = s_SSLContextServer.Lookup(name))
        return SwitchContext(session, found->get());
    SSL_CTX* made = MakeServerContext(name);
    return made && SwitchContext(session, made);
}

// The name whose context serves the session: the one its client asked for when that is a plain host name
// with a context or files of its own, else the default's empty name.
ClsString ClsSocket::ServedName(SSL* session)
{
    if (!session)
        return ClsString();
    char const* asked = SSL_get_servername(session, TLSEXT_NAMETYPE_host_name);
    if (!IsSafeServerName(asked))
        return ClsString();
    ClsString name(asked);
    if (s_SSLContextServer.Lookup(name)
        || (IsReadable(getCertificateChainFilename(name)) && IsReadable(getPrivateKeyFilename(name))))
        return name;
    return ClsString();
}

// A server context with the name's certificate chain and key, kept under the name until the last TLS
// socket closes; null, with the failure traced, when it cannot be made.
SSL_CTX* ClsSocket::MakeServerContext(ClsString const& name)
{
    ClsSslContext context(SSL_CTX_new(TLS_server_method()));
    if (!context) {
        Error("SSL_CTX_new", true);
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_options(context.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    char const* failed = nullptr;
    if (SSL_CTX_use_certificate_chain_file(context.get(), getCertificateChainFilename(name)) != 1)
        failed = "SSL_CTX_use_certificate_chain_file";
    else if (SSL_CTX_use_PrivateKey_file(context.get(), getPrivateKeyFilename(name), SSL_FILETYPE_PEM) != 1)
        failed = "SSL_CTX_use_PrivateKey_file";
    else if (SSL_CTX_set_tlsext_servername_callback(context.get(), &ClsSocket::SSLServerNameCallback) != 1)
        failed = "SSL_CTX_set_tlsext_servername_callback";
    if (failed) {
        Error(failed, true);
        return nullptr;
    }
    SSL_CTX* made = context.get();
    if (!s_SSLContextServer.SetAt(name, std::move(context))) {
        Error("s_SSLContextServer.Insert", true);
        return nullptr;
    }
    return made;
}

bool ClsSocket::SwitchContext(SSL* session, SSL_CTX* context)
{
    if (session && !SSL_set_SSL_CTX(session, context)) {
        Error("SSL_set_SSL_CTX", true);
        return false;
    }
    return true;
}

int ClsSocket::SSLServerNameCallback(SSL* session, int*, void*)
{
    auto* socket = static_cast<ClsSocket*>(SSL_get_app_data(session));
    if (socket && socket->GetSSLContext(session))
        return SSL_TLSEXT_ERR_OK;
    return SSL_TLSEXT_ERR_NOACK;
}
