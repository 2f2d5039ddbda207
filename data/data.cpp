#include "data/data.h"

#include "core/base/trace.h"
#include "core/storage/dataObject.h"
#include "core/storage/database.h"
#include "data/address.h"
#include "data/appEvent.h"
#include "data/client.h"
#include "data/country.h"
#include "data/countryRegion.h"
#include "data/coupon.h"
#include "data/currency.h"
#include "data/feedback.h"
#include "data/order.h"
#include "data/orderItem.h"
#include "data/plan.h"
#include "data/play.h"
#include "data/priceBand.h"
#include "data/product.h"
#include "data/report.h"
#include "data/reset.h"
#include "data/service.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "data/song.h"
#include "data/subscribable.h"
#include "data/subscription.h"
#include "data/tablePermission.h"
#include "data/transaction.h"
#include "data/user.h"
#include "data/visit.h"

namespace {

using enum ClsUpgradeRuns;

// Every request with a session cookie finds its session by the token, and every sign-in drops the computer's
// older session and counts the account's; without these indexes each of them read the whole Sessions table,
// which grows with every signed-in computer and web visit (`make bench-server` measured it). Likewise sign-in
// finds the account by its name, and registration makes sure the name and the address are not taken: each read
// every account. The columns hold the cipher's text, the same for the same input, so the indexes serve them.
// A church's services are read with their items, which were found by reading every church's items, and then, from
// version 7, the services themselves by their church, which read every church's services twice a request.
constexpr char const* s_serverIndexes[] = {
    "CREATE INDEX IF NOT EXISTS Sessions_value ON Sessions(value)",
    "CREATE INDEX IF NOT EXISTS Sessions_idClient ON Sessions(idClient)",
    "CREATE INDEX IF NOT EXISTS Sessions_idUser ON Sessions(idUser)",
    "CREATE INDEX IF NOT EXISTS Users_username ON Users(username)",
    "CREATE INDEX IF NOT EXISTS Users_email ON Users(email)",
    "CREATE INDEX IF NOT EXISTS ServiceItems_idService ON ServiceItems(idService)",
};
constexpr char const* s_serverIndexes7[] = {
    "CREATE INDEX IF NOT EXISTS Services_idUser ON Services(idUser)",
    // A service's items are read in running order: the index hands them over sorted.
    "CREATE INDEX IF NOT EXISTS ServiceItems_idService_sequence ON ServiceItems(idService, sequence)",
};

bool UpgradeServerIndexes(long from, long)
{
    std::span<char const* const> const indexes = from == 5 ? std::span<char const* const>(s_serverIndexes)
        : from == 6                                        ? std::span<char const* const>(s_serverIndexes7)
                                                           : std::span<char const* const>();
    for (char const* sql : indexes) {
        if (!ClsDatabase::GetSingleton()->ExecuteSQL(sql))
            return false;
    }
    return true;
}

// The numbers are the places in the complete order; a table joins by its one line at its place.
constexpr ClsUpgradeRow s_rows[] = {
    { &ClsSettings::Upgrade, "settings", always }, // 1
    { &ClsAddress::Upgrade, "addresses", always }, // 2
    { &ClsUser::Upgrade, "users", always }, // 3
    { &ClsSession::Upgrade, "sessions", always }, // 4
    { &ClsClient::Upgrade, "clients", always }, // 5
    { &ClsCurrency::Upgrade, "currencies", always }, // 6
    { &ClsCountry::Upgrade, "countries", always }, // 7
    { &ClsCountryRegion::Upgrade, "country regions", always }, // 8
    { &ClsPriceBand::Upgrade, "price bands", always }, // 9
    { &ClsPriceBandItem::Upgrade, "price bands items", always }, // 10
    { &ClsProduct::Upgrade, "products", always }, // 11
    { &ClsProductItem::Upgrade, "product items", always }, // 12
    { &ClsSubscribable::Upgrade, "subscribables", always }, // 13
    { &ClsPlan::Upgrade, "plans", always }, // 14
    { &ClsOrder::Upgrade, "orders", always }, // 15
    { &ClsOrderItem::Upgrade, "order items", always }, // 16
    { &ClsTransaction::Upgrade, "transactions", always }, // 17
    { &ClsTransactionItem::Upgrade, "transaction items", always }, // 18
    { &ClsSubscription::Upgrade, "subscriptions", always }, // 19
    { &ClsService::Upgrade, "services", always }, // 20
    { &ClsServiceItem::Upgrade, "service items", always }, // 21
    { &ClsReset::Upgrade, "resets", serverOnly }, // 22
    { &ClsReport::Upgrade, "reports", serverOnly }, // 23
    { &ClsReportItem::Upgrade, "report items", serverOnly }, // 24
    { &ClsReportPermission::Upgrade, "report permissions", serverOnly }, // 25
    { &ClsFXRate::Upgrade, "fx rates", serverOnly }, // 26
    { &ClsTablePermission::Upgrade, "table permissions", serverOnly }, // 27
    { &ClsCoupon::Upgrade, "coupons", serverOnly }, // 28
    { &ClsPlay::Upgrade, "plays", always }, // 29
    { &ClsAppEvent::Upgrade, "app events", serverOnly }, // 30
    { &ClsFeedback::Upgrade, "feedbacks", serverOnly }, // 31
    { &ClsFeedbackItem::Upgrade, "feedback items", serverOnly }, // 32
    { &ClsVisit::Upgrade, "visits", serverOnly }, // 33
    { &ClsSlideFolder::Upgrade, "slide folders", always }, // 34
    { &ClsSlide::Upgrade, "slides", always }, // 35
    { &ClsSong::Upgrade, "songs", always }, // 36
    { &UpgradeServerIndexes, "server indexes", serverOnly }, // 37
};

} // namespace

std::span<ClsUpgradeRow const> DatabaseUpgradeRows()
{
    return s_rows;
}

bool UpgradeDatabase(ClsString& error)
{
    return UpgradeDatabase(DatabaseUpgradeRows(), error);
}

namespace {

// One version step with its new version, in one transaction: a process killed half-way through leaves the
// version before it whole, where the next start begins again, rather than tables that exist under a version
// that says they do not (their CREATE would then fail at every start).
bool UpgradeStep(std::span<ClsUpgradeRow const> rows, long version, ClsString& error)
{
    char const* failed = nullptr; // the row that failed
    bool const stepped = ClsDatabase::GetSingleton()->InTransaction([&] {
        for (ClsUpgradeRow const& row : rows) {
            if (row.runs == serverOnly && !ClsDataObjectBase::isServer())
                continue;
            if (!row.upgrade(version, version + 1)) {
                failed = row.name;
                return false;
            }
        }
        return ClsSettings::GetSingleton()->Set("version", version + 1);
    });
    if (stepped)
        return true;
    if (failed)
        error.Format("Failed to upgrade %s from %ld to %ld\n", failed, version, version + 1);
    else
        error.Format("Failed to upgrade from %ld to %ld\n", version, version + 1);
    // The settings the rolled-back step stored are read again from the database.
    ClsSettings::Free();
    return false;
}

} // namespace

bool UpgradeDatabase(std::span<ClsUpgradeRow const> rows, ClsString& error)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    long version = 0;
    ClsSettings::GetSingleton()->Get("version", version);
    // A transaction cannot switch foreign keys, and the steps that rebuild a table need them off.
    if (version < s_nDatabaseVersion && !database->ExecuteSQL("PRAGMA foreign_keys=OFF")) {
        error = "Failed to turn off foreign keys\n";
        return false;
    }
    while (version < s_nDatabaseVersion) {
        if (!UpgradeStep(rows, version, error)) {
            (void)database->ExecuteSQL("PRAGMA foreign_keys=ON");
            return false;
        }
        version++;
        Trace("Upgraded to version = %ld\n", version);
    }
    if (!database->ExecuteSQL("PRAGMA foreign_keys=ON")) {
        error = "Failed to turn on foreign keys\n";
        return false;
    }
    if (!DailyDatabase(error))
        return false;
    error = ClsString();
    return true;
}

bool DailyDatabase(ClsString& error)
{
    if (!ClsDatabase::GetSingleton()->ExecuteSQL("PRAGMA optimize")) {
        error = "Database optimize failed";
        return false;
    }
    return true;
}
