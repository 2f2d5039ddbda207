// Independent HTTP peers for the tests of the HTTP connection, the request pool, the downloads and the benchmark:
// a Python echo server (plain or TLS), a TLS server that drops requests, a plain one that cuts its replies short,
// and tinyproxy as a CONNECT proxy. All bind 127.0.0.1.
#pragma once

#include "tests/support/core/childProcess.h"
#include "tests/support/core/loopback.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The port a peer prints as its first line; 0 when none came.
inline unsigned short ReadPortLine(ChildProcess& process)
{
    std::string line = process.ReadLine();
    return static_cast<unsigned short>(line.empty() ? 0 : std::stoi(line));
}

// GET answers "GET <path>" (or, for /bytes/N, N bytes of a repeating pattern); POST and PUT echo
// "<METHOD> <path> <length> <body>"; /close answers and closes. Keep-alive as HTTP/1.1 has it.
inline char const* EchoServerScript()
{
    return R"PY(
import http.server, ssl, sys
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def reply(self, data, close=False):
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        if close:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        if close:
            self.close_connection = True
    def do_GET(self):
        if self.path.startswith("/bytes/"):
            n = int(self.path[7:])
            block = bytes(range(256)) * 4096
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            while n > 0:
                chunk = block[:min(n, len(block))]
                self.wfile.write(chunk)
                n -= len(chunk)
            return
        self.reply(("GET " + self.path).encode(), self.path == "/close")
    def echo(self):
        n = int(self.headers.get("Content-Length", 0))
        data = self.rfile.read(n)
        self.reply(("%s %s %d " % (self.command, self.path, n)).encode() + data)
    do_POST = echo
    do_PUT = echo
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) > 2:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";
}

class EchoServer {
public:
    // Plain without a certificate; TLS with the chain and key files.
    explicit EchoServer(std::string const& chain = {}, std::string const& key = {})
        : m_process(chain.empty() ? std::vector<std::string> { kPython, "-c", EchoServerScript() }
                                  : std::vector<std::string> { kPython, "-c", EchoServerScript(), chain, key })
        , m_port(ReadPortLine(m_process))
    {
    }
    unsigned short Port() const { return m_port; }

private:
    ChildProcess m_process;
    unsigned short m_port = 0;
};

// The opening of the Python peers that take one connection at a time: a listener on a port of 127.0.0.1 that the
// system chooses, printed first.
inline std::string PeerListenerScript()
{
    return R"PY(
import socket, ssl, sys
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
)PY";
}

// A TLS server that drops its first requests for /flaky after reading them, without a reply, and answers the
// later ones "attempt N" (N counting the requests for /flaky); any other path is answered at once. It prints its
// port, then "<METHOD> <path> <body>" for each request it read, the body left out when empty.
inline std::string FlakyServerScript()
{
    return PeerListenerScript() + R"PY(
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
drops = int(sys.argv[3])
count = 0
def read_request(connection):
    data = b""
    while b"\r\n\r\n" not in data:
        more = connection.recv(4096)
        if not more:
            return None
        data += more
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(body) < length:
        more = connection.recv(4096)
        if not more:
            return None
        body += more
    method, path = head.split(b" ")[:2]
    return method.decode(), path.decode(), body.decode()
while True:
    connection, _ = listener.accept()
    try:
        connection = context.wrap_socket(connection, server_side=True)
        request = read_request(connection)
        if request:
            method, path, body = request
            flaky = path == "/flaky"
            if flaky:
                count += 1
            print(" ".join(part for part in request if part), flush=True)
            if not flaky or count > drops:
                reply = b"attempt %d" % count
                connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(reply) + reply)
        connection.close()
    except Exception:
        pass
)PY";
}

class FlakyServer {
public:
    FlakyServer(std::string const& chain, std::string const& key, int drops)
        : m_process({ kPython, "-c", FlakyServerScript(), chain, key, std::to_string(drops) })
        , m_port(ReadPortLine(m_process))
    {
    }
    unsigned short Port() const { return m_port; }
    // The next request it read, as "GET /flaky"; empty when none came within kPatience.
    std::string NextRequest() { return m_process.ReadLine(); }

private:
    ChildProcess m_process;
    unsigned short m_port = 0;
};

// tinyproxy on a port held for it, allowing CONNECT to the given ports only.
class Tinyproxy {
public:
    Tinyproxy(std::string const& folder, std::vector<unsigned short> const& connectPorts)
        : m_port(m_held.Port())
    {
        std::string config = folder + "tinyproxy.conf";
        std::ofstream out(config);
        out << "Port " << m_port << "\nListen 127.0.0.1\nTimeout 60\nAllow 127.0.0.1\nMaxClients 20\n"
            << "LogLevel Critical\nLogFile \"" << folder << "tinyproxy.log\"\n"
            << "PidFile \"" << folder << "tinyproxy.pid\"\n";
        for (unsigned short port : connectPorts)
            out << "ConnectPort " << port << "\n";
        out.close();
        m_process = std::make_unique<ChildProcess>(std::vector<std::string> { "tinyproxy", "-d", "-c", config });
        m_ready = WaitForPort(m_port);
    }
    unsigned short Port() const { return m_port; }
    bool Ready() const { return m_ready; }

private:
    HeldPort m_held;
    unsigned short m_port;
    std::unique_ptr<ChildProcess> m_process;
    bool m_ready = false;
};

// A plain HTTP server that answers every GET with 200 and a Content-Length of twice what it sends (the first
// bytes of a file's worth of "x"), then closes: a download cut short in its body. It prints its port, then the
// path of each request.
inline std::string CutShortServerScript()
{
    return PeerListenerScript() + R"PY(
while True:
    connection, _ = listener.accept()
    try:
        data = b""
        while b"\r\n\r\n" not in data:
            more = connection.recv(4096)
            if not more:
                break
            data += more
        print(data.split(b" ")[1].decode(), flush=True)
        connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 200000\r\nConnection: close\r\n\r\n" + b"x" * 100000)
        connection.close()
    except Exception:
        pass
)PY";
}

class CutShortServer {
public:
    CutShortServer()
        : m_process({ kPython, "-c", CutShortServerScript() })
        , m_port(ReadPortLine(m_process))
    {
    }
    unsigned short Port() const { return m_port; }
    // The path of the next request; empty when none came within kPatience.
    std::string NextRequest() { return m_process.ReadLine(); }

private:
    ChildProcess m_process;
    unsigned short m_port = 0;
};
