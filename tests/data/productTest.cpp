/*
 * Checks products together with their items. An insert is stored whole or not at all, and a delete
 * takes the items with it. A load keeps only items whose song row still exists, and leaves their
 * directory empty. JSON carries the store code under two keys and reads back equal, and the filter
 * turns known parameters into a where clause while skipping the others. Album builds an unstored
 * product from the contract's first sample, with items for songs 1 to n under the temporary keys
 * -1 to -n.
 */
#include "data/product.h"
#include "tests/data/recordContracts.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/data/recordFixture.h"

#include "core/formats/jsonPrinter.h"

#include <gtest/gtest.h>

namespace {

class ProductTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        // The product contract stores price band 1 and songs 1 to 8, which the album's product and
        // items name.
        ASSERT_TRUE(RecordContract<ClsProduct>::CreateTables());
    }

    static ClsProduct Album(int songs)
    {
        ClsProduct product = RecordContract<ClsProduct>::Sample(1);
        for (int n = 1; n <= songs; n++) {
            ClsPointer<ClsProductItem> item(new ClsProductItem);
            item->idSong = n;
            // The directory is set only in memory: the load test shows it comes back empty from
            // the database, the JSON test shows JSON carries it.
            item->directory = "kept in memory";
            product.items.SetAt(-n, item);
        }
        return product;
    }
};

TEST_F(ProductTest, AProductIsStoredWithItsItemsOrNotAtAllAndDeletedWithThem)
{
    ClsProduct broken = Album(2);
    (*broken.items.Lookup(-2))->idSong = 999;
    EXPECT_FALSE(broken.Insert());
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Products"), "0");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM ProductItems"), "0");

    ClsProduct album = Album(2);
    ASSERT_TRUE(album.Insert());
    ClsString sql;
    sql.Format("SELECT COUNT(*) FROM ProductItems WHERE idProduct = %lld", album.id);
    EXPECT_EQ(Database().Scalar(static_cast<char const*>(sql)), "2");

    // The delete removes the product and both of its item rows.
    ASSERT_TRUE(album.Delete());
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Products"), "0");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM ProductItems"), "0");
}

TEST_F(ProductTest, ALoadKeepsOnlyItemsWhoseSongExistsWithAnEmptyDirectory)
{
    ClsProduct album = Album(3);
    ASSERT_TRUE(album.Insert());
    ClsDatabase* database = ClsDatabase::GetSingleton();
    // With foreign keys off, song 2 can be deleted while the second item still names it; turning
    // them back on leaves that item row dangling for the load to meet.
    ASSERT_TRUE(database->ExecuteSQL("PRAGMA foreign_keys = OFF"));
    ASSERT_TRUE(database->ExecuteSQL("DELETE FROM Songs WHERE id = 2"));
    ASSERT_TRUE(database->ExecuteSQL("PRAGMA foreign_keys = ON"));

    ClsProductSet set;
    ASSERT_TRUE(set.Load(ClsString())) << set.GetError();
    ASSERT_EQ(set.GetCount(), 1u);
    ClsProductItemSet const& items = (*set.Lookup(album.id))->items;
    // Three items were stored and one names the deleted song, so two remain, neither for song 2.
    EXPECT_EQ(items.GetCount(), 2u);
    items.ForEach([](long long, ClsPointer<ClsProductItem> const& item) {
        EXPECT_NE(item->idSong, 2);
        EXPECT_STREQ(item->directory, "");
        return true;
    });

    // Plain column names stay unambiguous beside the join.
    ClsProductItemSet byId;
    ClsPointer<ClsProductItem> item;
    // The item stored from key -1 carries the id the insert gave it; loading it alone by that id
    // checks that the id column is not ambiguous against the joined song table.
    EXPECT_TRUE(byId.Load((*album.items.Lookup(-1))->id, item)) << byId.GetError();
}

TEST_F(ProductTest, JsonCarriesTheAppStoreCodeTwiceAndReadsBackEqual)
{
    ClsProduct album = Album(2);
    ClsJson json;
    ASSERT_TRUE(album.ToJson(json));
    // The same store code is written under both "code" and "appleCode".
    EXPECT_STREQ(json.GetObject("code").GetString(), album.appleCode);
    EXPECT_STREQ(json.GetObject("appleCode").GetString(), album.appleCode);
    EXPECT_STREQ(json.GetObject("items")[0ul].GetObject("directory").GetString(), "kept in memory");

    ClsProduct read;
    ASSERT_TRUE(read.FromJson(json));
    EXPECT_STREQ(read.appleCode, album.appleCode);
    EXPECT_EQ(read.items.GetCount(), 2u);
    // The items come back under new temporary ids, so the product's own fields are compared.
    EXPECT_FALSE(ClsRecordTable<ClsProduct>::Differ(read, album));
    // Summing the songs checks the items' content: songs 1 and 2 give 3.
    long long songs = 0;
    read.items.ForEach([&songs](long long, ClsPointer<ClsProductItem> const& item) {
        songs += item->idSong;
        return true;
    });
    EXPECT_EQ(songs, 3);
}

TEST_F(ProductTest, FilterSkipsParametersWithoutACondition)
{
    ClsList<ClsHttpParameter> parameters = Parameters({ { "name", "Album" }, { "colour", "red" } });
    ClsString where;
    // "colour" has no condition and is dropped; "name" becomes a LIKE match with the value between
    // % signs and a backslash as its escape.
    EXPECT_TRUE(ClsProduct::ProcessFilterParameters(parameters, where));
    EXPECT_STREQ(where, "name LIKE '%Album%' ESCAPE '\\'");
}

} // namespace
