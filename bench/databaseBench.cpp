/*
 * Each insert benchmark empties the table outside the timing and refills it with the same cached
 * rows, either on one prepared statement or preparing again per row. Each select benchmark fills
 * the table once, then times whole ordered reads whose checksum keeps the reads from being
 * discarded. Wrapped and Raw each own a temp folder and a connection. Songs builds the rows once
 * for every benchmark, so both sides store identical data.
 */
#include "bench/require.h"
#include "core/storage/database.h"
#include "core/storage/recordset.h"
#include "tests/support/core/tempFolder.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>

// ClsDatabase and ClsRecordset against the sqlite3 C API on the same statements: 10,000 song rows inserted in
// one transaction, then read back with every column converted. Each side has its own file in a temp folder;
// synchronous writes are off on both, so the figures measure the statements rather than the disk.

namespace {

// Each select pass checks its row count against this, and every benchmark multiplies its
// iterations by it, so the report reads as rows per second.
int const Rows = 10000;

char const* const CreateTable = "CREATE TABLE Songs (id INTEGER PRIMARY KEY, title TEXT NOT NULL, artist TEXT NOT "
                                "NULL, tempo INTEGER NOT NULL, duration REAL NOT NULL, idUser INTEGER NULL)";
char const* const Insert = "INSERT INTO Songs (id, title, artist, tempo, duration, idUser) VALUES (?, ?, ?, ?, ?, ?)";
char const* const Select = "SELECT id, title, artist, tempo, duration, idUser FROM Songs ORDER BY id";

// One row as both sides hold it: an idUser of 0 is written as NULL and a NULL is read back as 0,
// so a round trip returns the value given.
struct Song {
    long long id;
    ClsString title;
    ClsString artist;
    int tempo;
    double duration;
    long long idUser; // 0: no user, stored as NULL
};

std::vector<Song> const& Songs()
{
    // Built on the first call and kept for the process, so every benchmark and both sides insert
    // the same 10,000 rows.
    static std::vector<Song> const songs = [] {
        std::vector<Song> made;
        made.reserve(Rows);
        for (int i = 0; i < Rows; i++) {
            std::string title = "Song number " + std::to_string(i) + " of the evening service";
            std::string artist = "Artist " + std::to_string(i % 97);
            // For i = 0: id (5 << 32) + 1 = 21474836481, tempo 60, duration 180.5, idUser 0
            // (NULL). For i = 1: artist "Artist 1", idUser 42. Every third row has no user, and
            // each id exceeds 32 bits.
            made.push_back(Song { (5LL << 32) + i + 1, title.c_str(), artist.c_str(), 60 + i % 120, 180.5 + i % 60,
                i % 3 == 0 ? 0 : 42 });
        }
        return made;
    }();
    return songs;
}

// ---- through the wrapper ----

struct Wrapped {
    TempFolder folder;
    ClsDatabase database;
    Wrapped()
    {
        // The && chain stops at the first failed step, and Require is given the combined result.
        Require(database.Connect(folder.File("wrapped.db").c_str(), 30000)
                && database.ExecuteSQL("PRAGMA synchronous = OFF") && database.ExecuteSQL(CreateTable),
            "create the wrapped database");
    }
};

bool InsertWrapped(ClsDatabase& database, bool preparePerRow)
{
    // Within the loop each row's calls come before && ok, so a failed row does not stop later
    // rows, and Commit runs whatever happened.
    bool ok = database.BeginTransaction();
    ClsRecordset insert(&database);
    ok = ok && insert.Prepare(Insert);
    for (Song const& song : Songs()) {
        // Preparing again on every row prices preparation against reuse of one statement.
        if (preparePerRow)
            ok = insert.Prepare(Insert) && ok;
        // Parameters count from 0 here, but from 1 in the raw side's sqlite3_bind calls.
        ok = insert.Bind(0, song.id, false) && insert.Bind(1, song.title) && insert.Bind(2, song.artist)
            && insert.Bind(3, song.tempo) && insert.Bind(4, song.duration) && insert.Bind(5, song.idUser, true)
            && insert.Execute(false) && ok;
    }
    insert.Close();
    return database.Commit() && ok;
}

void WrapperInsert(benchmark::State& state, bool preparePerRow)
{
    Wrapped wrapped;
    for (auto _ : state) {
        // The ids are fixed, so without this emptying a second pass would collide with the primary
        // key. Pausing keeps the delete out of the measured time.
        state.PauseTiming();
        Require(wrapped.database.ExecuteSQL("DELETE FROM Songs"), "empty the table");
        state.ResumeTiming();
        if (!InsertWrapped(wrapped.database, preparePerRow))
            state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_RecordsetInsert(benchmark::State& state)
{
    WrapperInsert(state, false);
}
void BM_RecordsetInsertPreparedPerRow(benchmark::State& state)
{
    WrapperInsert(state, true);
}

void BM_RecordsetSelect(benchmark::State& state)
{
    Wrapped wrapped;
    // Filled once; the timed loop below only reads.
    Require(InsertWrapped(wrapped.database, false), "insert the songs");
    long long checksum = 0;
    for (auto _ : state) {
        ClsRecordset select(&wrapped.database);
        if (!select.Prepare(Select))
            state.SkipWithError("prepare failed");
        int rows = 0;
        while (select.GetNextRow(true)) {
            Song song;
            select.GetColumn(0, song.id, false);
            select.GetColumn(1, song.title);
            select.GetColumn(2, song.artist);
            select.GetColumn(3, song.tempo);
            select.GetColumn(4, song.duration);
            select.GetColumn(5, song.idUser, true);
            // Sums several converted columns; DoNotOptimize consumes the total after the loop, so
            // the conversions cannot be dropped as unused. The raw side sums the same fields.
            checksum += song.id + song.tempo + static_cast<long long>(song.title.Length()) + song.idUser;
            rows++;
        }
        // Every pass must see all 10,000 rows; any fewer marks the run as failed.
        if (rows != Rows)
            state.SkipWithError("select lost rows");
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * Rows);
}

// ---- the same work on the C API ----

struct Raw {
    TempFolder folder;
    sqlite3* connection = nullptr;
    Raw()
    {
        sqlite3_open(folder.File("raw.db").c_str(), &connection);
        sqlite3_busy_timeout(connection, 30000);
        sqlite3_exec(connection, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        sqlite3_exec(connection, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(connection, CreateTable, nullptr, nullptr, nullptr);
    }
    // The body closes the connection before the folder member is destroyed, so the file is
    // released before its folder goes.
    ~Raw() { sqlite3_close(connection); }
};

bool InsertRaw(sqlite3* connection, bool preparePerRow)
{
    bool ok = sqlite3_exec(connection, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = sqlite3_prepare_v2(connection, Insert, -1, &insert, nullptr) == SQLITE_OK && ok;
    for (Song const& song : Songs()) {
        if (preparePerRow) {
            // Finalizing first makes each row's statement replace the previous one; on the first
            // row this finalizes the statement prepared above the loop.
            sqlite3_finalize(insert);
            ok = sqlite3_prepare_v2(connection, Insert, -1, &insert, nullptr) == SQLITE_OK && ok;
        }
        sqlite3_bind_int64(insert, 1, song.id);
        // SQLITE_TRANSIENT makes sqlite3 copy the text before the call returns.
        sqlite3_bind_text(insert, 2, song.title, static_cast<int>(song.title.Length()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, song.artist, static_cast<int>(song.artist.Length()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, song.tempo);
        sqlite3_bind_double(insert, 5, song.duration);
        // Follows Song's rule: an idUser of 0 is stored as NULL.
        if (song.idUser == 0)
            sqlite3_bind_null(insert, 6);
        else
            sqlite3_bind_int64(insert, 6, song.idUser);
        ok = sqlite3_step(insert) == SQLITE_DONE && ok;
        // The reset lets the statement run again; all six parameters are bound afresh on every
        // row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    return sqlite3_exec(connection, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

void RawInsert(benchmark::State& state, bool preparePerRow)
{
    Raw raw;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied outside the timing for the same reason as the wrapper side: the fixed ids must
        // not collide.
        sqlite3_exec(raw.connection, "DELETE FROM Songs", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        if (!InsertRaw(raw.connection, preparePerRow))
            state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_RawInsert(benchmark::State& state)
{
    RawInsert(state, false);
}
void BM_RawInsertPreparedPerRow(benchmark::State& state)
{
    RawInsert(state, true);
}

void BM_RawSelect(benchmark::State& state)
{
    Raw raw;
    // A failed fill shows up as the row-count error in the loop below.
    InsertRaw(raw.connection, false);
    long long checksum = 0;
    for (auto _ : state) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(raw.connection, Select, -1, &select, nullptr);
        int rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            Song song;
            song.id = sqlite3_column_int64(select, 0);
            // Column text is read before its byte count, so the count gives the length of the text
            // just converted.
            song.title = ClsString(reinterpret_cast<char const*>(sqlite3_column_text(select, 1)),
                static_cast<unsigned long>(sqlite3_column_bytes(select, 1)));
            song.artist = ClsString(reinterpret_cast<char const*>(sqlite3_column_text(select, 2)),
                static_cast<unsigned long>(sqlite3_column_bytes(select, 2)));
            song.tempo = sqlite3_column_int(select, 3);
            song.duration = sqlite3_column_double(select, 4);
            // Checked by type, so a stored NULL reads back as 0, undoing the insert's rule.
            song.idUser = sqlite3_column_type(select, 5) == SQLITE_NULL ? 0 : sqlite3_column_int64(select, 5);
            checksum += song.id + song.tempo + static_cast<long long>(song.title.Length()) + song.idUser;
            rows++;
        }
        sqlite3_finalize(select);
        if (rows != Rows)
            state.SkipWithError("select lost rows");
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * Rows);
}

} // namespace

// Registered raw then wrapper for each task, so each pair reports side by side in milliseconds.
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsetInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsertPreparedPerRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsetInsertPreparedPerRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsetSelect)->Unit(benchmark::kMillisecond);
