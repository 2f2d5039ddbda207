// The items a record owns are written as its own, run over every record whose items the program writes: an item
// whose owner field names another record (as a request body may) is stored under the record that carries it when
// that record is inserted, updated or synchronised, and the other record's items stay as they were.
#include "core/storage/ownedItems.h"
#include "tests/data/recordContracts.h"
#include "tests/support/data/recordFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>

namespace {

// The owner's member that holds its items, and the items' reference to their owner.
template <auto ItemsMember, auto OwnerMember> struct OwnedBy {
    using Item = typename ownedItemsDetail::MemberPointer<decltype(OwnerMember)>::owner;
    static constexpr auto items = ItemsMember;
    static constexpr auto owner = OwnerMember;
};
template <typename Owner> struct Owned;
template <> struct Owned<ClsService> : OwnedBy<&ClsService::items, &ClsServiceItem::idService> {
};
template <> struct Owned<ClsOrder> : OwnedBy<&ClsOrder::items, &ClsOrderItem::idOrder> {
};
template <> struct Owned<ClsTransaction> : OwnedBy<&ClsTransaction::items, &ClsTransactionItem::idTransaction> {
};
template <> struct Owned<ClsPriceBand> : OwnedBy<&ClsPriceBand::items, &ClsPriceBandItem::idPriceBand> {
};
template <> struct Owned<ClsProduct> : OwnedBy<&ClsProduct::items, &ClsProductItem::idProduct> {
};
template <> struct Owned<ClsFeedback> : OwnedBy<&ClsFeedback::items, &ClsFeedbackItem::idFeedback> {
};

template <typename Owner> class OwnedItemsTest : public RecordFixture {
protected:
    using Item = typename Owned<Owner>::Item;

    void SetUp() override
    {
        RecordFixture::SetUp();
        ASSERT_TRUE(RecordContract<Owner>::CreateTables());
    }

    // A sample item that names the owner of that id; a new one has a temporary id, as one read from JSON has.
    static ClsPointer<Item> ItemNaming(long long owner, long long id = 0)
    {
        ClsPointer<Item> item(new Item(RecordContract<Item>::Sample(1)));
        (*item).*Owned<Owner>::owner = owner;
        item->id = id ? id : ClsDatabase::GetSingleton()->GetTempId();
        return item;
    }

    // A sample owner holding just these items.
    static Owner Holding(int n, std::initializer_list<ClsPointer<Item>> items)
    {
        Owner record = RecordContract<Owner>::Sample(n);
        auto& held = record.*Owned<Owner>::items;
        held.RemoveAll();
        for (ClsPointer<Item> const& item : items) {
            if constexpr (std::is_base_of_v<ClsDataObjectSet<Item>, std::remove_reference_t<decltype(held)>>)
                held.SetAt(item->id, item);
            else
                held.AddTail(item);
        }
        return record;
    }

    // The ids of the stored items that name the owner, in order.
    std::string ItemIds(long long owner)
    {
        ClsOwnedItems<Owner> const& items = Owner::Description().items;
        return Database().Scalar(std::string("SELECT group_concat(id) FROM (SELECT id FROM ") + items.itemTable()
            + " WHERE " + items.ownerColumn + " = " + std::to_string(owner) + " ORDER BY id)");
    }
    std::string OwnerOf(std::string const& item)
    {
        ClsOwnedItems<Owner> const& items = Owner::Description().items;
        return Database().Scalar(
            std::string("SELECT ") + items.ownerColumn + " FROM " + items.itemTable() + " WHERE id = " + item);
    }
};

using OwnerTypes = testing::Types<ClsService, ClsOrder, ClsTransaction, ClsPriceBand, ClsProduct, ClsFeedback>;
TYPED_TEST_SUITE(OwnedItemsTest, OwnerTypes);

TYPED_TEST(OwnedItemsTest, AnItemNamingAnotherOwnerIsWrittenUnderItsOwn)
{
    TypeParam other = this->Holding(1, { this->ItemNaming(0) });
    ASSERT_TRUE(other.Insert()) << other.GetError();
    std::string const othersItems = this->ItemIds(other.id);
    ASSERT_NE(othersItems, "");

    TypeParam mine = this->Holding(2, { this->ItemNaming(other.id) });
    ASSERT_TRUE(mine.Insert()) << mine.GetError();
    EXPECT_EQ(this->ItemIds(other.id), othersItems);
    std::string const myItem = this->ItemIds(mine.id);
    ASSERT_NE(myItem, "");
    if constexpr (WritesOf<TypeParam>() == ContractWrites::all) {
        // Mine's stored item moved to the other owner, and a new one naming it.
        TypeParam updated
            = this->Holding(2, { this->ItemNaming(other.id, std::stoll(myItem)), this->ItemNaming(other.id) });
        updated.id = mine.id;
        EXPECT_TRUE(updated.Update()) << updated.GetError();
        EXPECT_EQ(this->ItemIds(other.id), othersItems);
        EXPECT_EQ(this->OwnerOf(myItem), std::to_string(mine.id));

        ClsPointer<TypeParam> stored;
        typename RecordContract<TypeParam>::Set set;
        ASSERT_TRUE(set.Load(mine.id, stored)) << set.GetError();
        TypeParam received
            = this->Holding(2, { this->ItemNaming(other.id, std::stoll(myItem)), this->ItemNaming(other.id) });
        received.id = mine.id;
        EXPECT_TRUE(stored->Sync(received)) << stored->GetError();
        EXPECT_EQ(this->ItemIds(other.id), othersItems);
        EXPECT_EQ(this->OwnerOf(myItem), std::to_string(mine.id));
        // Mine are now just the two received, the new one after the stored one.
        std::string const mineNow = this->ItemIds(mine.id);
        EXPECT_EQ(mineNow.rfind(myItem + ",", 0), 0u) << mineNow;
        EXPECT_EQ(std::count(mineNow.begin(), mineNow.end(), ','), 1) << mineNow;
    }
}

} // namespace
