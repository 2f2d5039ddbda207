// A peer for socket tests: a thread that listens on 127.0.0.1 (port chosen by the system), accepts one
// connection and plays a script: it records the exact bytes it reads, answers canned bytes (whole or one byte
// at a time), starts TLS as a server, holds still until released, and closes orderly or abruptly.
// Written on plain POSIX sockets and OpenSSL, so it shares no code with what it tests.
#pragma once

#include "tests/support/core/loopback.h"
#include "tests/support/core/patience.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct PeerStep {
    enum Kind {
        eExpect,
        eExpectUntil,
        eReadUntilClose,
        eSend,
        eDribble,
        eStartTls,
        eHold,
        eClose,
        eAbort,
    };
    Kind kind;
    std::string bytes;

    // Reads exactly as many bytes as the text has (recorded; compare with Received()).
    static PeerStep Expect(std::string text) { return { eExpect, std::move(text) }; }
    // Reads until what was read ends with the text.
    static PeerStep ExpectUntil(std::string text) { return { eExpectUntil, std::move(text) }; }
    static PeerStep ReadUntilClose() { return { eReadUntilClose, {} }; }
    static PeerStep Send(std::string bytes) { return { eSend, std::move(bytes) }; }
    // One byte per write, with a pause between.
    static PeerStep Dribble(std::string bytes) { return { eDribble, std::move(bytes) }; }
    // TLS server handshake with the peer's certificate.
    static PeerStep StartTls() { return { eStartTls, {} }; }
    // Waits until Release(); WaitUntilHolding tells when the script got there.
    static PeerStep Hold() { return { eHold, {} }; }
    // TLS: close_notify first; then the descriptor is closed.
    static PeerStep Close() { return { eClose, {} }; }
    // Closes the descriptor without any TLS close.
    static PeerStep Abort() { return { eAbort, {} }; }
};

class ScriptedPeer {
public:
    explicit ScriptedPeer(std::vector<PeerStep> script, std::string certificateChain = {}, std::string key = {})
        : m_script(std::move(script))
        , m_chain(std::move(certificateChain))
        , m_key(std::move(key))
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        m_port = BindLoopback(m_listener);
        listen(m_listener, 4);
        m_thread = std::thread([this] { Run(); });
    }

    ~ScriptedPeer()
    {
        Release();
        Join();
        close(m_listener);
    }

    unsigned short Port() const { return m_port; }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_condition.notify_all();
    }
    // Whether the script reached a Hold (within kPatience): what came before it has been played.
    bool WaitUntilHolding()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_condition.wait_for(lock, kPatience, [this] { return m_holding; });
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // What the peer read, once it has finished its script.
    std::string Received()
    {
        Join();
        return m_received;
    }
    // Whether every step ran (a failed handshake or read stops the script).
    bool Completed()
    {
        Join();
        return m_completed;
    }

private:
    void Run()
    {
        pollfd waiting { m_listener, POLLIN, 0 };
        if (poll(&waiting, 1, kPatienceMs) <= 0)
            return;
        int connection = accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        // A test that goes wrong must not leave the peer waiting for ever.
        timeval limit { std::chrono::seconds(kPatience).count(), 0 };
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SSL_CTX* context = nullptr;
        SSL* session = nullptr;
        bool ok = true;
        for (PeerStep const& step : m_script) {
            ok = Play(step, connection, context, session);
            if (!ok)
                break;
        }
        m_completed = ok;
        if (connection >= 0)
            close(connection);
        SSL_free(session);
        SSL_CTX_free(context);
    }

    bool Play(PeerStep const& step, int& connection, SSL_CTX*& context, SSL*& session)
    {
        switch (step.kind) {
        case PeerStep::eExpect:
            return Read(connection, session, [&] { return m_received.size() >= m_readMark + step.bytes.size(); });
        case PeerStep::eExpectUntil:
            return Read(connection, session, [&] {
                return m_received.size() >= step.bytes.size()
                    && m_received.compare(m_received.size() - step.bytes.size(), step.bytes.size(), step.bytes) == 0;
            });
        case PeerStep::eReadUntilClose:
            Read(connection, session, [] { return false; });
            return true;
        case PeerStep::eSend:
            return Write(connection, session, step.bytes);
        case PeerStep::eDribble:
            for (char c : step.bytes) {
                if (!Write(connection, session, std::string(1, c)))
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        case PeerStep::eStartTls:
            context = SSL_CTX_new(TLS_server_method());
            if (SSL_CTX_use_certificate_chain_file(context, m_chain.c_str()) != 1
                || SSL_CTX_use_PrivateKey_file(context, m_key.c_str(), SSL_FILETYPE_PEM) != 1)
                return false;
            session = SSL_new(context);
            SSL_set_fd(session, connection);
            return SSL_accept(session) == 1;
        case PeerStep::eHold: {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_holding = true;
            m_condition.notify_all();
            m_condition.wait(lock, [this] { return m_released; });
            return true;
        }
        case PeerStep::eClose:
            if (session)
                SSL_shutdown(session);
            close(connection);
            connection = -1;
            return true;
        case PeerStep::eAbort:
            close(connection);
            connection = -1;
            return true;
        }
        return false;
    }

    template <typename Done> bool Read(int connection, SSL* session, Done done)
    {
        m_readMark = m_received.size();
        while (!done()) {
            char buffer[4096];
            int n = session ? SSL_read(session, buffer, sizeof buffer)
                            : static_cast<int>(recv(connection, buffer, sizeof buffer, 0));
            if (n <= 0)
                return false;
            m_received.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    bool Write(int connection, SSL* session, std::string const& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            int n = session
                ? SSL_write(session, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                : static_cast<int>(send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL));
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    std::vector<PeerStep> m_script;
    std::string m_chain;
    std::string m_key;
    int m_listener = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::string m_received; // written by the peer thread only, read after Join
    size_t m_readMark = 0;
    bool m_completed = false;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_released = false;
    bool m_holding = false;
};
