/*
 * Measures insertion, lookup and full walks over ClsMap and std::unordered_map, each filled with
 * the same keys. Ids and Names build the key sets, and ClsNames copies Names' text into ClsString
 * so both map kinds hold identical member names. The overloaded Put, Get and Sum give both map
 * kinds one interface, so the Insert, Find and Iterate templates run the same loop whichever map
 * they are given. Each BM_ function picks a map type and a key set sized by state.range(0), and
 * the registrations at the end sweep that size.
 */
#include "core/base/map.h"
#include "core/base/string2.h"

#include <benchmark/benchmark.h>
#include <string>
#include <unordered_map>
#include <vector>

// ClsMap against std::unordered_map, with id keys and with member-name keys, on the jobs the program gives
// its maps: building a record set or a JSON object, looking members up, and walking every entry.

namespace {

// Ids as the database hands them out: the client number above, a per-table serial below.
std::vector<long long> Ids(size_t count)
{
    std::vector<long long> ids;
    ids.reserve(count);
    for (size_t i = 0; i < count; i++)
        ids.push_back((7LL << 32) | static_cast<long long>(i + 1));
    return ids;
}

// Member names as JSON objects and settings carry them: short words with a running number.
std::vector<std::string> Names(size_t count)
{
    std::vector<std::string> names;
    names.reserve(count);
    for (size_t i = 0; i < count; i++)
        names.push_back("member" + std::to_string(i));
    return names;
}

std::vector<ClsString> ClsNames(size_t count)
{
    std::vector<ClsString> names;
    names.reserve(count);
    for (std::string const& name : Names(count))
        names.emplace_back(name.c_str());
    return names;
}

template <typename K> void Put(ClsMap<K, long long>& map, K const& key, long long value)
{
    map.SetAt(key, value);
}
template <typename K, typename H> void Put(std::unordered_map<K, long long, H>& map, K const& key, long long value)
{
    map[key] = value;
}

template <typename K> long long Get(ClsMap<K, long long> const& map, K const& key)
{
    // A missing key counts as 0, matching the std overload; every key looked up here was inserted,
    // so each sum is 0 + 1 + … + (n − 1).
    long long const* value = map.Lookup(key);
    return value ? *value : 0;
}
template <typename K, typename H> long long Get(std::unordered_map<K, long long, H> const& map, K const& key)
{
    auto found = map.find(key);
    return found != map.end() ? found->second : 0;
}

template <typename K> long long Sum(ClsMap<K, long long> const& map)
{
    long long sum = 0;
    map.ForEach([&](K const&, long long value) {
        sum += value;
        return true;
    });
    return sum;
}
template <typename K, typename H> long long Sum(std::unordered_map<K, long long, H> const& map)
{
    long long sum = 0;
    for (auto const& entry : map)
        sum += entry.second;
    return sum;
}

template <typename Map, typename K> void Insert(benchmark::State& state, std::vector<K> const& keys)
{
    for (auto _ : state) {
        // The map is made and destroyed inside the timed loop, so each iteration times growth from
        // empty and the teardown of all n entries.
        Map map;
        for (size_t i = 0; i < keys.size(); i++)
            Put(map, keys[i], static_cast<long long>(i));
        // Without this the unused map and its inserts could be optimised away.
        benchmark::DoNotOptimize(map);
    }
    // Items are counted per key, so the reported rate is operations per second rather than map
    // builds per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

template <typename Map, typename K> void Find(benchmark::State& state, std::vector<K> const& keys)
{
    // Filling happens before the timed loop, so only the lookups are measured.
    Map map;
    for (size_t i = 0; i < keys.size(); i++)
        Put(map, keys[i], static_cast<long long>(i));
    for (auto _ : state) {
        long long sum = 0;
        for (K const& key : keys)
            sum += Get(map, key);
        // Consuming the sum keeps the lookups from being removed as dead code.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

template <typename Map, typename K> void Iterate(benchmark::State& state, std::vector<K> const& keys)
{
    Map map;
    for (size_t i = 0; i < keys.size(); i++)
        Put(map, keys[i], static_cast<long long>(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(Sum(map));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

using ClsIdMap = ClsMap<long long, long long>;
using StdIdMap = std::unordered_map<long long, long long, std::hash<long long>>;

void BM_IdInsert_ClsMap(benchmark::State& state)
{
    // The key vector is built before Insert runs, so generating keys is never inside the timing.
    Insert<ClsIdMap>(state, Ids(state.range(0)));
}
void BM_IdInsert_Std(benchmark::State& state)
{
    Insert<StdIdMap>(state, Ids(state.range(0)));
}
void BM_IdFind_ClsMap(benchmark::State& state)
{
    Find<ClsIdMap>(state, Ids(state.range(0)));
}
void BM_IdFind_Std(benchmark::State& state)
{
    Find<StdIdMap>(state, Ids(state.range(0)));
}
void BM_IdIterate_ClsMap(benchmark::State& state)
{
    Iterate<ClsIdMap>(state, Ids(state.range(0)));
}
void BM_IdIterate_Std(benchmark::State& state)
{
    Iterate<StdIdMap>(state, Ids(state.range(0)));
}

using ClsNameMap = ClsMap<ClsString, long long>;
using StdNameMap = std::unordered_map<std::string, long long, std::hash<std::string>>;

void BM_NameInsert_ClsMap(benchmark::State& state)
{
    // The ClsMap runs get ClsString keys and the std runs get std::string keys with the same text,
    // so the comparison includes each string type's hashing and comparison.
    Insert<ClsNameMap>(state, ClsNames(state.range(0)));
}
void BM_NameInsert_Std(benchmark::State& state)
{
    Insert<StdNameMap>(state, Names(state.range(0)));
}
void BM_NameFind_ClsMap(benchmark::State& state)
{
    Find<ClsNameMap>(state, ClsNames(state.range(0)));
}
void BM_NameFind_Std(benchmark::State& state)
{
    Find<StdNameMap>(state, Names(state.range(0)));
}
void BM_NameIterate_ClsMap(benchmark::State& state)
{
    Iterate<ClsNameMap>(state, ClsNames(state.range(0)));
}
void BM_NameIterate_Std(benchmark::State& state)
{
    Iterate<StdNameMap>(state, Names(state.range(0)));
}

} // namespace

// Multiplier 10 from 10 to 1000000 runs six sizes per benchmark: 10, 100, 1000, 10000, 100000 and
// 1000000 keys.
BENCHMARK(BM_IdInsert_ClsMap)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_IdInsert_Std)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_IdFind_ClsMap)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_IdFind_Std)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_IdIterate_ClsMap)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_IdIterate_Std)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_NameInsert_ClsMap)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_NameInsert_Std)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_NameFind_ClsMap)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_NameFind_Std)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_NameIterate_ClsMap)->RangeMultiplier(10)->Range(10, 1000000);
BENCHMARK(BM_NameIterate_Std)->RangeMultiplier(10)->Range(10, 1000000);
