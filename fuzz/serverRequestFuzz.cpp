// Feeds whole requests, as a connection of the server hands them on, through the request parser and the server's
// dispatcher in server mode: the head up to the first empty line is parsed, the rest is the body. The database
// is seeded once with the administrator and two accounts, anna and ben, each with a computer and a live session
// (the tokens are in the dictionary), a service, a feedback and a password reset, and the payment services'
// keys and event secrets; mail goes to a sink and the payment services' hosts refuse every connection, so a
// request that would reach them fails as fast as it can. Every few thousand inputs the run starts again from a
// copy of the seeded database, so what earlier inputs stored cannot slow the later ones down for ever.
#include "core/base/directories.h"
#include "core/net/httpParser.h"
#include "core/storage/database.h"
#include "data/client.h"
#include "data/commerce/commerce.h"
#include "data/commerce/emailer.h"
#include "data/data.h"
#include "data/feedback.h"
#include "data/reset.h"
#include "data/service.h"
#include "data/session.h"
#include "data/settings.h"
#include "server/dispatcher.h"
#include "server/signInThrottle.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr int s_inputsPerDatabase = 5000;

void Require(bool condition)
{
    if (!condition)
        abort();
}

void Execute(std::string const& sql)
{
    Require(ClsDatabase::GetSingleton()->ExecuteSQL(sql.c_str()));
}

long long StoreUser(char const* username)
{
    ClsUser user;
    user.username = username;
    user.email = (std::string(username) + "@example.org").c_str();
    user.password = "secret-password";
    user.name = (std::string("Name of ") + username).c_str();
    Require(user.Insert());
    return user.id;
}

void StoreAccount(char const* username, char const* token)
{
    long long const user = StoreUser(username);
    ClsClient client;
    client.name = (std::string(username) + " computer").c_str();
    client.identity = ("COMPUTER" + std::string(token).substr(0, 12)).c_str();
    Require(client.Insert());
    Execute("INSERT INTO Sessions(value, idUser, idClient, timeout) VALUES('" + std::string(token) + "', "
        + std::to_string(user) + ", " + std::to_string(client.id) + ", '2100-01-01 00:00:00')");
    ClsService service;
    service.idUser = user;
    service.name = (std::string(username) + " service").c_str();
    service.items.AddTail(ClsPointer<ClsServiceItem>(new ClsServiceItem));
    Require(service.Insert());
    ClsFeedback feedback;
    feedback.idUser = user;
    feedback.name = (std::string(username) + " feedback").c_str();
    Require(feedback.Insert());
    Execute("INSERT INTO Resets(value, email, done, timeout) VALUES('RESET" + std::string(token).substr(0, 4) + "', '"
        + username + "@example.org', 0, '2100-01-01 00:00:00')");
}

bool Open(char const* file)
{
    ClsSettings::Free();
    ClsDatabase::FreeSingleton();
    ClsString error;
    return ClsDatabase::GetSingleton()->Connect(file, 1000)
        && ClsDatabase::GetSingleton()->ExecuteSQL("PRAGMA synchronous = OFF") && UpgradeDatabase(error);
}

// The server works in its folder, while libFuzzer reads the corpus by the paths it was given as it goes: the run
// enters the folder only for its own steps.
class InFolder {
public:
    InFolder() { Require(getcwd(m_saved, sizeof m_saved) && chdir(s_folder) == 0); }
    ~InFolder() { Require(chdir(m_saved) == 0); }

    static inline char s_folder[] = "/tmp/serverRequestFuzz-XXXXXX";

private:
    char m_saved[PATH_MAX];
};

// The folder, the seeded database "seed.db" and the process-wide state, made once.
void Prepare()
{
    char* folder = mkdtemp(InFolder::s_folder);
    Require(folder);
    InFolder inside;
    g_directoryData = ClsString(folder) + "/";
    g_directoryContent = g_directoryData;
    ClsDataObjectBase::setServer(true);
    StartCommerce();
    ClsDatabase::SetKey("field key of the fuzz run");
    ClsEmailer::SetSinkForTesting([](ClsString const&, ClsString const&, ClsString const&) { return true; });
    Require(Open("seed.db"));
    StoreUser("admin");
    StoreAccount("anna", "ANNAANNAANNAANNAANNA");
    StoreAccount("ben", "BENBENBENBENBENBENBE");
    ClsSettings* settings = ClsSettings::GetSingleton();
    // Port 1 on the loopback refuses at once.
    for (char const* host : { "stripe_api_host", "paddle_api_host" })
        Require(settings->Set(host, ClsString("127.0.0.1:1")));
    Require(settings->Set("stripe_key", ClsString("sk_test_fuzz")));
    Require(settings->Set("paddle_api_key", ClsString("pdl_test_fuzz")));
    Require(settings->Set("stripe_webhook_secret", ClsString("whsec_fuzz")));
    Require(settings->Set("paddle_webhook_secret", ClsString("pdl_ntfset_fuzz")));
}

void Restart()
{
    ClsSettings::Free();
    ClsDatabase::FreeSingleton();
    std::filesystem::copy_file("seed.db", "server.db", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all("uploads");
    Require(Open("server.db"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static int s_inputs = [] {
        Prepare();
        return 0;
    }();
    InFolder inside;
    if (s_inputs++ % s_inputsPerDatabase == 0)
        Restart();
    // Each input starts unthrottled, or a few failed sign-ins would hide the sign-in path from the rest.
    ClsSignInThrottle::Clear();
    ClsReset::ForgetMails();
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    size_t const end = input.find("\r\n\r\n");
    if (end == std::string_view::npos)
        return 0;
    ClsHttpRequest request;
    ClsString error;
    if (!ClsHttpParser().ParseRequest(ClsString(input.data(), static_cast<unsigned long>(end + 4)), request, error))
        return 0;
    std::string_view const body = input.substr(end + 4);
    ClsHttpResponse response;
    ClsString text;
    ClsServerDispatcher().Handle(request, reinterpret_cast<unsigned char const*>(body.data()),
        static_cast<unsigned long>(body.size()), "192.0.2.7", response, text);
    // Every request is answered with a status of its own.
    Require(response.status >= 200 && response.status < 600);
    return 0;
}
