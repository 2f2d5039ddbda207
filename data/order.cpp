#include "data/order.h"

#include "core/storage/dataObjectTable.h"

namespace {

constexpr char const* s_create[] = {
    "CREATE TABLE Orders (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,stripeCheckoutSessionID STRING NOT "
    "NULL,paddleCheckoutTransactionID STRING NOT NULL,idCurrency INTEGER NOT NULL,amount REAL NOT NULL,datetime "
    "REAL NOT NULL,status INTEGER NOT NULL,failureMessage STRING NOT NULL,FOREIGN KEY(idUser) REFERENCES "
    "Users(id),FOREIGN KEY(idCurrency) REFERENCES Currencies(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

} // namespace

bool ClsOrder::Upgrade(long from, long to)
{
    return RunSchemaSteps(s_schema, from, to);
}
