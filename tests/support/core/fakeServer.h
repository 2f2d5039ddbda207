// A scripted HTTPS server on 127.0.0.1 standing in for the product's server: it accepts any number of
// keep-alive connections, records every request (method, path, Host, the SESSIONID cookie, the body, the
// header block and which connection it came on), counts connections, and answers each (method, path) from a
// script (status, body, holding it until released, closing without one, or keeping the connection open past it);
// unscripted requests get 200 with "{}" for the settings and "[]" for the rest.
// Written on plain POSIX sockets and OpenSSL like the scripted peer, so it shares no code with what it tests.
#pragma once

#include "tests/support/core/loopback.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class FakeServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        bool close = false; // close the connection instead of answering
        bool linger = false; // after the answer, neither read nor close until the server goes
        bool held = false; // the answer waits for Release (or for the server to go)
    };
    struct Received {
        std::string method;
        std::string path;
        std::string host;
        std::string cookie; // the SESSIONID cookie's value; empty without one
        std::string body;
        std::string head; // the request line and the header lines, each ending in CRLF
        int connection = 0; // 1 for the first connection accepted, 2 for the next, ...

        // The value of the first header of that name (as written), empty when there is none.
        std::string Header(std::string const& name) const { return FakeServer::Header(head, name); }
    };

    FakeServer(std::string const& certificateChain, std::string const& key)
    {
        m_context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(m_context, certificateChain.c_str());
        SSL_CTX_use_PrivateKey_file(m_context, key.c_str(), SSL_FILETYPE_PEM);
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        m_port = BindLoopback(m_listener);
        listen(m_listener, 16);
        m_acceptor = std::thread([this] { Accept(); });
    }

    ~FakeServer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_acceptor.join();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (int connection : m_open)
                shutdown(connection, SHUT_RDWR);
        }
        for (std::thread& thread : m_connections)
            thread.join();
        close(m_listener);
        SSL_CTX_free(m_context);
    }

    unsigned short Port() const { return m_port; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }

    // Every later request of that method and path gets the reply.
    void Script(std::string const& method, std::string const& path, Reply reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script[{ method, path }] = std::move(reply);
    }

    std::vector<Received> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // "METHOD path" of each request, in arrival order.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (Received const& request : Requests())
            lines.push_back(request.method + " " + request.path);
        return lines;
    }
    int Connections() const { return m_nConnections; }
    // Lets the held answers go, those waiting now and those to come.
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }
    // Holds the answers scripted as held again, once those let go have been read.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = false;
    }

private:
    void Accept()
    {
        while (!m_stopping) {
            pollfd waiting { m_listener, POLLIN, 0 };
            if (poll(&waiting, 1, 20) <= 0)
                continue;
            int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            int const number = ++m_nConnections;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open.push_back(connection);
            m_connections.emplace_back([this, connection, number] { Serve(connection, number); });
        }
    }

    void Serve(int connection, int number)
    {
        SSL* session = SSL_new(m_context);
        SSL_set_fd(session, connection);
        std::string pending;
        if (SSL_accept(session) == 1) {
            Received request;
            request.connection = number;
            while (ReadRequest(session, pending, request)) {
                Reply const reply = Record(request);
                if (reply.held) {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_changed.wait(lock, [this] { return m_released || m_stopping.load(); });
                }
                if (reply.close)
                    break;
                std::string const answer = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\nContent-Length: "
                    + std::to_string(reply.body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + reply.body;
                if (SSL_write(session, answer.data(), int(answer.size())) <= 0)
                    break;
                if (reply.linger) {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_changed.wait(lock, [this] { return m_stopping.load(); });
                    break;
                }
            }
            SSL_shutdown(session);
        }
        SSL_free(session);
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_open.begin(); it != m_open.end(); ++it) {
            if (*it == connection) {
                m_open.erase(it);
                break;
            }
        }
        close(connection);
    }

    Reply Record(Received const& request)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(request);
        auto const found = m_script.find({ request.method, request.path });
        if (found != m_script.end())
            return found->second;
        return Reply { 200, request.path == "/settings/" ? "{}" : "[]" };
    }

    static bool ReadMore(SSL* session, std::string& pending)
    {
        char buffer[4096];
        int n = SSL_read(session, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        pending.append(buffer, size_t(n));
        return true;
    }

    static std::string Header(std::string const& head, std::string const& name)
    {
        std::string const key = "\r\n" + name + ": ";
        size_t const at = head.find(key);
        if (at == std::string::npos)
            return {};
        size_t const start = at + key.size();
        return head.substr(start, head.find("\r\n", start) - start);
    }

    static bool ReadRequest(SSL* session, std::string& pending, Received& request)
    {
        size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
            if (!ReadMore(session, pending))
                return false;
        }
        std::string const head = pending.substr(0, end + 2);
        size_t const length = size_t(std::atol(Header(head, "Content-Length").c_str()));
        while (pending.size() < end + 4 + length) {
            if (!ReadMore(session, pending))
                return false;
        }
        size_t const space = head.find(' ');
        request.method = head.substr(0, space);
        request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        request.host = Header(head, "Host");
        std::string const cookies = Header(head, "Cookie");
        size_t const cookie = cookies.find("SESSIONID=");
        request.cookie = cookie == std::string::npos
            ? std::string()
            : cookies.substr(cookie + 10, cookies.find(';', cookie) - cookie - 10);
        request.body = pending.substr(end + 4, length);
        request.head = head;
        pending.erase(0, end + 4 + length);
        return true;
    }

    SSL_CTX* m_context = nullptr;
    int m_listener = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping { false };
    std::atomic<int> m_nConnections { 0 };
    std::thread m_acceptor;
    std::mutex m_mutex; // guards the members below, and m_stopping's change
    std::condition_variable m_changed; // m_stopping or m_released became true
    bool m_released = false;
    std::vector<std::thread> m_connections;
    std::vector<int> m_open;
    std::map<std::pair<std::string, std::string>, Reply> m_script;
    std::vector<Received> m_received;
};
