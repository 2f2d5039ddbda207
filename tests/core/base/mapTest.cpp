/*
 * Exercises ClsMap, a chained hash map with long long or ClsString keys, through inserts, lookups,
 * walks, removals, rehashing and copies. Insert stores key * 10 for each key, so any later Lookup
 * can check the value that belongs to it, and Visited records the order of a full GetFirst/GetNext
 * walk. Several tests check that the bucket count doubles once the entry count passes it, starting
 * from 8. They also check that a walk opened by a non-empty GetFirst holds back that growth and
 * refuses removals, with one assertion report each, until some walk reaches its end. The order in
 * which walks visit entries is checked exactly.
 */
#include "core/base/map.h"
#include "core/base/pointer.h"
#include "core/base/string2.h"
#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Ids = std::vector<long long>;
using IdMap = ClsMap<long long, int>;

// GetNext takes the node and moves it along, so the loop needs no assignment and ends when it
// becomes null. Because this walk always reaches the end, calling Visited also closes any walk
// that is still open.
Ids Visited(IdMap const& map)
{
    Ids keys;
    for (IdMap::Node const* node = map.GetFirst(); node; map.GetNext(node))
        keys.push_back(node->key);
    return keys;
}

// Each SetAt is expected to return true, including when it replaces an existing key. The value key
// * 10 turns 9 into 90 and -1 into -10.
void Insert(IdMap& map, Ids const& keys)
{
    for (long long key : keys)
        EXPECT_TRUE(map.SetAt(key, static_cast<int>(key) * 10));
}

// Ids 0 to count - 1.
Ids Range(long long count)
{
    Ids keys;
    for (long long key = 0; key < count; key++)
        keys.push_back(key);
    return keys;
}

} // namespace

// The orders below were worked out by hand from the bucket rule (id modulo bucket count), newest first in
// a chain, and the rehash that walks each old chain from its head, leaving stayers in order and putting
// movers at the head of their new chain. JSON objects are written in this order.
TEST(MapTest, KeepsVisitingOrderAcrossGrowth)
{
    // inserted is the order of the SetAt calls, visited is the walk order expected afterwards, and
    // buckets is the bucket count once every insertion is done.
    struct Case {
        char const* name;
        Ids inserted;
        Ids visited;
        size_t buckets;
    };
    // Trace of "movers reversed, stayers kept": with 8 buckets, bucket 1 holds 25, 17, 9, 1,
    // newest first. Inserting 6 makes nine entries, which doubles the table to 16. The rehash
    // walks the old chain from its head: 25 goes to bucket 9, 17 stays, 9 goes to the head of
    // bucket 9 in front of 25, and 1 stays. Bucket 1 ends as 17, 1 and bucket 9 as 9, 25. For the
    // negative ids, -1 taken as an unsigned 64-bit value leaves remainder 7 mod 8, and -8 leaves
    // 0.
    std::vector<Case> const cases = {
        { "shared bucket, newest first", { 1, 9, 2 }, { 9, 1, 2 }, 8 },
        { "negative ids as unsigned", { -1, 3, -8 }, { -8, 3, -1 }, 8 },
        { "ninth key moves 8 to bucket 8", Range(9), Range(9), 16 },
        { "movers reversed, stayers kept", { 1, 9, 17, 25, 2, 3, 4, 5, 6 }, { 17, 1, 2, 3, 4, 5, 6, 9, 25 }, 16 },
        { "one chain split in two", { 0, 8, 16, 24, 32, 40, 48, 56, 64 }, { 64, 48, 32, 16, 0, 8, 24, 40, 56 }, 16 },
        { "two chains split into four", { 0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128 },
            { 128, 96, 64, 32, 0, 104, 72, 8, 40, 16, 48, 80, 112, 56, 24, 88, 120 }, 32 },
    };
    // Each case starts from a fresh map, so bucket counts and walk orders never carry over from
    // the case before.
    for (Case const& c : cases) {
        IdMap map;
        Insert(map, c.inserted);
        EXPECT_EQ(Visited(map), c.visited) << c.name;
        EXPECT_EQ(map.GetBucketCount(), c.buckets) << c.name;
        EXPECT_TRUE(map.Validate()) << c.name;
        // Dereferencing Lookup assumes the key is present; a missing key would fail on a null
        // pointer, not on the value comparison.
        for (long long key : c.inserted)
            EXPECT_EQ(*map.Lookup(key), key * 10) << c.name << " " << key;
    }
}

TEST(MapTest, DoublesWhenEntriesOutnumberBuckets)
{
    struct Case {
        long long keys;
        size_t buckets;
    };
    // Growth happens only when the entry count goes above the bucket count. 8 keys stay in 8
    // buckets and 9 need 16. 1000 keys end in 1024 because 1000 is above 512 but not above 1024,
    // and 1025 is above 1024 so it needs 2048.
    for (Case c : { Case { 0, 8 }, Case { 8, 8 }, Case { 9, 16 }, Case { 16, 16 }, Case { 17, 32 }, Case { 1000, 1024 },
             Case { 1025, 2048 } }) {
        IdMap map;
        Insert(map, Range(c.keys));
        EXPECT_EQ(map.GetBucketCount(), c.buckets) << c.keys;
        EXPECT_EQ(map.GetCount(), static_cast<size_t>(c.keys));
    }
}

TEST(MapTest, ReplacingKeepsCountAndPlace)
{
    IdMap map;
    Insert(map, { 1, 9, 2 });
    // Replacing key 1 still returns true. The next checks show that it neither adds an entry nor
    // moves the key from behind 9 in bucket 1.
    EXPECT_TRUE(map.SetAt(1, 5));
    EXPECT_EQ(map.GetCount(), 3u);
    EXPECT_EQ(Visited(map), (Ids { 9, 1, 2 }));
    EXPECT_EQ(*map.Lookup(1), 5);
    EXPECT_EQ(map.Lookup(3), nullptr);
}

TEST(MapTest, GrowthDuringAWalkWaitsForItsEnd)
{
    IdMap map;
    Insert(map, Range(8));
    // node is kept so the walk can be finished later. Until then the map counts a walk as open.
    IdMap::Node* node = map.GetFirst();
    // The new key is stored, making nine entries, but the doubling it would cause is refused with
    // a single report, so the table keeps 8 buckets.
    Strings reports = AssertionsDuring([&] { EXPECT_TRUE(map.SetAt(100, 1)); });
    EXPECT_EQ(reports, Strings { "false @ core/base/map.h" });
    EXPECT_EQ(map.GetBucketCount(), 8u);
    EXPECT_EQ(map.GetCount(), 9u);
    // The tenth key is held back as well; the end of the walk makes up one doubling.
    AssertionsDuring([&] { map.SetAt(101, 1); });
    size_t visited = 0;
    // The walk finishes from the node saved earlier. It still meets 100 and 101 because they went
    // to the heads of buckets 4 and 5, which come after bucket 0. The ten entries then need just
    // one doubling, to 16.
    for (; node; map.GetNext(node))
        visited++;
    EXPECT_EQ(visited, 10u);
    EXPECT_EQ(map.GetBucketCount(), 16u);
    EXPECT_TRUE(map.Validate());
}

TEST(MapTest, AnAbandonedWalkKeepsGrowthOffUntilAWalkCompletes)
{
    IdMap map;
    Insert(map, Range(8));
    // The node GetFirst returns is thrown away, but the walk it opened stays open.
    EXPECT_NE(map.GetFirst(), nullptr);
    EXPECT_EQ(AssertionsDuring([&] { map.SetAt(8, 0); }).size(), 1u);
    EXPECT_EQ(map.GetBucketCount(), 8u);
    // A complete walk is enough to release the held-back growth: nine entries then give 16
    // buckets.
    EXPECT_EQ(Visited(map).size(), 9u);
    EXPECT_EQ(map.GetBucketCount(), 16u);
    // With no walk open, going to 17 entries doubles again to 32 without any report.
    EXPECT_TRUE(AssertionsDuring([&] { Insert(map, { 9, 10, 11, 12, 13, 14, 15, 16 }); }).empty());
    EXPECT_EQ(map.GetBucketCount(), 32u);
}

TEST(MapTest, AWalkOfAnEmptyMapLeavesGrowthOn)
{
    IdMap map;
    // GetFirst on an empty map returns null and opens no walk, so the nine inserts that follow
    // grow the table without a report.
    EXPECT_EQ(map.GetFirst(), nullptr);
    EXPECT_TRUE(AssertionsDuring([&] { Insert(map, Range(9)); }).empty());
    EXPECT_EQ(map.GetBucketCount(), 16u);
}

TEST(MapTest, ForEachStopsEarlyWithoutHoldingGrowthBack)
{
    IdMap map;
    Insert(map, { 1, 9, 2, 3 });
    Ids seen;
    // The callback returns false at key 1, so ForEach stops and returns false. Bucket 1 holds 9
    // before 1, so only those two keys are seen.
    EXPECT_FALSE(map.ForEach([&](long long const& key, int const&) {
        seen.push_back(key);
        return key != 1;
    }));
    EXPECT_EQ(seen, (Ids { 9, 1 }));

    seen.clear();
    IdMap const& constMap = map;
    // The const ForEach follows the same order as a GetFirst/GetNext walk.
    EXPECT_TRUE(constMap.ForEach([&](long long const& key, int const&) {
        seen.push_back(key);
        return true;
    }));
    EXPECT_EQ(seen, Visited(map));

    // Neither ForEach left a walk open: reaching nine entries doubles the table to 16 with no
    // report.
    EXPECT_TRUE(AssertionsDuring([&] { Insert(map, { 4, 5, 6, 7, 8 }); }).empty());
    EXPECT_EQ(map.GetBucketCount(), 16u);
}

TEST(MapTest, ForEachCanChangeValuesButNotTheShapeOfTheMap)
{
    IdMap map;
    Insert(map, Range(8));
    Strings reports = AssertionsDuring([&] {
        // The callback gets each value by non-const reference, so writing to it is allowed.
        // Removing 5 returns false, and SetAt(8) returns true but its growth is held back; each of
        // the two produces a report.
        map.ForEach([&](long long const& key, int& value) {
            value = -1;
            if (key == 0) {
                EXPECT_FALSE(map.RemoveKey(5));
                EXPECT_TRUE(map.SetAt(8, 0));
            }
            return true;
        });
    });
    EXPECT_EQ(reports, (Strings { "false @ core/base/map.h", "false @ core/base/map.h" }));
    EXPECT_EQ(map.GetBucketCount(), 8u);
    // Key 5 was not removed, so it keeps the -1 written to it by the walk.
    EXPECT_EQ(*map.Lookup(5), -1);
    // The next insertion makes up the growth that was held back.
    EXPECT_TRUE(map.SetAt(9, 0));
    EXPECT_EQ(map.GetBucketCount(), 16u);
    EXPECT_TRUE(map.Validate());
}

TEST(MapTest, RemoveKeyUnlinksFromAnyPlaceInTheChain)
{
    struct Case {
        long long removed;
        Ids visited;
    };
    // Bucket 1 holds 17, 9, 1 in that order.
    for (Case const& c :
        { Case { 17, { 9, 1, 2 } }, Case { 9, { 17, 1, 2 } }, Case { 1, { 17, 9, 2 } }, Case { 2, { 17, 9, 1 } } }) {
        IdMap map;
        // 17, 9 and 1 all fall in bucket 1, and 2 sits alone in bucket 2. The cases therefore
        // remove the head, the middle and the tail of a shared chain, and the only entry of a
        // chain.
        Insert(map, { 1, 9, 17, 2 });
        EXPECT_TRUE(map.RemoveKey(c.removed)) << c.removed;
        EXPECT_EQ(Visited(map), c.visited) << c.removed;
        EXPECT_EQ(map.GetCount(), 3u);
        EXPECT_TRUE(map.Validate());
        // Removing the same key a second time returns false and leaves the count at 3.
        EXPECT_FALSE(map.RemoveKey(c.removed)) << c.removed;
    }
    IdMap empty;
    // Removing from a map that has never had an insertion returns false.
    EXPECT_FALSE(empty.RemoveKey(1));
}

TEST(MapTest, RemoveKeyDuringAWalkIsRefused)
{
    IdMap map;
    Insert(map, { 1, 2 });
    IdMap::Node* node = map.GetFirst();
    // While the walk from GetFirst is open, the removal returns false and produces exactly one
    // report.
    EXPECT_EQ(AssertionsDuring([&] { EXPECT_FALSE(map.RemoveKey(1)); }), Strings { "false @ core/base/map.h" });
    // Running the walk to its end closes it, so the next removal succeeds.
    for (; node; map.GetNext(node)) { }
    EXPECT_TRUE(map.RemoveKey(1));
    EXPECT_EQ(Visited(map), Ids { 2 });
}

TEST(MapTest, RemoveAllReleasesValuesAndKeepsTheTable)
{
    // shared holds one reference, and each map entry adds one more while it holds a copy.
    ClsPointer<int> shared(new int(3));
    ClsMap<long long, ClsPointer<int>> map;
    for (long long key = 0; key < 20; key++)
        map.SetAt(key, shared);
    // 20 entries plus the original make 21 references. Twenty entries are more than 16 buckets, so
    // the table has 32.
    EXPECT_EQ(shared.GetReferenceCount(), 21u);
    // Replacing key 0 with an empty pointer releases that entry's reference without removing the
    // key.
    map.SetAt(0, ClsPointer<int>());
    EXPECT_EQ(shared.GetReferenceCount(), 20u);
    map.RemoveAll();
    // RemoveAll releases the 19 values still holding a reference, so only the original is left,
    // yet the table keeps its 32 buckets.
    EXPECT_EQ(shared.GetReferenceCount(), 1u);
    EXPECT_EQ(map.GetCount(), 0u);
    EXPECT_EQ(map.GetBucketCount(), 32u);
    EXPECT_EQ(map.GetFirst(), nullptr);
    EXPECT_TRUE(map.Validate());
}

TEST(MapTest, FindGivesTheBucketEvenBeforeTheFirstInsertion)
{
    IdMap map;
    size_t bucket = 99;
    // Find reports the bucket through the out-parameter even before any table exists, using the
    // default 8 buckets: 13 mod 8 = 5.
    EXPECT_EQ(map.Find(13, &bucket), nullptr);
    EXPECT_EQ(bucket, 5u);
    Insert(map, { 13 });
    // 21 mod 8 = 5 as well, so a miss reports the same bucket that 13's node records.
    EXPECT_EQ(map.Find(21, &bucket), nullptr);
    EXPECT_EQ(bucket, 5u);
    ASSERT_NE(map.Find(13), nullptr);
    EXPECT_EQ(map.Find(13)->bucket, 5u);
}

TEST(MapTest, RehashMovesEntriesBothWays)
{
    IdMap map;
    // A bucket count of zero is refused.
    EXPECT_FALSE(map.Rehash(0));
    EXPECT_TRUE(map.Rehash(4)); // no table yet: only the size changes
    EXPECT_EQ(map.GetBucketCount(), 4u);
    Insert(map, { 1, 5, 2, 6 });
    // Four entries do not go past four buckets, so nothing grows. Bucket 1 holds 5 then 1, and
    // bucket 2 holds 6 then 2.
    EXPECT_EQ(Visited(map), (Ids { 5, 1, 6, 2 }));
    EXPECT_TRUE(map.Rehash(4));
    // Rehashing to the current size still returns true. Going to 8 moves 5 and 6 into buckets 5
    // and 6, behind the stayers 1 and 2.
    EXPECT_TRUE(map.Rehash(8));
    EXPECT_EQ(Visited(map), (Ids { 1, 2, 5, 6 }));
    // Shrinking moves 5 and 6 back to the heads of their old chains.
    EXPECT_TRUE(map.Rehash(4));
    EXPECT_EQ(Visited(map), (Ids { 5, 1, 6, 2 }));
    // With 3 buckets, bucket 1's chain 5, 1 sends 5 to the head of bucket 2, since 5 mod 3 = 2,
    // and 1 stays. Bucket 2's chain then holds 5 ahead of 6 and 2; 6 goes to bucket 0 and the
    // others stay. The walk gives 6, 1, 5, 2.
    EXPECT_TRUE(map.Rehash(3));
    EXPECT_EQ(Visited(map), (Ids { 6, 1, 5, 2 }));
    EXPECT_TRUE(map.Validate());
}

TEST(MapTest, CopiesReinsertInVisitingOrder)
{
    IdMap source;
    Insert(source, { 1, 9, 17, 25, 2, 3, 4, 5, 6 });
    IdMap copy;
    // The copy starts out holding 7, so the assignment must drop it and not merge.
    Insert(copy, { 7 });
    // Copying is expected to write nothing to standard error.
    testing::internal::CaptureStderr();
    copy = source;
    IdMap constructed(source);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Entries sharing a chain are met newest first and so land in reverse order in the copy.
    EXPECT_EQ(Visited(copy), (Ids { 1, 17, 2, 3, 4, 5, 6, 9, 25 }));
    EXPECT_EQ(Visited(constructed), Visited(copy));
    EXPECT_EQ(copy.Lookup(7), nullptr);
    // The copy's walk over the source completed, so the source still grows.
    EXPECT_TRUE(AssertionsDuring([&] { Insert(source, Range(20)); }).empty());

    IdMap& alias = copy;
    // Assigning a map to itself through a reference keeps all nine entries.
    copy = alias;
    EXPECT_EQ(copy.GetCount(), 9u);
    // Assigning an empty temporary empties the copy.
    copy = IdMap();
    EXPECT_TRUE(copy.IsEmpty());
}

// String keys sit in bucket djb2 % buckets: id 2, name 6, title 7, idUser 1, created 5, key 6, tempo 2,
// subtitle 1, artists 7 of 8; with 16 buckets tempo moves to 10, created to 13, key to 14, artists to 15.
TEST(MapTest, StringKeysKeepTheirHashOrder)
{
    struct Case {
        char const* name;
        std::vector<char const*> inserted;
        std::vector<std::string> visited;
        size_t buckets;
    };
    // In "shared bucket", "a" hashes to 177670, which is 6 mod 8, the same bucket as "name" and
    // "key". Its chain is therefore a, key, name, newest first. In the ninth case subtitle was
    // inserted after idUser into bucket 1, and both stay there after the doubling, so subtitle
    // stays ahead of idUser.
    std::vector<Case> const cases = {
        { "one per bucket", { "id", "name", "title", "idUser" }, { "idUser", "id", "name", "title" }, 8 },
        { "shared bucket, newest first", { "name", "key", "a" }, { "a", "key", "name" }, 8 },
        { "ninth member doubles", { "id", "name", "title", "idUser", "created", "key", "tempo", "subtitle", "artists" },
            { "subtitle", "idUser", "id", "name", "title", "tempo", "created", "key", "artists" }, 16 },
    };
    for (Case const& c : cases) {
        ClsMap<ClsString, int> map;
        for (size_t i = 0; i < c.inserted.size(); i++)
            EXPECT_TRUE(map.SetAt(c.inserted[i], static_cast<int>(i)));
        std::vector<std::string> visited;
        map.ForEach([&](ClsString const& key, int const&) {
            // Each ClsString key is turned into a std::string so that the whole list can be
            // compared with the expected one.
            visited.emplace_back(key);
            return true;
        });
        EXPECT_EQ(visited, c.visited) << c.name;
        EXPECT_EQ(map.GetBucketCount(), c.buckets) << c.name;
        for (size_t i = 0; i < c.inserted.size(); i++) {
            // A key made afresh, so the lookup compares text and not buffers.
            int const* value = map.Lookup(ClsString(std::string(c.inserted[i]).c_str()));
            ASSERT_NE(value, nullptr) << c.name << " " << c.inserted[i];
            EXPECT_EQ(*value, static_cast<int>(i));
        }
    }
}
