// Orders with their lines as stored records: the all-or-nothing writes, the lines' times and empty ids, the
// scoping of loads and JSON to the signed-in user, and the handlers' load across users.
#include "data/order.h"
#include "data/session.h"
#include "tests/support/data/recordFixture.h"

#include "core/formats/jsonParser.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Each test gets empty Orders and OrderItems tables. The triggers below key on the external ids
// "bad" and "kept", which the update and delete test sets to make one line's write fail.
class OrderTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        // A failed step stops SetUp before any trigger is made on a missing table.
        ASSERT_TRUE(ClsOrder::Upgrade(0, 1));
        ASSERT_TRUE(ClsOrderItem::Upgrade(0, 1));
        // The users, currencies and catalogue the rows name are other records' tables.
        Database().Execute("PRAGMA foreign_keys=OFF");
        // Refuses one line's writes, so that a write can fail part-way.
        Database().Execute("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON OrderItems WHEN NEW.externalID = 'bad' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                           "CREATE TRIGGER refuseDelete BEFORE DELETE ON OrderItems WHEN OLD.externalID = 'kept' "
                           "BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    }

    static void SignIn(long long idUser)
    {
        // Only idUser is set. The tests use 7, 8 and 9 as users, and 0 before LoadAll, which reads
        // across users.
        ClsSession session;
        session.idUser = idUser;
        ClsSession::SetCurrentSession(session);
    }

    // An order of the user with one product line per external id.
    static ClsOrder Placed(long long idUser, std::initializer_list<char const*> lines)
    {
        // The lines get no idOrder here; Insert sets it. Every line is product 3 at 2.5, and lines
        // keep the order given, so GetHead is the first external id and GetTail the last.
        ClsOrder order;
        order.idUser = idUser;
        order.idCurrency = 1;
        order.amount = 5;
        for (char const* line : lines) {
            ClsPointer<ClsOrderItem> item(new ClsOrderItem);
            item->idUser = idUser;
            item->idProduct = 3;
            item->externalID = line;
            item->idCurrency = 1;
            item->amount = 2.5;
            order.items.AddTail(item);
        }
        return order;
    }

    static ClsJson Parsed(char const* text)
    {
        ClsJson json;
        ClsString error;
        // gtest's ASSERT cannot be used in a function returning a value, so a parse failure is
        // recorded, the text printed, and a default ClsJson returned.
        EXPECT_TRUE(ClsJsonParser().Parse(text, json, error)) << text;
        return json;
    }

    std::string Count(char const* table) { return Database().Scalar(std::string("SELECT count(*) FROM ") + table); }
    std::string Column(char const* sql) { return Database().Scalar(sql); }
};

TEST_F(OrderTest, JsonWithoutLinesInsertsAnOrderWithoutLines)
{
    // There are three bodies without usable lines: no items key, an empty array, and a string in
    // its place. Each gives an empty list, so three orders are inserted and no lines.
    for (char const* text : { R"({"idCurrency": 1, "amount": 3})", R"({"idCurrency": 1, "items": []})",
             R"({"idCurrency": 1, "items": "none"})" }) {
        ClsOrder order;
        ASSERT_TRUE(order.FromJson(Parsed(text)));
        EXPECT_TRUE(order.items.IsEmpty()) << text;
        ASSERT_TRUE(order.Insert()) << order.GetError();
    }
    EXPECT_EQ(Count("Orders"), "3");
    EXPECT_EQ(Count("OrderItems"), "0");
}

TEST_F(OrderTest, LinesTakeTheOrderAndItsTimeAndStoreEmptyIdsAsNull)
{
    SignIn(7);
    ClsOrder order;
    // The order's datetime is replaced by the insert's stamp. The first line has none and takes
    // the order's, while the second keeps its own. idSubscribable 0 and idPlan null both count as
    // no id.
    ASSERT_TRUE(order.FromJson(Parsed(R"({"idCurrency": 2, "datetime": "2001-01-01 00:00:00", "items": [
        {"idProduct": 4, "idSubscribable": 0, "idPlan": null, "idCurrency": 2, "amount": 1.5},
        {"idPlan": 9, "idCurrency": 2, "amount": 4, "datetime": "2025-01-02 03:04:05"}]})")));
    ASSERT_TRUE(order.Insert()) << order.GetError();

    // The insert stamps its own time, whatever the JSON held.
    EXPECT_FALSE(order.datetime == ClsDateTime(2001, 1, 1, 0, 0, 0));
    ClsOrderItem const& product = *order.items.GetHead()->data;
    ClsOrderItem const& plan = *order.items.GetTail()->data;
    EXPECT_EQ(product.idOrder, order.id);
    EXPECT_EQ(plan.idOrder, order.id);
    EXPECT_TRUE(product.datetime == order.datetime);
    EXPECT_TRUE(plan.datetime == ClsDateTime(2025, 1, 2, 3, 4, 5));

    std::string const where = " FROM OrderItems WHERE id = " + std::to_string(product.id);
    // quote() writes SQL NULL as NULL, so two null columns concatenate to "NULLNULL"; a stored 0
    // would read "0".
    EXPECT_EQ(Column(("SELECT quote(idSubscribable) || quote(idPlan)" + where).c_str()), "NULLNULL");
    EXPECT_EQ(Column(("SELECT idProduct" + where).c_str()), "4");

    ClsOrderSet set;
    ClsPointer<ClsOrder> loaded;
    ASSERT_TRUE(set.Load(order.id, loaded)) << set.GetError();
    ClsJson json;
    ASSERT_TRUE(loaded->ToJson(json));
    ClsJson const& first = json["items"][0ul];
    EXPECT_EQ(first["idProduct"].GetInteger(), 4);
    EXPECT_EQ(first["idSubscribable"].GetType(), ClsJson::jsonNull);
    EXPECT_EQ(first["idPlan"].GetType(), ClsJson::jsonNull);
    // The second line had no idProduct, so after the round trip through the database it comes back
    // null.
    EXPECT_EQ(json["items"][1ul]["idProduct"].GetType(), ClsJson::jsonNull);
}

TEST_F(OrderTest, JsonAlwaysNamesTheSignedInUser)
{
    SignIn(7);
    ClsOrder read;
    // Reading replaces the order's and the line's idUser of 8 with the signed-in 7, and ToJson
    // below does the same for an order held by 8.
    ASSERT_TRUE(read.FromJson(Parsed(R"({"idUser": 8, "items": [{"idUser": 8, "idProduct": 1}]})")));
    EXPECT_EQ(read.idUser, 7);
    EXPECT_EQ(read.items.GetHead()->data->idUser, 7);

    ClsOrder theirs = Placed(8, { "li_1" });
    ClsJson json;
    ASSERT_TRUE(theirs.ToJson(json));
    EXPECT_EQ(json["idUser"].GetInteger(), 7);
    EXPECT_EQ(json["items"][0ul]["idUser"].GetInteger(), 7);
}

TEST_F(OrderTest, LoadsAreTheSignedInUsersAndLoadAllReachesEveryUser)
{
    ClsOrder mine = Placed(7, { "li_1", "li_2" });
    ASSERT_TRUE(mine.Insert());
    ClsOrder theirs = Placed(8, { "li_3" });
    ASSERT_TRUE(theirs.Insert());

    SignIn(9);
    ClsOrderSet none;
    // User 9 has no orders: the load still succeeds and the set is empty.
    EXPECT_TRUE(none.Load(ClsString()));
    EXPECT_TRUE(none.IsEmpty());

    SignIn(7);
    ClsOrderSet set;
    // An "OR" in the caller's condition stays inside the user's scope.
    ASSERT_TRUE(set.Load(ClsString("1 OR 1")));
    // "1 OR 1" alone would match both orders. Only user 7's comes back, equal field for field to
    // what was inserted.
    ASSERT_EQ(set.GetCount(), 1u);
    ClsPointer<ClsOrder> const* loaded = set.Lookup(mine.id);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(**loaded != mine);

    SignIn(0);
    ClsOrderSet every;
    ASSERT_TRUE(every.LoadAll(ClsString()));
    ASSERT_EQ(every.GetCount(), 2u);
    EXPECT_FALSE(**every.Lookup(theirs.id) != theirs);
    EXPECT_FALSE(**every.Lookup(mine.id) != mine);

    ClsOrderSet one;
    // LoadAll also takes a condition; here it picks user 8's order with its single line.
    ASSERT_TRUE(one.LoadAll("id = " + ClsString(theirs.id)));
    ASSERT_EQ(one.GetCount(), 1u);
    EXPECT_EQ((*one.Lookup(theirs.id))->items.GetCount(), 1u);
}

TEST_F(OrderTest, AFailingLineUndoesTheWholeUpdateOrDelete)
{
    ClsOrder stored = Placed(0, { "li_1", "li_2" });
    ASSERT_TRUE(stored.Insert()) << stored.GetError();

    ClsOrder changed = stored;
    changed.status = ClsOrder::statusPaid;
    changed.items.GetHead()->data->externalID = "changed";
    changed.items.GetTail()->data->externalID = "bad";
    // The trigger refuses only the second line. The unchanged status 0 and first line li_1 show
    // nothing of the update stayed.
    EXPECT_FALSE(changed.Update());
    EXPECT_STREQ(changed.GetError(), "Failed to update order item");
    EXPECT_EQ(Column("SELECT status FROM Orders"), "0");
    EXPECT_EQ(Column("SELECT group_concat(externalID) FROM OrderItems"), "li_1,li_2");

    // The second line refuses to go.
    changed.items.GetTail()->data->externalID = "kept";
    // With "kept" the update trigger no longer fires, so "changed" and "kept" are stored. Then the
    // delete trigger refuses the second line, and the order and both lines remain.
    ASSERT_TRUE(changed.Update()) << changed.GetError();
    EXPECT_FALSE(changed.Delete());
    EXPECT_STREQ(changed.GetError(), "Failed to delete order item");
    EXPECT_EQ(Count("Orders"), "1");
    EXPECT_EQ(Count("OrderItems"), "2");
}

TEST_F(OrderTest, TheServerTakesNewOrdersButNeitherChangesThemNorWritesLinesAlone)
{
    ClsOrder order;
    ClsOrderItem item;
    EXPECT_TRUE(order.canInsert() && order.canUpdate() && order.canDelete());
    EXPECT_TRUE(item.canInsert() && item.canUpdate() && item.canDelete());
    // Off the server orders and lines allow every write. On it a new order may only be inserted,
    // and a line allows no write of its own.
    ClsDataObjectBase::setServer(true);
    EXPECT_TRUE(order.canInsert());
    EXPECT_FALSE(order.canUpdate() || order.canDelete());
    EXPECT_FALSE(item.canInsert() || item.canUpdate() || item.canDelete());
}

} // namespace
