// The mail server of the mail tests and the mail benchmark: aiosmtpd (Debian's python3-aiosmtpd, run by the
// system's Python, which has it) on 127.0.0.1 with implicit TLS on a leaf of the test CA, AUTH LOGIN accepting
// one user name and password, and a spool folder into which it writes every message it accepts with its
// connection's number and its envelope.
#pragma once

#include "tests/support/core/childProcess.h"
#include "tests/support/core/httpPeers.h"
#include "tests/support/core/tempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// A spooled message: the number of the connection it came on (1 for the first client that said EHLO), the
// envelope's sender and recipients as the server read them, and the text as it arrived (CRLF line ends, the
// dots of dot-stuffing taken out).
struct SpooledMail {
    int connection = 0;
    std::string from;
    std::string to; // the recipients, separated by blanks
    std::string text;
};

inline char const* MailPeerScript()
{
    return R"PY(
import logging, os, ssl, sys, threading
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

# aiosmtpd 1.4 warns of its own deprecated members on every login.
logging.getLogger("mail.log").setLevel(logging.ERROR)
chain, key, spool, user, password = sys.argv[1:6]
lock = threading.Lock()
state = {"connections": 0, "mails": 0}

class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        with lock:
            state["connections"] += 1
            session.number = state["connections"]
        session.host_name = hostname
        return responses
    async def handle_DATA(self, server, session, envelope):
        with lock:
            state["mails"] += 1
            name = os.path.join(spool, "%06d.mail" % state["mails"])
        head = "%d\n%s\n%s\n" % (getattr(session, "number", 0), envelope.mail_from, " ".join(envelope.rcpt_tos))
        with open(name + ".part", "wb") as out:
            out.write(head.encode() + envelope.original_content)
        os.rename(name + ".part", name)
        return "250 OK"

def authenticate(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == user.encode() and data.password == password.encode()
    return AuthResult(success=ok)

class Peer(Controller):
    # Port 0: the port the system chose is read back before the controller's own first connection.
    def _trigger_server(self):
        self.port = self.server.sockets[0].getsockname()[1]
        super()._trigger_server()

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(chain, key)
peer = Peer(Handler(), hostname="127.0.0.1", port=0, ssl_context=context, authenticator=authenticate,
            auth_require_tls=False, auth_exclude_mechanism=["PLAIN"])
peer.start()
print(peer.port, flush=True)
threading.Event().wait()
)PY";
}

class MailPeer {
public:
    static constexpr char const* kUser = "mailer@example.org";
    static constexpr char const* kPassword = "mail secret";

    MailPeer(std::string const& chain, std::string const& key)
        : m_process({ kPython, "-c", MailPeerScript(), chain, key, m_spool.Path(), kUser, kPassword })
        , m_port(ReadPortLine(m_process))
    {
    }

    // The server's settings that send its mail here: from "noreply@example.org", to support at
    // "support@example.org".
    std::vector<std::pair<std::string, std::string>> ServerSettings() const
    {
        return { { "email_server", Host() }, { "email_username", kUser }, { "email_password", kPassword },
            { "email_address_noreply", "noreply@example.org" }, { "email_address_support", "support@example.org" } };
    }

    unsigned short Port() const { return m_port; }
    // The "email_server" setting that names it.
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }
    size_t Count() const
    {
        size_t count = 0;
        for (auto const& entry : std::filesystem::directory_iterator(m_spool.Path()))
            count += entry.path().extension() == ".mail";
        return count;
    }
    // The messages accepted so far, in the order they were accepted.
    std::vector<SpooledMail> Mails() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(m_spool.Path())) {
            if (entry.path().extension() == ".mail")
                names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        std::vector<SpooledMail> mails;
        for (std::string const& name : names) {
            std::ifstream in(name, std::ios::binary);
            SpooledMail mail;
            std::string number;
            std::getline(in, number);
            mail.connection = std::stoi(number);
            std::getline(in, mail.from);
            std::getline(in, mail.to);
            mail.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            mails.push_back(mail);
        }
        return mails;
    }

private:
    TempFolder m_spool;
    ChildProcess m_process;
    unsigned short m_port = 0;
};
