#include "server/serverMode.h"

#include "core/base/directories.h"
#include "core/base/trace.h"
#include "core/net/socket.h"
#include "core/storage/database.h"
#include "core/storage/statementDeadline.h"
#include "data/commerce/commerce.h"
#include "data/commerce/emailer.h"
#include "data/data.h"
#include "data/session.h"
#include "data/settings.h"
#include "server/drivenClock.h"
#include "server/fieldKey.h"
#include "server/requestServer.h"
#include "server/signInThrottle.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <unistd.h>

namespace {

constexpr char s_usage[] = "Usage: psalmlantern --serve <folder> [--listen <address>:<port>]\n"
                           "       psalmlantern --serve <folder> --set <key> <value>\n";

volatile sig_atomic_t s_stop = 0;

void OnStopSignal(int)
{
    s_stop = 1;
}

struct ClsServeArguments {
    char const* folder = nullptr;
    ClsString address = "127.0.0.1";
    int port = 8443;
    char const* key = nullptr; // with --set
    char const* value = nullptr;
};

// "address:port" with a port from 0 (the system chooses) to 65535.
bool ReadListen(char const* text, ClsServeArguments& arguments)
{
    char const* colon = strrchr(text, ':');
    if (!colon || colon == text)
        return false;
    char const* digits = colon + 1;
    size_t const count = strlen(digits);
    if (count == 0 || count > 5 || strspn(digits, "0123456789") != count || atoi(digits) > 65535)
        return false;
    arguments.address = ClsString(text, static_cast<unsigned long>(colon - text));
    arguments.port = atoi(digits);
    return true;
}

bool ReadArguments(int argc, char** argv, ClsServeArguments& arguments)
{
    if (argc < 2)
        return false;
    arguments.folder = argv[1];
    for (int i = 2; i < argc; i++) {
        if (strcmp(argv[i], "--listen") == 0 && i + 1 < argc && !arguments.key) {
            if (!ReadListen(argv[++i], arguments))
                return false;
        } else if (strcmp(argv[i], "--set") == 0 && i + 2 < argc && !arguments.key) {
            arguments.key = argv[++i];
            arguments.value = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// The folder made the working folder, with the support folders pointed at it; nothing in it is touched yet.
// False with the reason printed.
bool EnterFolder(char const* folder)
{
    char path[PATH_MAX];
    if (chdir(folder) != 0 || !getcwd(path, sizeof path)) {
        fprintf(stderr, "Error: Cannot work in the folder %s\n", folder);
        return false;
    }
    g_directoryData = ClsString(path) + "/";
    g_directoryContent = g_directoryData;
    return true;
}

// Server mode on, the log, the key and the database opened and upgraded. False with the reason traced.
bool OpenStore()
{
    // Before any record is used: the records' SQL texts and permissions depend on it.
    ClsDataObjectBase::setServer(true);
    StartCommerce();
    OpenLogFile("server.log", true);
    ConfigureHost();
    ClsString key;
    ClsString error;
    if (!ReadFieldKey("field.key", key, error)) {
        Trace("Error: %s\n", static_cast<char const*>(error));
        return false;
    }
    ClsDatabase::SetKey(key);
    ClsDatabase* database = ClsDatabase::GetSingleton();
    if (!database->Connect("server.db", 30000) || !UpgradeDatabase(error)) {
        Trace("Error: Cannot open server.db: %s\n", static_cast<char const*>(error));
        return false;
    }
    // Readers then never wait for the writer nor hold it up, and a request's reads need no lock of the file of
    // their own. A commit still reaches the disk before its reply goes out, as in the journal it replaces.
    if (!database->SetJournalMode("wal"))
        Trace("Warning: server.db keeps its rollback journal\n");
    return true;
}

void CloseFolder()
{
    StopCommerce();
    ClsEmailer::Free();
    ClsSettings::Free();
    ClsSession::SetCurrentSession(ClsSession());
    ClsDatabase::FreeSingleton();
    ClsDatabase::SetKey(ClsString());
    CloseLogFile();
}

int StoreSetting(char const* key, char const* value)
{
    bool const stored = ClsSettings::GetSingleton()->Set(key, ClsString(value));
    if (stored)
        Trace("Setting %s stored\n", key);
    else
        Trace("Error: Cannot store the setting %s\n", key);
    return stored ? 0 : 1;
}

// How long the statements of one request may keep the server's only thread unless the setting
// "statement_time_limit_ms" says otherwise: far beyond any look-up of the program's own, short enough that the
// other clients barely notice.
constexpr long s_statementLimitMs = 3000;

long StatementLimit()
{
    return PositiveSetting("statement_time_limit_ms", s_statementLimitMs);
}

int Serve(ClsString const& address, int port)
{
    ClsString error;
    // The TLS key is as secret as the field key, and refused as it is when others may read it; a missing one is
    // the listener's to report.
    if (access("privkey.pem", F_OK) == 0 && !IsPrivateToOwner("privkey.pem", error)) {
        Trace("Error: %s\n", static_cast<char const*>(error));
        return 1;
    }
    // The port first: a server started twice, on the folder of the one that runs or on a new one, is refused before
    // it writes a line to a log or makes and upgrades a database.
    ClsRequestServer server;
    if (!server.Listen(address, port, error)) {
        Trace("Error: %s\n", static_cast<char const*>(error));
        return 1;
    }
    if (!OpenStore())
        return 1;
    ClsSignInThrottle::Start();
    bool const driven = StartDrivenClock();
    char const* sendBuffer = getenv("PSALMLANTERN_TEST_SEND_BUFFER");
    if (int const bytes = sendBuffer ? atoi(sendBuffer) : 0; bytes > 0) {
        // Set by mistake on a real server, it would hold every reply back.
        Trace("Warning: PSALMLANTERN_TEST_SEND_BUFFER is set: each connection sends through %d bytes of the system's\n",
            bytes);
        server.SetSendBufferForTesting(bytes);
    }
    ClsStatementDeadline deadline(
        ClsDatabase::GetSingleton()->GetConnection(), static_cast<unsigned long long>(StatementLimit()), &s_stop);
    server.SetStatementDeadline(&deadline);
    server.SetLimits(ClsConnectionLimits::FromSettings());
    struct sigaction stop { };
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    Trace("PsalmLantern server listening on %s:%u\n", static_cast<char const*>(address), server.Port());
    // The line a script or test waits for, on its own stream.
    printf("Listening on %s:%u\n", static_cast<char const*>(address), server.Port());
    fflush(stdout);
    // On the driven clock, from a move until a tick at the new time has had no reply give way.
    bool settling = false;
    while (!s_stop) {
        settling = (driven && TakeClockMoved()) || settling;
        ClsSocket::Poll(server.HasRequestInTurn() || settling ? 0 : 200);
        bool const gaveWay = server.Tick();
        // The mail queue's later tries start between polls.
        ClsEmailer::Tick();
        if (settling && !gaveWay) {
            AcknowledgeClockMoved();
            settling = false;
        }
    }
    Trace("PsalmLantern server stopped\n");
    return 0;
}

} // namespace

int RunServerCommand(int argc, char** argv)
{
    ClsServeArguments arguments;
    if (!ReadArguments(argc, argv, arguments)) {
        fputs(s_usage, stderr);
        return 2;
    }
    if (!EnterFolder(arguments.folder))
        return 1;
    int result = 1;
    if (arguments.key)
        result = OpenStore() ? StoreSetting(arguments.key, arguments.value) : 1;
    else
        result = Serve(arguments.address, arguments.port);
    CloseFolder();
    return result;
}
