// The schema steps of the server's commerce tables, which every client creates too.
#include "data/order.h"
#include "data/orderItem.h"
#include "data/subscription.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct CommerceTable {
    char const* name;
    bool (*upgrade)(long, long);
    char const* columns; // in declaration order, comma-separated
    char const* references; // "column>table" of each foreign key, in declaration order
};

CommerceTable const s_tables[] = {
    { "Orders", &ClsOrder::Upgrade,
        "id,idUser,stripeCheckoutSessionID,paddleCheckoutTransactionID,idCurrency,amount,datetime,status,"
        "failureMessage",
        "idUser>Users,idCurrency>Currencies" },
    { "OrderItems", &ClsOrderItem::Upgrade,
        "id,idOrder,idUser,idProduct,idSubscribable,idPlan,externalID,idCurrency,amount,fxRate,datetime",
        "idOrder>Orders,idUser>Users,idProduct>Products,idSubscribable>Subscribables,idPlan>Plans,"
        "idCurrency>Currencies" },
    { "Subscriptions", &ClsSubscription::Upgrade, "id,idUser,idPlan,stripeCode,paddleCode,status,validUntil",
        "idUser>Users,idPlan>Plans" },
};

class CommerceSchemaTest : public RecordFixture {
protected:
    std::string Joined(std::string const& select)
    {
        return Database().Scalar("SELECT group_concat(x, ',') FROM (" + select + ")");
    }
};

TEST_F(CommerceSchemaTest, TheFirstStepCreatesEachTableWithItsColumnsAndReferences)
{
    for (CommerceTable const& table : s_tables) {
        std::string name = table.name;
        EXPECT_TRUE(table.upgrade(0, 1)) << name;
        EXPECT_EQ(Joined("SELECT name AS x FROM pragma_table_info('" + name + "') ORDER BY cid"), table.columns)
            << name;
        // pragma_foreign_key_list numbers the keys from the last declared one.
        EXPECT_EQ(Joined("SELECT \"from\" || '>' || \"table\" AS x FROM pragma_foreign_key_list('" + name
                      + "') ORDER BY id DESC"),
            table.references)
            << name;
    }
}

TEST_F(CommerceSchemaTest, LaterStepsLeaveTheTablesAlone)
{
    for (CommerceTable const& table : s_tables) {
        ASSERT_TRUE(table.upgrade(0, 1)) << table.name;
        std::string sql = "SELECT sql FROM sqlite_master WHERE name = '" + std::string(table.name) + "'";
        std::string before = Database().Scalar(sql);
        for (long from = 1; from < 5; from++)
            EXPECT_TRUE(table.upgrade(from, from + 1)) << table.name << " " << from;
        EXPECT_EQ(Database().Scalar(sql), before) << table.name;
        // A second creation fails: the table exists, and the step says so rather than claiming success.
        EXPECT_FALSE(table.upgrade(0, 1)) << table.name;
    }
}

} // namespace
