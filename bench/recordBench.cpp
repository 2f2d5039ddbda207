// Record sets on a database file: loading N rows, writing them as JSON text, reading them back, and the
// synchronisation with another set when all records are equal, when 10% or all of them changed, and when
// all of them are new. Each runs for N = 1,000 and 10,000, so the growth between the two shows.
#include "core/database.h"
#include "core/jsonParser.h"
#include "core/jsonPrinter.h"
#include "data/currency.h"
#include "tests/support/tempFolder.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

long long const s_nFirstId = (5LL << 32) + 1;

// A fresh database file holding the six seeded currencies and N more of client 5.
class CurrencyFile {
public:
    explicit CurrencyFile(long count)
    {
        ClsDatabase::FreeSingleton();
        ClsDatabase* database = ClsDatabase::GetSingleton();
        database->Connect(m_folder.File("client.db").c_str(), 30000);
        database->SetClientId(5);
        ClsCurrency::Upgrade(0, 1);
        database->BeginTransaction();
        for (long i = 0; i < count; i++) {
            ClsCurrency currency;
            currency.name.Format("Currency %ld", i);
            currency.format = "%.2lf";
            currency.code.Format("c%ld", i);
            currency.Insert();
        }
        database->Commit();
    }
    ~CurrencyFile() { ClsDatabase::FreeSingleton(); }

private:
    TempFolder m_folder;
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
        set.Load(Where());
        benchmark::DoNotOptimize(set.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SetToJsonAndPrint(benchmark::State& state)
{
    CurrencyFile file(state.range(0));
    ClsCurrencySet set;
    set.Load(Where());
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
    set.Load(Where());
    ClsString text;
    ClsJsonPrinter().Print(set.ToJson(), text, false);
    for (auto _ : state) {
        ClsJson json;
        ClsString error;
        ClsJsonParser().Parse(text, json, error);
        ClsCurrencySet read;
        read.FromJson(json);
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
            mine.Load(Where());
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
            ClsDatabase::GetSingleton()->ExecuteSQL(ClsString("DELETE FROM Currencies WHERE ") + Where());
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(SetLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SetToJsonAndPrint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndSetFromJson)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SetSync)
    ->ArgNames({ "n", "received" })
    ->ArgsProduct({ { 1000, 10000 }, { allEqual, tenPercentChanged, allChanged, allNew } })
    ->Unit(benchmark::kMillisecond);

} // namespace
