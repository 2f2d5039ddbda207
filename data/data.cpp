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

bool UpgradeDatabase(std::span<ClsUpgradeRow const> rows, ClsString& error)
{
    ClsSettings* settings = ClsSettings::GetSingleton();
    long version = 0;
    settings->Get("version", version);
    while (version < s_nDatabaseVersion) {
        for (ClsUpgradeRow const& row : rows) {
            if (row.runs == serverOnly && !ClsDataObjectBase::isServer())
                continue;
            if (!row.upgrade(version, version + 1)) {
                error.Format("Failed to upgrade %s from %ld to %ld\n", row.name, version, version + 1);
                return false;
            }
        }
        if (!settings->Set("version", version + 1)) {
            error.Format("Failed to upgrade from %ld to %ld\n", version, version + 1);
            return false;
        }
        version++;
        Trace("Upgraded to version = %ld\n", version);
    }
    ClsDatabase* database = ClsDatabase::GetSingleton();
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
