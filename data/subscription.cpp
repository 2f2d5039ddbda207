#include "data/subscription.h"

#include "core/storage/dataObjectTable.h"

namespace {

// status: 0 not live yet, 1 live, 2 live until the end of its period, 3 ended.
constexpr char const* s_create[] = {
    "CREATE TABLE Subscriptions (id INTEGER PRIMARY KEY,idUser INTEGER NOT NULL,idPlan INTEGER NOT NULL,stripeCode "
    "TEXT NOT NULL,paddleCode TEXT NOT NULL,status INTEGER NOT NULL,validUntil REAL NOT NULL,FOREIGN KEY(idUser) "
    "REFERENCES Users(id),FOREIGN KEY(idPlan) REFERENCES Plans(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

} // namespace

bool ClsSubscription::Upgrade(long from, long to)
{
    return RunSchemaSteps(s_schema, from, to);
}
