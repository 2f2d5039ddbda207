#include "data/order.h"

#include "core/storage/ownedItems.h"
#include "data/commerceSteps.h"
#include "data/session.h"

namespace {

using OrderField = ClsRecordField<ClsOrder>;

constexpr OrderField s_orderFields[] = {
    OrderField::Id(),
    // Written and read by hand: the JSON always names the signed-in user.
    OrderField::RequiredReference("idUser", &ClsOrder::idUser).Key(nullptr),
    OrderField::Text("stripeCheckoutSessionID", &ClsOrder::stripeCheckoutSessionID),
    OrderField::Text("paddleCheckoutTransactionID", &ClsOrder::paddleCheckoutTransactionID),
    OrderField::RequiredReference("idCurrency", &ClsOrder::idCurrency),
    OrderField::Real("amount", &ClsOrder::amount),
    OrderField::DateTime("datetime", &ClsOrder::datetime),
    OrderField::Integer("status", &ClsOrder::status),
    OrderField::Text("failureMessage", &ClsOrder::failureMessage),
    // The checkout's addresses and the payment type only pass through.
    OrderField::Text("successURL", &ClsOrder::successURL).NoColumn().Flags(fieldNotCompared),
    OrderField::Text("cancelURL", &ClsOrder::cancelURL).NoColumn().Flags(fieldNotCompared),
    OrderField::Text("paymentType", &ClsOrder::paymentType).NoColumn().Flags(fieldNotCompared),
};

constexpr char const* s_orderCreate[] = {
    "CREATE TABLE Orders (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,stripeCheckoutSessionID STRING NOT "
    "NULL,paddleCheckoutTransactionID STRING NOT NULL,idCurrency INTEGER NOT NULL,amount REAL NOT NULL,datetime "
    "REAL NOT NULL,status INTEGER NOT NULL,failureMessage STRING NOT NULL,FOREIGN KEY(idUser) REFERENCES "
    "Users(id),FOREIGN KEY(idCurrency) REFERENCES Currencies(id))",
};

constexpr ClsSchemaStep s_orderSchema[] = {
    { 0, 1, s_orderCreate },
};

constexpr ClsFilterRule s_orderFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsOrder> s_orderDescription {
    .table = "Orders",
    .fields = s_orderFields,
    .schema = s_orderSchema,
    .filters = s_orderFilters,
    // The item set's load is scoped to the signed-in user.
    .items = OwnedItems<&ClsOrder::items, &ClsOrderItem::idOrder, ClsOrderItemSet>("idOrder").Written("order"),
};

// The item set whose load reaches every user's items, for the handlers that run without a user.
class ClsEveryUsersOrderItems : public ClsOrderItemSet {
public:
    bool Load(ClsString const& where) override { return LoadAll(where); }
    using ClsOrderItemSet::Load;
};

// What the server alone decides of a new order: its status, its checkout and the amounts, which the checkout
// takes from the catalogue. A buyer's figures would otherwise be recorded as paid.
void ClearServerFields(ClsOrder& order)
{
    order.status = ClsOrder::statusPlaced;
    order.failureMessage = ClsString();
    order.stripeCheckoutSessionID = ClsString();
    order.paddleCheckoutTransactionID = ClsString();
    order.amount = 0;
    for (ClsPointer<ClsOrderItem> const& line : order.items) {
        // A plan line's external id is what the subscription events find the order by.
        line->externalID = ClsString();
        line->amount = 0;
    }
}

} // namespace

ClsRecordDescription<ClsOrder> const& ClsOrder::Description()
{
    return s_orderDescription;
}

bool ClsOrder::InsertInternal()
{
    datetime = ClsDateTime::GetSystemDateTime();
    for (ClsPointer<ClsOrderItem> const& item : items) {
        if (item->datetime.IsNull())
            item->datetime = datetime;
    }
    return InsertWithItems();
}

bool ClsOrder::Insert()
{
    if (!isServer())
        return InTransaction([this] { return InsertInternal(); });
    ClearServerFields(*this);
    return InTransaction([this] { return InsertInternal() && CommerceSteps().openCheckout(*this); });
}

bool ClsOrder::FromJson(ClsJson const& json)
{
    if (!ClsDataObject::FromJson(json))
        return false;
    idUser = ClsSession::GetCurrentSession()->idUser;
    return true;
}

bool ClsOrder::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    json.AddObject("idUser", CreateJsonId(ClsSession::GetCurrentSession()->idUser));
    json.AddObject("items", ChildrenToJson(items));
    return true;
}

bool ClsOrder::ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where)
{
    SqlAppendCondition(where, ClsSession::UserScope());
    return Table::Filter(parameters, where);
}

bool ClsOrderSet::Load(ClsString const& where)
{
    ClsString const scoped = SqlScoped(ClsSession::UserScope(), where);
    if (!AddRows(scoped))
        return false;
    ClsString ignored;
    if (!LoadOwnedItems(*this, scoped, ignored)) {
        m_strError = "Failed to load order";
        return false;
    }
    return true;
}

bool ClsOrderSet::LoadAll(ClsString const& where)
{
    if (!AddRows(where))
        return false;
    ClsString itemsWhere;
    if (where.HasContent())
        itemsWhere.Format("idOrder IN (SELECT id FROM Orders WHERE %s)", static_cast<char const*>(where));
    ClsString ignored;
    if (!ClsOwnedItemsOf<&ClsOrder::items, &ClsOrderItem::idOrder, ClsEveryUsersOrderItems>::Load(
            s_orderDescription.items, *this, itemsWhere, ignored)) {
        m_strError = "Failed to load order";
        return false;
    }
    return true;
}
