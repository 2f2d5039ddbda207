// The far end of a fuzzed connection for the socket fuzz targets: a plain POSIX socket on 127.0.0.1 (TLS through
// OpenSSL when asked) that writes the input in pieces, letting the program's asynchronous sockets take each piece
// before the next one goes, so a reader meets its input cut at every place the fuzzer chooses.
#pragma once

#include "core/net/socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

// The input's first bytes choose how the run goes; the rest is the byte stream the peer sends.
struct FuzzInput {
    uint8_t mode = 0;
    uint32_t seed = 0;
    std::string_view stream;

    FuzzInput(uint8_t const* data, size_t size)
    {
        if (size >= 3) {
            mode = data[0];
            seed = static_cast<uint32_t>(data[1]) << 8 | data[2];
            data += 3;
            size -= 3;
        }
        stream = std::string_view(reinterpret_cast<char const*>(data), size);
    }

    // The stream cut into chunks of 1 to 97 bytes, the seed deciding where; now and then the whole rest at once.
    std::vector<std::string_view> Pieces() const
    {
        std::vector<std::string_view> pieces;
        uint32_t state = seed * 2654435761u + 1;
        std::string_view rest = stream;
        while (!rest.empty()) {
            state = state * 1103515245u + 12345u;
            size_t length = (state >> 28) == 0 ? rest.size() : 1 + (state >> 16) % 97;
            if (length > rest.size())
                length = rest.size();
            pieces.push_back(rest.substr(0, length));
            rest.remove_prefix(length);
        }
        return pieces;
    }
};

// Polls the program's sockets until done() holds; false when it still does not after ten seconds. The wait is
// measured in time, not in polls: under heavy load a poll round can take far longer than its millisecond, and a
// run that gives up on one input must go on with the next rather than end.
template <typename Done> bool PollUntil(Done done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ClsSocket::Poll(1);
    }
    return true;
}

// A listening loopback socket for the whole run; the port it got is what the program's socket connects to.
class LoopbackListener {
public:
    LoopbackListener()
    {
        m_descriptor = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(m_descriptor, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_descriptor, 16) != 0
            || getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            abort();
        m_port = ntohs(address.sin_port);
    }

    unsigned short Port() const { return m_port; }

    // The connection the program's socket is making; -1 when none arrives within ten seconds.
    int Accept() const
    {
        pollfd waiting { m_descriptor, POLLIN, 0 };
        if (!PollUntil([&] { return poll(&waiting, 1, 0) > 0; }))
            return -1;
        return accept(m_descriptor, nullptr, nullptr);
    }

private:
    int m_descriptor = -1;
    unsigned short m_port = 0;
};

// One connection's peer end. Reads are drained and dropped: only what the program reads is under test.
class FeedingPeer {
public:
    // Takes the connected descriptor; with a context it speaks TLS as the server.
    explicit FeedingPeer(int descriptor, SSL_CTX* context = nullptr)
        : m_descriptor(descriptor)
    {
        fcntl(m_descriptor, F_SETFL, fcntl(m_descriptor, F_GETFL) | O_NONBLOCK);
        if (context) {
            m_session = SSL_new(context);
            SSL_set_fd(m_session, m_descriptor);
            SSL_set_accept_state(m_session);
        }
    }

    // An abortive close, so a run leaves no connection waiting out TIME_WAIT on the loopback ports.
    ~FeedingPeer()
    {
        SSL_free(m_session);
        linger abortive { 1, 0 };
        setsockopt(m_descriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        close(m_descriptor);
    }

    FeedingPeer(FeedingPeer const&) = delete;
    FeedingPeer& operator=(FeedingPeer const&) = delete;

    // Polls until the TLS handshake is done; false when it fails or takes ten seconds.
    bool Handshake()
    {
        if (!m_session)
            return true;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int result = SSL_do_handshake(m_session);
            if (result == 1)
                return true;
            int error = SSL_get_error(m_session, result);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return false;
            // The peer, not the program, has the next move as often as not: no waiting on the program's socket.
            ClsSocket::Poll(0);
        }
        return false;
    }

    void Send(std::string_view piece)
    {
        if (m_session) {
            if (SSL_write(m_session, piece.data(), static_cast<int>(piece.size())) <= 0)
                m_broken = true;
            return;
        }
        size_t sent = 0;
        while (sent < piece.size()) {
            ssize_t n = send(m_descriptor, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                m_broken = true;
                return;
            }
            sent += static_cast<size_t>(n);
        }
    }

    // Ends the stream: TLS close_notify, then the write side's end of file.
    void Finish()
    {
        if (m_session)
            SSL_shutdown(m_session);
        shutdown(m_descriptor, SHUT_WR);
    }

    // Lets the program's socket read what has arrived for it, and drops what it wrote.
    void Settle(int programDescriptor, int rounds = 8)
    {
        for (int round = 0; round < rounds; ++round) {
            ClsSocket::Poll(0);
            Drain();
            int waiting = 0;
            if (programDescriptor < 0 || ioctl(programDescriptor, FIONREAD, &waiting) != 0 || waiting == 0)
                return;
        }
    }

    // Sends the pieces one at a time, letting the program's socket (descriptor() names it, as it may change)
    // take each and then the caller move its side on; then ends the stream and lets the socket see the end.
    template <typename Descriptor, typename AfterEach>
    void Feed(std::vector<std::string_view> const& pieces, Descriptor descriptor, AfterEach afterEach)
    {
        for (std::string_view piece : pieces) {
            Send(piece);
            Settle(descriptor());
            if (m_broken)
                break;
            afterEach();
        }
        Finish();
        Settle(descriptor(), 32);
    }

private:
    void Drain()
    {
        char buffer[4096];
        if (m_session) {
            while (SSL_read(m_session, buffer, sizeof buffer) > 0) { }
            return;
        }
        while (recv(m_descriptor, buffer, sizeof buffer, 0) > 0) { }
    }

    int m_descriptor;
    SSL* m_session = nullptr;
    bool m_broken = false;
};
