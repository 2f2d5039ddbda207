// The floor under the server's POSTs: the same statements committed one request at a time through bare
// SQLite, with the server's pragmas, no HTTP, TLS, JSON or record layer. Prints the rate and the p50 and p99 of
// one request, as wrk reports them for the server.
//     rawCommit <server.db> events|signins|registrations <seconds> <first user> <last user>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The one connection, opened in main; every helper runs on it, so statements can only be prepared
// after sqlite3_open has succeeded.
sqlite3* s_db = nullptr;

// Runs SQL that takes no parameters; on any failure it prints the statement and SQLite's message
// and exits with 1, so no rate is ever printed over a failed commit.
void Run(char const* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(s_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        fprintf(stderr, "rawCommit: %s: %s\n", sql, error ? error : "?");
        exit(1);
    }
}

// Callers keep the result in a function-local static, so each statement is compiled once, on its
// first request, and reused after that.
sqlite3_stmt* Prepare(char const* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(s_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        fprintf(stderr, "rawCommit: %s: %s\n", sql, sqlite3_errmsg(s_db));
        exit(1);
    }
    return statement;
}

// Runs the statement once and resets it; a returned row is accepted but never read, so a SELECT
// costs only its lookup. Bindings survive the reset, and each caller binds again before its next
// step.
void Step(sqlite3_stmt* statement)
{
    int const rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        fprintf(stderr, "rawCommit: %s\n", sqlite3_errmsg(s_db));
        exit(1);
    }
    sqlite3_reset(statement);
}

// Unix seconds turned into days and offset: a time of 0 gives 2440587.5, and one day later gives
// 2440588.5.
double JulianNow()
{
    return 2440587.5 + static_cast<double>(time(nullptr)) / 86400.0;
}

void PostEvent(long long user)
{
    static sqlite3_stmt* insert = Prepare(
        "INSERT INTO AppEvents (datetime, received, event, idUser, idClient, anonymousId, appSessionId, ip, platform, "
        "appVersion, payload) VALUES (?, ?, 'app_started', ?, ?, 'anon', 'run', '127.0.0.1', 'Linux', '1.0.3', '{}')");
    // Each event is its own transaction, so every request pays exactly one commit.
    Run("BEGIN TRANSACTION;");
    sqlite3_bind_double(insert, 1, JulianNow());
    sqlite3_bind_double(insert, 2, JulianNow());
    sqlite3_bind_int64(insert, 3, user);
    sqlite3_bind_int64(insert, 4, user);
    Step(insert);
    Run("COMMIT;");
}

// The stored (enciphered) username is bound as it is, as the server binds encrypt(?)'s result.
void SignIn(std::string const& username, long long user)
{
    static sqlite3_stmt* find = Prepare("SELECT id, username, email, password, salt FROM Users WHERE username = ?");
    static sqlite3_stmt* forget = Prepare("DELETE FROM Sessions WHERE idClient = ?");
    static sqlite3_stmt* count = Prepare("SELECT COUNT(id) FROM Sessions WHERE idUser = ? AND idClient IS NOT NULL");
    static sqlite3_stmt* insert
        = Prepare("INSERT INTO Sessions (value, idUser, idClient, timeout) VALUES (hex(randomblob(32)), ?, ?, ?)");
    // The lookup runs before BEGIN and its row is discarded; it is there to time the read the
    // server makes.
    sqlite3_bind_text(find, 1, username.c_str(), -1, SQLITE_TRANSIENT);
    Step(find);
    // The old session's delete, the count and the new session's insert are committed together.
    Run("BEGIN TRANSACTION;");
    sqlite3_bind_int64(forget, 1, user);
    Step(forget);
    sqlite3_bind_int64(count, 1, user);
    Step(count);
    sqlite3_bind_int64(insert, 1, user);
    sqlite3_bind_int64(insert, 2, user);
    // The timeout is in the same day units, so it falls 30 days from now.
    sqlite3_bind_double(insert, 3, JulianNow() + 30);
    Step(insert);
    Run("COMMIT;");
}

// A new account each time, its name and address looked up first as the server looks them up.
void Register(long long number)
{
    // No explicit transaction here: the lookups read, and the insert commits on its own.
    static sqlite3_stmt* named = Prepare("SELECT id FROM Users WHERE username = ?");
    static sqlite3_stmt* addressed = Prepare("SELECT id FROM Users WHERE email = ?");
    static sqlite3_stmt* insert = Prepare("INSERT INTO Users (username, email, password, salt, name, idAddress, "
                                          "stripeID, paddleID, maxClients) VALUES (?, ?, ?, ?, ?, NULL, '', '', 3)");
    // The number is the loop's request index, so usernames are distinct within one run.
    std::string const username = "peer" + std::to_string(number);
    std::string const email = username + "@example.org";
    sqlite3_bind_text(named, 1, username.c_str(), -1, SQLITE_TRANSIENT);
    Step(named);
    sqlite3_bind_text(addressed, 1, email.c_str(), -1, SQLITE_TRANSIENT);
    Step(addressed);
    sqlite3_bind_text(insert, 1, username.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, email.c_str(), -1, SQLITE_TRANSIENT);
    // SQLITE_STATIC fits here because string literals outlive the statement.
    sqlite3_bind_text(insert, 3, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, "0123456789abcdef", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 5, username.c_str(), -1, SQLITE_TRANSIENT);
    Step(insert);
}

} // namespace

int main(int argc, char** argv)
{
    // Any third argument other than "events" or "registrations" has to be "signins" to pass the
    // check below.
    bool const events = argc == 6 && strcmp(argv[2], "events") == 0;
    bool const registrations = argc == 6 && strcmp(argv[2], "registrations") == 0;
    if (argc != 6 || (!events && !registrations && strcmp(argv[2], "signins") != 0)) {
        fputs("Usage: rawCommit <server.db> events|signins|registrations <seconds> <first user> <last user>\n", stderr);
        return 2;
    }
    double const seconds = atof(argv[3]);
    long long const first = atoll(argv[4]);
    long long const last = atoll(argv[5]);
    // An unopenable file or an empty user range ends the run with 1 and no message.
    if (sqlite3_open(argv[1], &s_db) != SQLITE_OK || last < first)
        return 1;
    // Waits up to 30 s on a lock instead of failing when another process holds it.
    sqlite3_busy_timeout(s_db, 30000);
    Run("PRAGMA foreign_keys = ON");
    Run("PRAGMA legacy_alter_table = ON");
    Run("PRAGMA journal_mode = WAL");
    std::vector<std::string> usernames;
    // For sign-ins, the usernames are read before the clock starts; a missing user gets an empty
    // name.
    if (!events && !registrations) {
        sqlite3_stmt* names = Prepare("SELECT username FROM Users WHERE id = ?");
        for (long long user = first; user <= last; user++) {
            sqlite3_bind_int64(names, 1, user);
            usernames.emplace_back(
                sqlite3_step(names) == SQLITE_ROW ? reinterpret_cast<char const*>(sqlite3_column_text(names, 0)) : "");
            sqlite3_reset(names);
        }
    }
    std::vector<double> latencies;
    auto const start = Clock::now();
    // Fractional seconds become a clock duration; for example, "2.5" runs for 2.5 s.
    auto const end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (long long i = 0; Clock::now() < end; i++) {
        // Cycles through the range: with first 10 and last 12, the users go 10, 11, 12, 10, and so
        // on.
        long long const user = first + i % (last - first + 1);
        auto const begun = Clock::now();
        if (events)
            PostEvent(user);
        else if (registrations)
            Register(i);
        else
            SignIn(usernames[static_cast<size_t>(user - first)], user);
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
    }
    double const elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    // Lower nearest rank: with 101 latencies, 0.99 gives index 99 and 0.5 gives index 50.
    auto const at = [&](double share) { return latencies[static_cast<size_t>(share * (latencies.size() - 1))]; };
    // The rate divides the request count by the wall time, which includes the loop's own overhead.
    printf("%s raw commit: %.0f requests/s, p50 %.2f ms, p99 %.2f ms (%zu requests)\n", argv[2],
        latencies.size() / elapsed, at(0.5), at(0.99), latencies.size());
    sqlite3_close(s_db);
    return 0;
}
