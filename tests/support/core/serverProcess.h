// The program's own server as a process of its own, for the tests and benchmarks that synchronise with it: a temp
// folder holding a leaf of the test CA as its TLS files, the server started on a port the system chooses, and
// curl and the sqlite3 tool to prepare its account and rows from outside, as an operator would.
#pragma once

#include "core/formats/jsonParser.h"
#include "tests/support/core/childProcess.h"
#include "tests/support/core/patience.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

class ServerProcess {
public:
    // program: the psalmlantern executable; caFile: the CA that signed the leaf, for curl.
    ServerProcess(std::string program, TestCertificates::Leaf const& leaf, std::string caFile)
        : m_program(std::move(program))
        , m_caFile(std::move(caFile))
    {
        std::filesystem::copy_file(leaf.chain, m_folder.File("fullchain.pem"));
        std::filesystem::copy_file(leaf.key, m_folder.File("privkey.pem"));
    }

    // Starts the server; false when it does not report where it listens. shell runs first in the server's shell
    // (as "ulimit -n 200;").
    bool Start(std::string const& shell = std::string())
    {
        // Its traces go to its log alone; the shell hands the process over to it, so SIGTERM reaches the server.
        // The peers it calls (the mail server, the payment services) present leaves of the test CA too.
        std::string const clock = m_drivenClock ? "PSALMLANTERN_TEST_CLOCK=1 " : "";
        std::string const buffers
            = m_sendBuffer > 0 ? "PSALMLANTERN_TEST_SEND_BUFFER=" + std::to_string(m_sendBuffer) + " " : "";
        m_process.emplace(std::vector<std::string> { "sh", "-c",
            shell + "exec env " + clock + buffers + "PSALMLANTERN_CA_FILE='" + m_caFile + "' '" + m_program
                + "' --serve '" + m_folder.Path() + "' --listen 127.0.0.1:0 2>/dev/null" });
        std::string const line = m_process->ReadLine();
        std::string const prefix = "Listening on ";
        if (line.rfind(prefix, 0) != 0)
            return false;
        m_host = line.substr(prefix.size());
        return true;
    }
    // From the next Start on, the server's clock stands still but for MoveClock: its deadlines, stalls, waits and
    // hourly counts then pass at the test's word, not at the machine's speed.
    void DriveClock() { m_drivenClock = true; }
    // From the next Start on, each connection of the server sends through a system buffer of so many bytes (the
    // system doubles it), whatever the host would let it grow to: a reply larger than a few of them outlasts them.
    void SendBuffers(int bytes) { m_sendBuffer = bytes; }
    // Moves the driven clock on and returns once the server has done all the new time lets it: a tick has seen the
    // new time, and every reply it then gives way has given way. False when the server did not say so within
    // kPatience.
    bool MoveClock(int milliseconds)
    {
        if (!m_process || !m_process->Signal(SIGUSR1, milliseconds))
            return false;
        return m_process->ReadLine() == "Clock moved";
    }
    // The processor time the server has spent, in ms, or -1 when it does not run: how a test tells that the
    // server's one thread is deep in work of its own, which nothing it sends shows (a long statement).
    long long CpuMilliseconds() const
    {
        if (!m_process || m_process->Pid() <= 0)
            return -1;
        std::ifstream file("/proc/" + std::to_string(m_process->Pid()) + "/stat");
        std::string const stat((std::istreambuf_iterator<char>(file)), {});
        // The program's name, in parentheses, may hold spaces; the fields after it count from the third, the state,
        // to the fourteenth and fifteenth, the time in user and system mode in clock ticks.
        size_t const name = stat.rfind(')');
        if (name == std::string::npos)
            return -1;
        std::istringstream fields(stat.substr(name + 1));
        std::string skipped;
        for (int field = 3; field < 14; field++)
            fields >> skipped;
        long long user = 0;
        long long system = 0;
        if (!(fields >> user >> system))
            return -1;
        return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
    }
    // SIGTERM; the exit status.
    int Stop()
    {
        int const status = m_process ? m_process->Stop() : -1;
        m_process.reset();
        return status;
    }
    // One setting stored by the program's --set, which the server reads when it starts.
    bool Set(std::string const& key, std::string const& value)
    {
        std::string const output = RunCommand(
            m_program + " --serve " + m_folder.Path() + " --set " + key + " '" + value + "' 2>&1; echo \"exit=$?\"");
        return output.find("exit=0") != std::string::npos;
    }

    // "127.0.0.1:<port>".
    std::string const& Host() const { return m_host; }
    std::string File(std::string const& name) const { return m_folder.File(name); }

    // curl's output for a request to the path, with curl's arguments before the URL.
    std::string Curl(std::string const& path, std::string const& arguments = std::string()) const
    {
        return RunCommand("curl -s --noproxy '*' --max-time " + std::to_string(std::chrono::seconds(kPatience).count())
            + " --cacert " + m_caFile + " " + arguments + " https://" + m_host + path);
    }
    // An account as a sign-up makes it: the account's JSON.
    std::string SignUp(std::string const& username, std::string const& password) const
    {
        return Curl("/users/",
            "-d '{\"username\":\"" + username + "\",\"email\":\"" + username + "@example.org\",\"password\":\""
                + password + "\",\"name\":\"" + username + "\"}'");
    }
    // The identity the tests' computers register with, made of the name's letters: what the program makes for
    // itself and keeps.
    static std::string Identity(std::string const& name)
    {
        std::string identity;
        for (char c : name + "IDENTITYIDENTITYIDENTITY") {
            if (isalnum(static_cast<unsigned char>(c)) && identity.size() < 20)
                identity += char(toupper(static_cast<unsigned char>(c)));
        }
        return identity;
    }
    // The identity a sign-in naming the client carries: the one given, or for a new computer (named, not numbered) the
    // one it registers with, Identity(its name).
    static std::string SignInIdentity(std::string const& client, std::string const& identity)
    {
        bool const named = !client.empty() && !isdigit(static_cast<unsigned char>(client[0]));
        return identity.empty() && named ? Identity(client) : identity;
    }
    // A computer registered as the program registers it, under the name and Identity(name): its id, 0 when it
    // was refused.
    long long Register(std::string const& name) const
    {
        ClsJson const client
            = Parsed(Curl("/clients/", "-d '{\"name\": \"" + name + "\", \"identity\": \"" + Identity(name) + "\"}'"));
        return client["id"].GetInteger();
    }
    // An account as a sign-up makes it, and a sign-in from the client with that id and identity as the sign-in form
    // makes it: the session's JSON.
    std::string SignUpAndIn(
        std::string const& username, std::string const& password, long long client, std::string const& identity) const
    {
        SignUp(username, password);
        return Curl("/sessions/",
            "-X POST -H 'username: " + username + "' -H 'password: " + password
                + "' -H 'client: " + std::to_string(client) + "' -H 'identity: " + identity + "'");
    }
    // The session token of a new account signed in from a computer of its own, "<username> computer".
    std::string SignedIn(std::string const& username) const
    {
        std::string const computer = username + " computer";
        ClsJson const session = Parsed(SignUpAndIn(username, "password", Register(computer), Identity(computer)));
        return std::string(session["value"].GetString());
    }
    // The reply as JSON; null when it does not read.
    static ClsJson Parsed(std::string const& text)
    {
        ClsJson json;
        ClsString error;
        if (!ClsJsonParser().Parse(text.c_str(), json, error))
            return ClsJson();
        return json;
    }

    // The requests the server has answered, as its log names them: "METHOD path status".
    std::vector<std::string> Answered() const
    {
        std::ifstream log(m_folder.File("server.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) {
            for (char const* method : { "GET ", "PUT ", "POST ", "PATCH ", "DELETE " }) {
                if (line.rfind(method, 0) == 0)
                    lines.push_back(line);
            }
        }
        return lines;
    }
    // Statements run on the server's database by the sqlite3 tool, foreign keys off as the tool has them. The
    // tool waits for a write of the running server to end rather than failing with "database is locked".
    std::string Sql(std::string const& statements) const
    {
        return RunCommand("sqlite3 -cmd '.timeout " + std::to_string(kPatienceMs) + "' " + m_folder.File("server.db")
            + " \"" + statements + "\"");
    }

private:
    std::string m_program;
    std::string m_caFile;
    TempFolder m_folder;
    std::optional<ChildProcess> m_process;
    std::string m_host;
    bool m_drivenClock = false;
    int m_sendBuffer = 0;
};
