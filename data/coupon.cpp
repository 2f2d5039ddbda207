/*
 * Describes the Coupons table and loads the coupons a user may use. The set's load reads the
 * matching rows into a temporary set. It then keeps a coupon only when the user's bought-song
 * count lies within its bounds and, for a once coupon, the user has no subscription with status
 * above 0 to a plan of its subscribable. The song count is queried at most once per load.
 */
#include "data/coupon.h"
#include "data/session.h"

namespace {

using CouponField = ClsRecordField<ClsCoupon>;

constexpr CouponField s_couponFields[] = {
    CouponField::Id(),
    CouponField::RequiredReference("idSubscribable", &ClsCoupon::idSubscribable),
    CouponField::Integer("minimumSongs", &ClsCoupon::minimumSongs),
    CouponField::Integer("maximumSongs", &ClsCoupon::maximumSongs),
    CouponField::Boolean("once", &ClsCoupon::once),
    CouponField::Text("text", &ClsCoupon::text),
    CouponField::Text("stripeCode", &ClsCoupon::stripeCode),
};

constexpr char const* s_couponCreate[] = {
    "CREATE TABLE Coupons (id INTEGER PRIMARY KEY,idSubscribable INTEGER NOT NULL,minimumSongs INTEGER NOT "
    "NULL,maximumSongs INTEGER NOT NULL,once INTEGER NOT NULL,text TEXT NOT NULL,stripeCode TEXT NOT NULL,FOREIGN "
    "KEY(idSubscribable) REFERENCES Subscribables(id))",
};

constexpr ClsSchemaStep s_couponSchema[] = {
    { 0, 1, s_couponCreate },
};

constexpr ClsFilterRule s_couponFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsCoupon> s_couponDescription {
    .table = "Coupons",
    .fields = s_couponFields,
    .schema = s_couponSchema,
    .filters = s_couponFilters,
    .insert = ClsWriteForm::ownTransaction,
    .remove = ClsWriteForm::ownTransaction,
};

// The first column of the query's first row; 0 when there is none or the query fails.
long long CountOf(ClsString const& sql)
{
    ClsRecordset rows;
    long long count = 0;
    if (rows.Prepare(sql) && rows.GetNextRow(true))
        rows.GetColumn(0, count, true);
    return count;
}

} // namespace

ClsRecordDescription<ClsCoupon> const& ClsCoupon::Description()
{
    return s_couponDescription;
}

bool ClsCouponSet::Load(ClsString const& where)
{
    // The current session's user decides which coupons qualify.
    return LoadFor(where, ClsSession::GetCurrentSession()->idUser);
}

bool ClsCouponSet::LoadFor(ClsString const& where, long long idUser)
{
    ClsDataObjectSet<ClsCoupon> found;
    bool loaded = found.Load(where);
    // The error is kept for the caller; the filtering below still runs, and loaded is what the
    // method returns.
    if (!loaded)
        m_strError = found.GetError();
    long long songs = -1; // counted once, when a coupon first asks
    found.ForEach([&](long long id, ClsPointer<ClsCoupon> const& coupon) {
        if (coupon->minimumSongs > 0) {
            if (songs < 0) {
                ClsString sql;
                // The IN subquery counts each bought product's items once, however often it was
                // bought: a user who bought a three-song product twice has 3 songs.
                sql.Format("SELECT COUNT(*) FROM ProductItems WHERE idProduct IN (SELECT idProduct FROM "
                           "TransactionItems WHERE idUser = %lld)",
                    idUser);
                songs = CountOf(sql);
            }
            // With minimum 5 and maximum 20, a user with 3 or 25 songs is left out and one with 5
            // to 20 is kept; with maximum 0, 25 songs is kept.
            if (songs < coupon->minimumSongs || (coupon->maximumSongs != 0 && songs > coupon->maximumSongs))
                return true;
        }
        if (coupon->once) {
            ClsString sql;
            // Any subscription with status above 0 to any plan of the coupon's subscribable leaves
            // it out. This query runs once for each once coupon.
            sql.Format("SELECT COUNT(*) FROM Subscriptions WHERE idUser = %lld AND status > 0 AND idPlan IN (SELECT "
                       "id FROM Plans WHERE idSubscribable = %lld)",
                idUser, coupon->idSubscribable);
            if (CountOf(sql) > 0)
                return true;
        }
        // Only coupons that passed both tests reach this set.
        SetAt(id, coupon);
        return true;
    });
    return loaded;
}
