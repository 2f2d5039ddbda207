#include "data/orderItem.h"

#include "core/storage/dataObjectTable.h"

namespace {

constexpr char const* s_create[] = {
    "CREATE TABLE OrderItems (id INTEGER PRIMARY KEY,idOrder INTEGER NOT NULL,idUser INTEGER NOT NULL,idProduct "
    "INTEGER NULL,idSubscribable INTEGER NULL,idPlan INTEGER NULL,externalID TEXT NOT NULL,idCurrency INTEGER NOT "
    "NULL,amount REAL NOT NULL,fxRate REAL NOT NULL,datetime REAL NOT NULL,FOREIGN KEY(idOrder) REFERENCES "
    "Orders(id),FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idProduct) REFERENCES Products(id),FOREIGN "
    "KEY(idSubscribable) REFERENCES Subscribables(id),FOREIGN KEY(idPlan) REFERENCES Plans(id),FOREIGN "
    "KEY(idCurrency) REFERENCES Currencies(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

} // namespace

bool ClsOrderItem::Upgrade(long from, long to)
{
    return RunSchemaSteps(s_schema, from, to);
}
