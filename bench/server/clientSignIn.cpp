// Signs a program's support folder in with a session the server answered to POST "/sessions/", as the sign-in
// form stores it: the session's row (and its user) in "client.db" and the "session" setting naming it. The crash
// benchmark uses it to sign the program in without driving its window.
//     clientSignIn <support folder> <file holding the session's JSON>
#include "core/base/directories.h"
#include "core/formats/jsonParser.h"
#include "core/storage/database.h"
#include "data/client.h"
#include "data/data.h"
#include "data/session.h"
#include "data/settings.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

bool Fail(char const* what, char const* detail = "")
{
    fprintf(stderr, "clientSignIn: cannot %s %s\n", what, detail);
    return false;
}

bool StoreSession(std::string const& text)
{
    ClsString error;
    if (!ClsDatabase::GetSingleton()->Connect(g_directoryData + "client.db", 30000) || !UpgradeDatabase(error))
        return Fail("open client.db", error);
    ClsClientSet clients;
    if (!clients.Load(ClsString()) || !clients.GetFirst())
        return Fail("find this computer's registration: start the program once first");
    // The session's id is the server's: stored as it is only once this computer's number is known.
    ClsDatabase::GetSingleton()->SetClientId(long(clients.GetFirst()->value->id));
    ClsJson json;
    ClsSession session;
    if (!ClsJsonParser().Parse(text.c_str(), json, error) || !session.FromJson(json) || session.value.IsEmpty())
        return Fail("read the session", text.c_str());
    if (!session.Insert())
        return Fail("store the session", session.GetError());
    return ClsSettings::GetSingleton()->Set("session", long(session.id)) || Fail("store the session's setting");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fputs("Usage: clientSignIn <support folder> <session JSON file>\n", stderr);
        return 2;
    }
    std::ifstream file(argv[2]);
    std::stringstream text;
    text << file.rdbuf();
    g_directoryData = ClsString(argv[1]) + "/";
    g_directoryContent = g_directoryData;
    bool const stored = StoreSession(text.str());
    ClsSettings::Free();
    ClsSession::SetCurrentSession(ClsSession());
    ClsDatabase::FreeSingleton();
    return stored ? 0 : 1;
}
