// ContentHost: the content host of the background and font tests, a plain HTTP server (Python's) over a folder
// laid out as the host serves it ("contentV1/visual2/" for background indexes, pictures and videos,
// "contentV2/font/" for the font index and fonts). It prints its port, then the path of each request it answers,
// which the tests read as the host's log. "huge.png" announces 300 MB and sends a little of it. Binds 127.0.0.1.
// With a linger, each connection stays open that many seconds after its reply went out, as a slow peer's does.
#pragma once

#include "tests/support/core/childProcess.h"

#include <string>
#include <vector>

class ContentHost {
public:
    explicit ContentHost(std::string const& root, double lingerSeconds = 0)
        : m_process({ kPython, "-c", Script(), root, std::to_string(lingerSeconds) })
        , m_port(static_cast<unsigned short>(std::stoi(m_process.ReadLine())))
    {
    }
    unsigned short Port() const { return m_port; }
    // The value of the setting "data_host" that reaches it.
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The path of the next request answered; empty when none came within kPatience.
    std::string NextRequest() { return m_process.ReadLine(); }
    // The paths of the requests answered so far that were not read yet: a probe goes last, and the lines before
    // its own are those. Call it once the requests of interest have had their replies.
    std::vector<std::string> RequestsSoFar()
    {
        std::string const probe = "/probe-" + std::to_string(++m_nProbes);
        RunCommand("curl -s --noproxy '*' -o /dev/null 'http://" + Host() + probe + "'");
        std::vector<std::string> requests;
        for (std::string line = NextRequest(); !line.empty() && line != probe; line = NextRequest())
            requests.push_back(line);
        return requests;
    }

private:
    static char const* Script()
    {
        return R"PY(
import functools, http.server, sys, threading, time
# Requests are answered on threads of their own; one line each, whole, for the tests to read.
log_lock = threading.Lock()
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.endswith("/huge.png"):
            self.send_response(200)
            self.send_header("Content-Length", str(300 << 20))
            self.end_headers()
            self.wfile.write(b"x" * 4096)
            return
        super().do_GET()
    def log_request(self, code="-", size="-"):
        with log_lock:
            sys.stdout.write(self.path + "\n")
            sys.stdout.flush()
    def log_message(self, *args):
        pass
    def finish(self):
        time.sleep(float(sys.argv[2]))
        super().finish()
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";
    }
    ChildProcess m_process;
    unsigned short m_port;
    int m_nProbes = 0;
};
