// Record sets on a database file: loading N rows, writing them as JSON text, reading them back, and the
// synchronisation with another set when all records are equal, when 10% or all of them changed, and when
// all of them are new. Each runs for N = 1,000 and 10,000, so the growth between the two shows.
// On the program's own schema, with the program's connection settings (synchronous writes on): deleting songs
// while the plays log holds other songs' rows, the upgrade of a new database, and settings writes.
#include "bench/freshDatabase.h"
#include "bench/quietStderr.h"
#include "bench/require.h"
#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"
#include "core/storage/database.h"
#include "data/currency.h"
#include "data/data.h"
#include "data/settings.h"
#include "data/song.h"
#include "tests/data/schemaTables.h"
#include "tests/support/core/tempFolder.h"

#include <benchmark/benchmark.h>

namespace {

long long const s_nFirstId = (5LL << 32) + 1;

// A fresh database file holding the six seeded currencies and N more of client 5.
class CurrencyFile {
public:
    explicit CurrencyFile(long count)
    {
        ClsDatabase* database = ClsDatabase::GetSingleton();
        database->SetClientId(5);
        Require(ClsCurrency::Upgrade(0, 1) && database->BeginTransaction(), "create the currencies");
        for (long i = 0; i < count; i++) {
            ClsCurrency currency;
            currency.name.Format("Currency %ld", i);
            currency.format = "%.2lf";
            currency.code.Format("c%ld", i);
            Require(currency.Insert(), "insert a currency");
        }
        Require(database->Commit(), "commit the currencies");
    }

private:
    FreshDatabase m_database;
};

ClsString Where()
{
    return ClsString("id >= ") + ClsString(s_nFirstId);
}

void SetLoad(benchmark::State& state)
{
    CurrencyFile file(state.range(0));
    for (auto _ : state) {
        ClsCurrencySet set;
        if (!set.Load(Where()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(set.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SetToJsonAndPrint(benchmark::State& state)
{
    CurrencyFile file(state.range(0));
    ClsCurrencySet set;
    Require(set.Load(Where()), "load the currencies");
    for (auto _ : state) {
        ClsString text;
        ClsJsonPrinter().Print(set.ToJson(), text, false);
        benchmark::DoNotOptimize(text.Length());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ParseAndSetFromJson(benchmark::State& state)
{
    CurrencyFile file(state.range(0));
    ClsCurrencySet set;
    Require(set.Load(Where()), "load the currencies");
    ClsString text;
    ClsJsonPrinter().Print(set.ToJson(), text, false);
    for (auto _ : state) {
        ClsJson json;
        ClsString error;
        ClsJsonParser().Parse(text, json, error);
        ClsCurrencySet read;
        if (!read.FromJson(json))
            state.SkipWithError("reading the JSON failed");
        benchmark::DoNotOptimize(read.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

enum Received { allEqual, tenPercentChanged, allChanged, allNew };

// Sync(7) of the stored set with a received one. For allNew nothing is stored yet (a first download) and
// the received records have no ids. Both sets are made again before each run, outside the measured time,
// so every run does the same work.
void SetSync(benchmark::State& state)
{
    long const count = state.range(0);
    auto const received = static_cast<Received>(state.range(1));
    CurrencyFile file(received == allNew ? 0 : count);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClsCurrencySet mine;
        ClsCurrencySet other;
        if (received == allNew) {
            for (long i = 0; i < count; i++) {
                ClsPointer<ClsCurrency> currency(new ClsCurrency);
                currency->id = ClsDatabase::GetSingleton()->GetTempId();
                currency->name.Format("New %ld", i);
                other.SetAt(currency->id, currency);
            }
        } else {
            Require(mine.Load(Where()), "load the stored currencies");
            long index = 0;
            mine.ForEach([&](long long id, ClsPointer<ClsCurrency> const& stored) {
                ClsPointer<ClsCurrency> copy(new ClsCurrency(*stored));
                if (received == allChanged || (received == tenPercentChanged && index % 10 == 0))
                    copy->format.Format("run %d %%.2lf", run);
                other.SetAt(id, copy);
                index++;
                return true;
            });
        }
        run++;
        state.ResumeTiming();

        benchmark::DoNotOptimize(mine.Sync(other, syncAll));

        if (received == allNew) {
            state.PauseTiming();
            Require(ClsDatabase::GetSingleton()->ExecuteSQL(ClsString("DELETE FROM Currencies WHERE ") + Where()),
                "delete the inserted currencies");
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// A fresh database brought to the current version by the program's upgrade, in client mode; ids are client
// 5's. The upgrade traces a line per version, so stderr goes to /dev/null while it runs.
class UpgradedFile {
public:
    UpgradedFile()
    {
        QuietStderr quiet;
        ClsDatabase::GetSingleton()->SetClientId(5);
        ClsString error;
        Require(UpgradeDatabase(error), "upgrade a new database");
    }

private:
    FreshDatabase m_database;
};

enum DeletePath { eachOnItsOwn, inOneSync };

// 100 songs deleted, while Plays holds range(0) rows of 100 other songs. Foreign keys are on, so every
// deleted song makes SQLite look for service and product items that still name it; plays keep a deleted song's
// id and name it by no foreign key, so their count should cost nothing. range(1): each song's Delete() in its own
// transaction, as a screen deletes one, or all in one transaction through a set's Sync with syncDelete, as a
// download does. range(2) = 1 adds an index on Plays(idSong), which no delete should need any more.
void SongDelete(benchmark::State& state)
{
    long long const plays = state.range(0);
    auto const path = static_cast<DeletePath>(state.range(1));
    UpgradedFile file;
    long long const firstOther = (5LL << 32) + 1;
    long long const firstDeleted = firstOther + 100;
    ClsDatabase* database = ClsDatabase::GetSingleton();
    ClsSlide lyrics;
    lyrics.name = "Lyrics";
    lyrics.SetText("la la");
    Require(lyrics.Insert(), "insert the lyrics");
    InsertSongRows(firstOther, firstOther + 99, lyrics.id);
    ClsString sql;
    sql.Format("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %lld) INSERT INTO Plays "
               "(idUser, idSong, datetime, length, externalScreen, subscribed, uploaded) SELECT NULL, %lld + i %% 100, "
               "'2024-02-04 10:30:00', 200, 1, 0, '' FROM n",
        plays - 1, firstOther);
    Require(plays == 0 || database->ExecuteSQL(sql), "insert the plays");
    Require(!state.range(2) || database->ExecuteSQL("CREATE INDEX PlaysSong ON Plays(idSong)"), "index the plays");
    ClsString const where = ClsString("id >= ") + ClsString(firstDeleted);
    for (auto _ : state) {
        state.PauseTiming();
        Require(database->BeginTransaction(), "begin the songs");
        InsertSongRows(firstDeleted, firstDeleted + 99, lyrics.id);
        ClsSongSet doomed;
        Require(database->Commit() && doomed.Load(where), "store the songs");
        state.ResumeTiming();

        if (path == eachOnItsOwn) {
            doomed.ForEach([](long long, ClsPointer<ClsSong> const& song) { return song->Delete(); });
        } else {
            benchmark::DoNotOptimize(doomed.Sync(ClsSongSet(), syncDelete));
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

// The whole upgrade of a new, empty database in client mode; making and opening the file is not measured.
void FreshUpgrade(benchmark::State& state)
{
    QuietStderr quiet;
    for (auto _ : state) {
        state.PauseTiming();
        {
            FreshDatabase database;
            state.ResumeTiming();
            ClsString error;
            benchmark::DoNotOptimize(UpgradeDatabase(error));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// 1,000 ClsSettings::Set calls on an upgraded database, over ten keys in turn, each write its own
// transaction as the settings screens make them (range(0) = 0) or all in one (1).
void SettingsWrites(benchmark::State& state)
{
    UpgradedFile file;
    ClsSettings* settings = ClsSettings::GetSingleton();
    ClsDatabase* database = ClsDatabase::GetSingleton();
    long value = 0;
    for (auto _ : state) {
        if (state.range(0) && !database->BeginTransaction())
            state.SkipWithError("begin failed");
        for (int i = 0; i < 1000; i++) {
            ClsString key;
            key.Format("benchKey%d", i % 10);
            benchmark::DoNotOptimize(settings->Set(key, value++));
        }
        if (state.range(0) && !database->Commit())
            state.SkipWithError("commit failed");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(SetLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SetToJsonAndPrint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndSetFromJson)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SetSync)
    ->ArgNames({ "n", "received" })
    ->ArgsProduct({ { 1000, 10000 }, { allEqual, tenPercentChanged, allChanged, allNew } })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SongDelete)
    ->ArgNames({ "plays", "oneSync", "index" })
    ->ArgsProduct({ { 0, 100000 }, { eachOnItsOwn, inOneSync }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FreshUpgrade)->Unit(benchmark::kMillisecond);
BENCHMARK(SettingsWrites)->ArgName("oneTransaction")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
