/*
 * Checks that a price band is written and removed together with its items, and that a set load
 * hands each band only the item rows that name it. It also checks that syncing a stored band with
 * one read from JSON rewrites the changed item, and deletes the stored items the other band lacks.
 * SetUp makes the tables through the band's record contract. Band builds an unstored band whose
 * items sit under the temporary keys -1 to -n. Reload reads one band back by id through a fresh
 * set.
 */
#include "data/priceBand.h"
#include "tests/data/recordContracts.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>

namespace {

class PriceBandTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        // The band contract makes the catalogue base as well as the band and item tables, so the
        // samples' currencies and subscribables exist before any test inserts an item.
        ASSERT_TRUE(RecordContract<ClsPriceBand>::CreateTables());
    }

    static ClsPriceBand Band(char const* name, int items)
    {
        ClsPriceBand band;
        band.name = name;
        // Each item is held under a negative key, -1 for the first: the key is only a place in the
        // unstored band, not an id.
        for (int n = 1; n <= items; n++) {
            ClsPointer<ClsPriceBandItem> item(new ClsPriceBandItem(RecordContract<ClsPriceBandItem>::Sample(n)));
            // The sample names band 1; clearing it leaves the insert to give each item the new
            // band's id, which the count by idPriceBand below proves.
            item->idPriceBand = 0;
            band.items.SetAt(-n, item);
        }
        return band;
    }

    static ClsPointer<ClsPriceBand> Reload(long long id)
    {
        ClsPriceBandSet set;
        ClsPointer<ClsPriceBand> band;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void; on a failed load the pointer comes back empty and the callers assert on it.
        EXPECT_TRUE(set.Load(id, band));
        return band;
    }
};

TEST_F(PriceBandTest, ABandIsStoredWithItsItemsOrNotAtAll)
{
    // A band without items is still stored as one row.
    ClsPriceBand empty = Band("Empty", 0);
    EXPECT_TRUE(empty.Insert());
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM PriceBands"), "1");

    ClsPriceBand full = Band("Full", 3);
    ASSERT_TRUE(full.Insert());
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM PriceBands"), "2");
    ClsString sql;
    sql.Format("SELECT COUNT(*) FROM PriceBandItems WHERE idPriceBand = %lld", full.id);
    EXPECT_EQ(Database().Scalar(static_cast<char const*>(sql)), "3");
    ClsPointer<ClsPriceBand> loaded = Reload(full.id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->items.GetCount(), 3u);

    // The second item names a currency that does not exist.
    ClsPriceBand broken = Band("Broken", 3);
    (*broken.items.Lookup(-2))->idCurrency = 999;
    // The insert fails on the second item, and the counts show nothing of it stays: still the two
    // bands and the three items of "Full".
    EXPECT_FALSE(broken.Insert());
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM PriceBands"), "2");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM PriceBandItems"), "3");

    // Deleting "Full" takes its three item rows with it and leaves only the band "Empty".
    EXPECT_TRUE(full.Delete());
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM PriceBandItems"), "0");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM PriceBands"), "1");
}

TEST_F(PriceBandTest, ALoadHandsEachBandOnlyItsOwnItems)
{
    ClsPriceBand first = Band("First", 2);
    ClsPriceBand second = Band("Second", 3);
    ASSERT_TRUE(first.Insert());
    ASSERT_TRUE(second.Insert());

    ClsPriceBandSet all;
    // An empty where text loads every band, each with its items.
    ASSERT_TRUE(all.Load(ClsString()));
    ASSERT_EQ(all.GetCount(), 2u);
    EXPECT_EQ((*all.Lookup(first.id))->items.GetCount(), 2u);
    EXPECT_EQ((*all.Lookup(second.id))->items.GetCount(), 3u);

    ClsPriceBandSet one;
    // The where text names only the second band, so the set must hold it alone, with only the item
    // rows that name it.
    ASSERT_TRUE(one.Load(SqlIdEquals(second.id)));
    ASSERT_EQ(one.GetCount(), 1u);
    (*one.Lookup(second.id))->items.ForEach([&](long long, ClsPointer<ClsPriceBandItem> const& item) {
        EXPECT_EQ(item->idPriceBand, second.id);
        return true;
    });
}

TEST_F(PriceBandTest, SyncWithTheServersBandUpdatesChangedItemsAndDeletesMissingOnes)
{
    ClsPriceBand stored = Band("Band", 2);
    ASSERT_TRUE(stored.Insert());
    ClsPointer<ClsPriceBand> mine = Reload(stored.id);
    ASSERT_TRUE(mine);

    // The same band with one amount changed, as it arrives in JSON.
    ClsJson json;
    // The stored band's JSON, with the first item's amount replaced: the server side differs from
    // the stored one in that item only.
    mine->ToJson(json);
    json["items"][0ul]["amount"] = CreateJsonReal(1.25);
    ClsPriceBand server;
    ASSERT_TRUE(server.FromJson(json));
    EXPECT_TRUE(*mine != server);
    // After the sync the stored band reads back equal to the server's, and exactly one item row
    // carries the new amount.
    ASSERT_TRUE(mine->Sync(server));
    ClsPointer<ClsPriceBand> now = Reload(stored.id);
    EXPECT_FALSE(*now != server);
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM PriceBandItems WHERE dbAmount = 1.25"), "1");

    // Without "items" the band holds none, and its sync deletes the stored ones.
    json.GetMap().RemoveKey("items");
    ClsPriceBand bare;
    ASSERT_TRUE(bare.FromJson(json));
    EXPECT_EQ(bare.items.GetCount(), 0u);
    ASSERT_TRUE(now->Sync(bare));
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM PriceBandItems"), "0");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM PriceBands"), "1");
}

} // namespace
