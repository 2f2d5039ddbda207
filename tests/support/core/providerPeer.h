// The payment services' web APIs as the tests of the server's provider requests see them: a Python HTTPS server
// (the standard library's http.server and ssl, on a leaf of the test CA, on 127.0.0.1) that answers a script of
// "METHOD path" -> (status, body) or a dropped connection, and records every request it read: method, path,
// headers and body, one JSON line each on its standard output before it answers.
#pragma once

#include "core/formats/json.h"
#include "core/formats/jsonParser.h"
#include "tests/support/core/childProcess.h"
#include "tests/support/core/httpPeers.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

inline char const* ProviderPeerScript()
{
    return R"PY(
import http.server, json, ssl, sys
chain, key, script = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def answer(self):
        n = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(n) if n else b""
        print(json.dumps({"method": self.command, "path": self.path, "headers": [[k, v] for k, v in self.headers.items()],
                          "body": body.decode("utf-8", "replace")}), flush=True)
        reply = script.get(self.command + " " + self.path, [404, "{}"])
        if reply == "drop":
            self.close_connection = True
            return
        data = reply[1].encode()
        self.send_response(reply[0])
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    do_GET = do_POST = do_PATCH = do_PUT = do_DELETE = answer
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(chain, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";
}

// One request as the peer read it.
struct ProviderRequest {
    std::string method;
    std::string path; // with the query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (exact case as HTTP names it here), empty when none.
    std::string Header(std::string const& name) const
    {
        for (auto const& header : headers) {
            if (header.first == name)
                return header.second;
        }
        return {};
    }
};

class ProviderPeer {
public:
    // What the peer answers to "METHOD path"; a request it has no answer for gets 404 with "{}".
    struct Reply {
        int status = 200;
        std::string body; // ignored when dropped
        bool drop = false; // the connection ends without an answer
    };
    using Script = std::map<std::string, Reply>;

    ProviderPeer(std::string const& chain, std::string const& key, Script const& script)
        : m_process({ kPython, "-c", ProviderPeerScript(), chain, key, ScriptJson(script) })
        , m_port(ReadPortLine(m_process))
    {
    }

    // The API host setting that names it.
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }

    // The requests read since the last call. Each is recorded before it is answered, so a request whose answer
    // has arrived is there at once; the wait only shows that nothing else came.
    std::vector<ProviderRequest> Requests(int milliseconds = 200)
    {
        std::vector<ProviderRequest> requests;
        for (std::string line = m_process.ReadLine(milliseconds); !line.empty();
             line = m_process.ReadLine(milliseconds))
            requests.push_back(Parse(line));
        return requests;
    }

private:
    static std::string Quoted(std::string const& text)
    {
        return std::string("\"") + static_cast<char const*>(ClsJson(text.c_str()).GetString(true)) + "\"";
    }

    static std::string ScriptJson(Script const& script)
    {
        std::string json = "{";
        for (auto const& [request, reply] : script) {
            if (json.size() > 1)
                json += ",";
            // Appended piece by piece: GCC 12 takes a prepended literal for an overlapping copy in optimised builds.
            json += Quoted(request);
            json += ":";
            if (reply.drop) {
                json += "\"drop\"";
                continue;
            }
            json += "[";
            json += std::to_string(reply.status);
            json += ",";
            json += Quoted(reply.body);
            json += "]";
        }
        return json + "}";
    }

    static ProviderRequest Parse(std::string const& line)
    {
        ClsJson json;
        ClsString error;
        ClsJsonParser().Parse(line.c_str(), json, error);
        ProviderRequest request { static_cast<char const*>(json["method"].GetString()),
            static_cast<char const*>(json["path"].GetString()), {},
            static_cast<char const*>(json["body"].GetString()) };
        ClsJson const& headers = json["headers"];
        for (unsigned long i = 0; i < headers.GetCount(); i++)
            request.headers.emplace_back(static_cast<char const*>(headers[i][0ul].GetString()),
                static_cast<char const*>(headers[i][1ul].GetString()));
        return request;
    }

    ChildProcess m_process;
    unsigned short m_port = 0;
};
