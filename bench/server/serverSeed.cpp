// Fills a server folder at church scale through the record layer in server mode, in one transaction, for
// `make bench-server`: users with salted hashes, a computer each, a session on the computer of half of them and
// the web pages' sessions, usage events, plays of the catalogue's songs and services. Writes beside the database what
// the load scripts send: "tokens.txt" (a session cookie a line) and "signins.txt" ("username client" a line, users
// without a session yet).
//     serverSeed <folder> <users> <sessions> <events> <plays> <service owners>
#include "core/base/directories.h"
#include "core/storage/dataObjectTable.h"
#include "core/storage/database.h"
#include "data/appEvent.h"
#include "data/client.h"
#include "data/data.h"
#include "data/play.h"
#include "data/service.h"
#include "data/serviceItem.h"
#include "data/session.h"
#include "data/slide.h"
#include "data/song.h"
#include "data/user.h"
#include "server/fieldKey.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char s_seedPassword[] = "benchPassword1";
constexpr int s_servicesPerOwner = 5;
constexpr int s_itemsPerService = 10;
constexpr int s_catalogueSongs = 500;

bool Fail(char const* what)
{
    fprintf(stderr, "serverSeed: cannot %s\n", what);
    return false;
}

bool OpenServerFolder(char const* folder)
{
    char path[PATH_MAX];
    if (chdir(folder) != 0 || !getcwd(path, sizeof path))
        return Fail("work in the folder");
    g_directoryData = ClsString(path) + "/";
    g_directoryContent = g_directoryData;
    ClsDataObjectBase::setServer(true);
    ClsString key;
    ClsString error;
    if (!ReadFieldKey("field.key", key, error))
        return Fail("read field.key");
    ClsDatabase::SetKey(key);
    return ClsDatabase::GetSingleton()->Connect("server.db", 30000) && UpgradeDatabase(error) ? true
                                                                                              : Fail("open server.db");
}

std::vector<long long> SongIds()
{
    std::vector<long long> ids;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(
            ClsDatabase::GetSingleton()->GetConnection(), "SELECT id FROM Songs", -1, &statement, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(statement, 0));
    }
    sqlite3_finalize(statement);
    return ids;
}

// A server without a catalogue yet gets shared songs for the plays to name, each with its lyric slide.
bool SeedSongs(std::vector<long long>& songs)
{
    for (int i = 0; i < s_catalogueSongs; i++) {
        ClsSlide slide;
        slide.name.Format("Hymn %d", i + 1);
        slide.font = "Inter";
        slide.fontSize = 48;
        slide.lines = 4;
        slide.content = "Verse one\n\nVerse two";
        if (!ClsRecordTable<ClsSlide>::InsertRow(slide))
            return false;
        ClsSong song;
        song.filename.Format("hymn%d.mp3", i + 1);
        song.title = slide.name;
        song.duration = 240;
        song.key = "G";
        song.idSlide = slide.id;
        if (!ClsRecordTable<ClsSong>::InsertRow(song))
            return false;
        songs.push_back(song.id);
    }
    return true;
}

bool StoreSession(long long idUser, long long idClient, double now, std::ofstream& tokens)
{
    ClsSession session;
    session.value = ClsSession::generateToken();
    session.idUser = idUser;
    session.idClient = idClient;
    session.timeout.SetInternal(now + 30);
    if (!ClsRecordTable<ClsSession>::InsertRow(session))
        return false;
    tokens << static_cast<char const*>(session.value) << '\n';
    return true;
}

struct SeedCounts {
    long users, sessions, events, plays, owners;
};

bool Seed(SeedCounts const& counts)
{
    std::ofstream tokens("tokens.txt");
    std::ofstream signIns("signins.txt");
    // Half of the accounts are signed in on a computer; the other half sign in during the run.
    long const computerSessions = std::min(counts.sessions, counts.users / 2);
    double const now = ClsSession::Now().GetInternal();
    // One hashed password serves every account: the hash is the same work whatever the salt.
    std::vector<long long> songs = SongIds();
    if (songs.empty() && !SeedSongs(songs))
        return Fail("store the catalogue's songs");
    for (long i = 0; i < counts.users; i++) {
        ClsClient client;
        client.name = "Linux Computer";
        client.buildVersion = 1;
        client.databaseVersion = s_nDatabaseVersion;
        client.identity.Format("SEEDIDENTITY%08ld", i);
        if (!ClsRecordTable<ClsClient>::InsertRow(client))
            return Fail("store a client");
        ClsUser user;
        user.username.Format("user%ld", i);
        user.email.Format("user%ld@example.org", i);
        user.password = s_seedPassword;
        user.name.Format("Church %ld", i);
        user.maxClients = 3;
        if (!user.InsertInternal())
            return Fail("store a user");
        if (i < computerSessions) {
            if (!StoreSession(user.id, client.id, now, tokens))
                return Fail("store a session");
        } else {
            signIns << static_cast<char const*>(user.username) << ' ' << client.id << ' '
                    << static_cast<char const*>(client.identity) << '\n';
        }
        if (i < counts.owners) {
            for (int s = 0; s < s_servicesPerOwner; s++) {
                ClsService service;
                service.idUser = user.id;
                service.name.Format("Sunday %d", s + 1);
                if (!ClsRecordTable<ClsService>::InsertRow(service))
                    return Fail("store a service");
                // A service runs through its songs: an owner's GET "/services/" reads them with it.
                for (int n = 0; n < s_itemsPerService; n++) {
                    ClsServiceItem item;
                    item.idService = service.id;
                    item.sequence = n;
                    item.idSong = songs[static_cast<size_t>(i * s_itemsPerService + n) % songs.size()];
                    if (!ClsRecordTable<ClsServiceItem>::InsertRow(item))
                        return Fail("store a service item");
                }
            }
        }
    }
    // The sessions beyond those are the web pages' (no computer), spread over all the accounts.
    for (long i = computerSessions; i < counts.sessions; i++) {
        if (!StoreSession(1 + i % counts.users, 0, now, tokens))
            return Fail("store a session");
    }
    for (long i = 0; i < counts.events; i++) {
        ClsAppEvent event;
        event.datetime.SetInternal(now - static_cast<double>(i % 365));
        event.received = event.datetime;
        event.event = i % 2 ? "app_started" : "song_shown";
        event.idUser = 1 + i % counts.users;
        event.idClient = event.idUser;
        event.anonymousId.Format("anon%lld", event.idUser);
        event.appSessionId.Format("run%ld", i / 10);
        event.ip = "127.0.0.1";
        event.platform = "Linux";
        event.appVersion = "1.0.3";
        event.payload = "{}";
        if (!ClsRecordTable<ClsAppEvent>::InsertRow(event))
            return Fail("store a usage event");
    }
    for (long i = 0; i < counts.plays; i++) {
        ClsPlay play;
        play.idUser = 1 + i % counts.users;
        play.idSong = songs[static_cast<size_t>(i) % songs.size()];
        play.datetime.SetInternal(now - static_cast<double>(i % 365));
        play.length = 240;
        play.uploaded = play.datetime;
        if (!ClsRecordTable<ClsPlay>::InsertRow(play))
            return Fail("store a play");
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        fputs("Usage: serverSeed <folder> <users> <sessions> <events> <plays> <service owners>\n", stderr);
        return 2;
    }
    SeedCounts const counts { atol(argv[2]), atol(argv[3]), atol(argv[4]), atol(argv[5]), atol(argv[6]) };
    if (counts.users < 2 || counts.owners > counts.users)
        return Fail("seed: the service owners are among the users"), 2;
    if (!OpenServerFolder(argv[1]))
        return 1;
    auto const start = std::chrono::steady_clock::now();
    ClsDatabase* database = ClsDatabase::GetSingleton();
    bool const seeded = database->InTransaction([&] { return Seed(counts); });
    ClsDatabase::FreeSingleton();
    if (!seeded)
        return 1;
    printf("seeded %ld users, %ld sessions, %ld usage events, %ld plays, %ld services of %d items in %.1f s\n",
        counts.users, counts.sessions, counts.events, counts.plays, counts.owners * s_servicesPerOwner,
        s_itemsPerService, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
