// What the record contract suite (recordContractTest.cpp) needs to know of each record class: its set, how
// to create its tables, distinct sample records, the exact insert, update and select statements it must run,
// and filter parameters it accepts and refuses. A new record class adds its specialisation here and its type
// to the suite's list. A record whose first id is not the client's first generated one names it as firstId;
// one whose rows the program may not change names its writes; one with fields that JSON does not carry copies
// them across in KeepUnsent.
#pragma once

#include "core/base/httpParameter.h"
#include "data/address.h"
#include "data/appEvent.h"
#include "data/client.h"
#include "data/country.h"
#include "data/countryRegion.h"
#include "data/coupon.h"
#include "data/currency.h"
#include "data/feedback.h"
#include "data/order.h"
#include "data/plan.h"
#include "data/play.h"
#include "data/priceBand.h"
#include "data/product.h"
#include "data/report.h"
#include "data/reset.h"
#include "data/service.h"
#include "data/session.h"
#include "data/subscribable.h"
#include "data/subscription.h"
#include "data/transaction.h"
#include "data/user.h"
#include "data/visit.h"
#include "tests/data/schemaTables.h"

#include <string>
#include <utility>
#include <vector>

// The primary template is only declared, so naming a record type without a specialisation here
// fails to compile. Each specialisation below gives at least its set type, CreateTables, Sample,
// Change, the insert and select texts and the refused filters. Optional members are found by
// requires expressions and used only when present.
template <typename T> struct RecordContract;

// What the program may write of a record's stored rows.
enum class ContractWrites {
    // Inserts, updates and deletes of the record's rows are all expected to succeed.
    all,
    insertOnly, // stored once, never changed or removed
    none, // maintained outside the program
};

// What the program may write of T's rows: all, unless its contract names writes.
template <typename T> constexpr ContractWrites WritesOf()
{
    // The requires expression checks at compile time whether the contract has a writes member. For
    // example, the AppEvent contract names insertOnly, while the currency contract names none and
    // so counts as all.
    if constexpr (requires { RecordContract<T>::writes; })
        return RecordContract<T>::writes;
    else
        return ContractWrites::all;
}

// The seeded currencies and subscribables 1 to 8, which the catalogue's samples refer to.
inline bool CreateCatalogueBase()
{
    // Each step runs only if the one before succeeded. The recursive CTE counts i from 1 to 8 and
    // inserts one Subscribables row per value: id i, name "Tier i", two empty codes and bits 0, in
    // the table's column order.
    return ClsCurrency::Upgrade(0, 1) && ClsSubscribable::Upgrade(0, 1)
        && ClsDatabase::GetSingleton()->ExecuteSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                   "WHERE i < 8) INSERT INTO Subscribables SELECT i, 'Tier ' || i, "
                                                   "'', '', 0 FROM n");
}

// Currencies need no other table. Each sample differs by n in every field, and the name carries an
// apostrophe so quoting is exercised on the way in and out.
template <> struct RecordContract<ClsCurrency> {
    using Set = ClsCurrencySet;
    static bool CreateTables() { return ClsCurrency::Upgrade(0, 1); }
    static ClsCurrency Sample(int n)
    {
        ClsCurrency currency;
        std::string number = std::to_string(n);
        currency.name = ("Sample currency " + number + "'s").c_str();
        // The format holds a printf pattern after the prefix: sample 3 gives "C3%.2lf".
        currency.format = ("C" + number + "%.2lf").c_str();
        currency.code = ("s" + number).c_str();
        return currency;
    }
    // Only the format changes, so a rewritten row differs from the stored one in a single field.
    static void Change(ClsCurrency& currency) { currency.format += " changed"; }
    // The suite compares these texts, spaces removed, with the statements the record table
    // generates, so the column order must match the generated one exactly.
    static constexpr char const* insertSql = "INSERT INTO Currencies(id, name, format, code) VALUES(?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE Currencies SET name = ?, format = ?, code = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, name, format, code FROM Currencies";
    // The parameter must find exactly the wanted sample among those stored; the name is unique per
    // sample.
    static ClsHttpParameter FilterFinding(ClsCurrency const& currency) { return { "name", currency.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "format" is not a filter the set accepts, and "1 OR 1=1" is not an id; the suite expects
        // both loads to fail with "Bad Request" and an empty set.
        return { { "format", "x" }, { "id", "1 OR 1=1" } };
    }
};

// Subscribables need no other table; their samples are distinct from the eight seeded tiers only
// in id when stored by the suite.
template <> struct RecordContract<ClsSubscribable> {
    using Set = ClsSubscribableSet;
    static bool CreateTables() { return ClsSubscribable::Upgrade(0, 1); }
    static ClsSubscribable Sample(int n)
    {
        ClsSubscribable subscribable;
        std::string number = std::to_string(n);
        subscribable.name = ("Tier " + number).c_str();
        subscribable.stripeCode = ("price_" + number).c_str();
        subscribable.paddleCode = ("pri_" + number + "'x").c_str();
        // One bit per sample: sample 1 gives 2 and sample 2 gives 4, so the values differ and bit
        // 0 is always clear before Change sets it.
        subscribable.bits = 1L << n;
        return subscribable;
    }
    // Setting bit 0 always changes a sample's bits, since Sample never sets that bit.
    static void Change(ClsSubscribable& subscribable) { subscribable.bits |= 1; }
    static constexpr char const* insertSql
        = "INSERT INTO Subscribables(id, name, stripeCode, paddleCode, bits) VALUES(?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Subscribables SET name = ?, stripeCode = ?, paddleCode = ?, bits = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, name, stripeCode, paddleCode, bits FROM Subscribables";
    static ClsHttpParameter FilterFinding(ClsSubscribable const& subscribable)
    {
        // The paddle code carries an apostrophe, such as "pri_2'x", so the filter is checked with
        // a quote inside its value.
        return { "paddleCode", subscribable.paddleCode };
    }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "price" is no subscribable filter, and "2 OR 1" is not a number of bits.
        return { { "price", "1" }, { "bits", "2 OR 1" } };
    }
};

template <> struct RecordContract<ClsPlan> {
    using Set = ClsPlanSet;
    // Plans name a subscribable and currency 1, which the catalogue base provides.
    static bool CreateTables() { return CreateCatalogueBase() && ClsPlan::Upgrade(0, 1); }
    static ClsPlan Sample(int n)
    {
        ClsPlan plan;
        std::string number = std::to_string(n);
        // The subscribable is the seeded tier of the same number, so samples 1 to 8 refer to
        // stored rows.
        plan.idSubscribable = n;
        plan.idCurrency = 1;
        plan.interval = ClsDateInterval(0, static_cast<short>(n), 0);
        // The amount grows with n: sample 2 costs 9.98.
        plan.amount = 4.99 * n;
        plan.stripeCode = ("plan_" + number).c_str();
        plan.paddleCode = ("pri_" + number + "'p").c_str();
        return plan;
    }
    // Only the amount changes.
    static void Change(ClsPlan& plan) { plan.amount += 1; }
    // The amount is stored in the column dbAmount.
    static constexpr char const* insertSql = "INSERT INTO Plans(id, idSubscribable, idCurrency, interval, dbAmount, "
                                             "stripeCode, paddleCode) VALUES(?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE Plans SET idSubscribable = ?, idCurrency = ?, interval = ?, "
                                             "dbAmount = ?, stripeCode = ?, paddleCode = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idSubscribable, idCurrency, interval, dbAmount, stripeCode, paddleCode FROM Plans";
    // The interval compares as its stored text.
    static ClsHttpParameter FilterFinding(ClsPlan const& plan) { return { "interval", plan.interval.GetString() }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "amount" is no plan filter, and the currency id carries extra SQL.
        return { { "amount", "1" }, { "idCurrency", "1 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsPriceBandItem> {
    using Set = ClsPriceBandItemSet;
    // Items of band 1.
    static bool CreateTables()
    {
        // Band 1 is inserted directly as the row "Standard", so every sample item can name it
        // without storing a band through its class.
        return CreateCatalogueBase() && ClsPriceBand::Upgrade(0, 1) && ClsPriceBandItem::Upgrade(0, 1)
            && ClsDatabase::GetSingleton()->ExecuteSQL("INSERT INTO PriceBands VALUES (1, 'Standard')");
    }
    static ClsPriceBandItem Sample(int n)
    {
        ClsPriceBandItem item;
        std::string number = std::to_string(n);
        item.idPriceBand = 1;
        // The currency cycles through 1 to 6: sample 1 names 2, sample 5 names 6 and sample 6
        // names 1.
        item.idCurrency = 1 + n % 6;
        // One subscribable per sample, the seeded tier of the same number.
        item.idSubscribable = n;
        item.stripeCode = ("price_" + number).c_str();
        item.paddleCode = ("pri_" + number + "'b").c_str();
        // Sample 2 costs 11.99.
        item.amount = 9.99 + n;
        return item;
    }
    // Only the amount changes, by half a unit.
    static void Change(ClsPriceBandItem& item) { item.amount += 0.5; }
    // As with plans, the amount is stored as dbAmount, here the last column.
    static constexpr char const* insertSql
        = "INSERT INTO PriceBandItems(id, idPriceBand, idCurrency, "
          "idSubscribable, stripeCode, paddleCode, dbAmount) VALUES(?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE PriceBandItems SET idPriceBand = ?, idCurrency = ?, "
          "idSubscribable = ?, stripeCode = ?, paddleCode = ?, dbAmount = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idPriceBand, idCurrency, idSubscribable, stripeCode, paddleCode, dbAmount FROM PriceBandItems";
    static ClsHttpParameter FilterFinding(ClsPriceBandItem const& item)
    {
        // The subscribable differs per sample, so the filter finds one item.
        return { "idSubscribable", ClsString(item.idSubscribable) };
    }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "stripeCode" is not an item filter, and the band id carries extra SQL.
        return { { "stripeCode", "price_1" }, { "idPriceBand", "1 OR 1=1" } };
    }
};

// The band's own row; its items have their own suite (priceBandTest.cpp).
template <> struct RecordContract<ClsPriceBand> {
    using Set = ClsPriceBandSet;
    // Unlike the item contract, no band row is stored here, so the first sample takes the first
    // generated id.
    static bool CreateTables()
    {
        return CreateCatalogueBase() && ClsPriceBand::Upgrade(0, 1) && ClsPriceBandItem::Upgrade(0, 1);
    }
    static ClsPriceBand Sample(int n)
    {
        ClsPriceBand band;
        // Sample 2 is named "Band 2's".
        band.name = ("Band " + std::to_string(n) + "'s").c_str();
        return band;
    }
    // Only the name changes.
    static void Change(ClsPriceBand& band) { band.name += " changed"; }
    // Only the band's own columns are named; its items are written by their own statements.
    static constexpr char const* insertSql = "INSERT INTO PriceBands(id, name) VALUES(?, ?)";
    static constexpr char const* updateSql = "UPDATE PriceBands SET name = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, name FROM PriceBands";
    // The name is unique per sample.
    static ClsHttpParameter FilterFinding(ClsPriceBand const& band) { return { "name", band.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "items" is not a band filter, and the id carries extra SQL.
        return { { "items", "1" }, { "id", "1 OR 1=1" } };
    }
};

// Band 1 and songs 1 to 8 for products and their items to name.
inline bool CreateProductBase()
{
    // The band item contract's setup runs first, so band 1 exists before the product tables. The
    // product tables are made with the slide and song tables, and songs 1 to 8 are stored for
    // items to name.
    return RecordContract<ClsPriceBandItem>::CreateTables()
        && CreateSlideAndSongTables({ &ClsProduct::Upgrade, &ClsProductItem::Upgrade }) && InsertSongs(1, 8);
}

template <> struct RecordContract<ClsProductItem> {
    using Set = ClsProductItemSet;
    // Items of product 1.
    static bool CreateTables()
    {
        // Product 1 is inserted directly, in the Products column order: name "Album", store code
        // "a", stripe code "s", band 1.
        return CreateProductBase()
            && ClsDatabase::GetSingleton()->ExecuteSQL("INSERT INTO Products VALUES (1, 'Album', 'a', 's', 1)");
    }
    static ClsProductItem Sample(int n)
    {
        ClsProductItem item;
        item.idProduct = 1;
        // Samples 1 to 8 name the stored songs of the same number.
        item.idSong = n;
        return item;
    }
    // Song 8 is stored, and the suite uses samples 1 to 4 only, so the change always names an
    // existing song different from the sample's own.
    static void Change(ClsProductItem& item) { item.idSong = 8; }
    // The directory is not a column, so it is never written or selected.
    static constexpr char const* insertSql = "INSERT INTO ProductItems(id, idProduct, idSong) VALUES(?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE ProductItems SET idProduct = ?, idSong = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, idProduct, idSong FROM ProductItems";
    // The song differs per sample, so the filter finds one item.
    static ClsHttpParameter FilterFinding(ClsProductItem const& item) { return { "idSong", ClsString(item.idSong) }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "directory" is not a column to filter on, and the song id carries extra SQL.
        return { { "directory", "x" }, { "idSong", "1 OR 1=1" } };
    }
};

// The product's own row; its items have their own suite (productTest.cpp).
template <> struct RecordContract<ClsProduct> {
    using Set = ClsProductSet;
    // No product row is stored beforehand, so the first sample takes the first generated id.
    static bool CreateTables() { return CreateProductBase(); }
    static ClsProduct Sample(int n)
    {
        ClsProduct product;
        std::string number = std::to_string(n);
        // Sample 2 is named "Album 2's".
        product.name = ("Album " + number + "'s").c_str();
        product.appleCode = ("com.psalm.album" + number).c_str();
        product.stripeCode = ("prod_" + number).c_str();
        // Band 1 is the one the base stores.
        product.idPriceBand = 1;
        return product;
    }
    // Only the stripe code changes, by a trailing "x".
    static void Change(ClsProduct& product) { product.stripeCode += "x"; }
    static constexpr char const* insertSql
        = "INSERT INTO Products(id, name, appleCode, stripeCode, idPriceBand) VALUES(?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Products SET name = ?, appleCode = ?, stripeCode = ?, idPriceBand = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, name, appleCode, stripeCode, idPriceBand FROM Products";
    // The store code is unique per sample.
    static ClsHttpParameter FilterFinding(ClsProduct const& product) { return { "appleCode", product.appleCode }; }
    // Unknown parameters are skipped, so only bad values are refused.
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // Neither value is a whole id: one carries extra SQL, the other is a fraction.
        return { { "idPriceBand", "1 OR 1=1" }, { "id", "1.5" } };
    }
};

template <> struct RecordContract<ClsCoupon> {
    using Set = ClsCouponSet;
    // Coupons name subscribables from the catalogue base.
    static bool CreateTables() { return CreateCatalogueBase() && ClsCoupon::Upgrade(0, 1); }
    static ClsCoupon Sample(int n)
    {
        ClsCoupon coupon;
        std::string number = std::to_string(n);
        coupon.idSubscribable = n;
        // The song range runs from -n to n: sample 2 allows -2 to 2.
        coupon.minimumSongs = -n;
        coupon.maximumSongs = n;
        // Odd samples are single-use and even ones are not; Change flips it.
        coupon.once = n % 2 == 1;
        // The text holds a percent sign and quotes, such as "Save 30% 'now'" for sample 3, so
        // formatting characters are checked to pass through unaltered.
        coupon.text = ("Save " + number + "0% 'now'").c_str();
        coupon.stripeCode = ("coupon_" + number).c_str();
        return coupon;
    }
    static void Change(ClsCoupon& coupon) { coupon.once = !coupon.once; }
    static constexpr char const* insertSql = "INSERT INTO Coupons(id, idSubscribable, minimumSongs, maximumSongs, "
                                             "once, text, stripeCode) VALUES(?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE Coupons SET idSubscribable = ?, minimumSongs = ?, "
                                             "maximumSongs = ?, once = ?, text = ?, stripeCode = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idSubscribable, minimumSongs, maximumSongs, once, text, stripeCode FROM Coupons";
    // The id is set by the suite's insert before this parameter is built.
    static ClsHttpParameter FilterFinding(ClsCoupon const& coupon) { return { "id", ClsString(coupon.id) }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "text" is no coupon filter, and the id carries extra SQL.
        return { { "text", "Save" }, { "id", "1 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsCountry> {
    using Set = ClsCountrySet;
    // The currency table comes first, since a country names a default currency.
    static bool CreateTables() { return ClsCurrency::Upgrade(0, 1) && ClsCountry::Upgrade(0, 1); }
    static ClsCountry Sample(int n)
    {
        ClsCountry country;
        std::string number = std::to_string(n);
        country.name = ("Sample country " + number + "'s").c_str();
        country.code = ("S" + number).c_str();
        // Every other sample without a default currency, stored as NULL.
        country.idDefaultCurrency = n % 2 == 0 ? 2 : 0;
        // The provider differs per sample.
        country.provider = n;
        return country;
    }
    // Change always crosses between NULL and a currency: an even sample's 2 becomes 0, an odd
    // sample's 0 becomes 6.
    static void Change(ClsCountry& country) { country.idDefaultCurrency = country.idDefaultCurrency ? 0 : 6; }
    // A default currency of 0 is bound as NULL, so both forms are stored and loaded back.
    static constexpr char const* insertSql
        = "INSERT INTO Countries(id, name, code, idDefaultCurrency, provider) VALUES(?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Countries SET name = ?, code = ?, idDefaultCurrency = ?, provider = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, name, code, idDefaultCurrency, provider FROM Countries";
    // The name is unique per sample.
    static ClsHttpParameter FilterFinding(ClsCountry const& country) { return { "name", country.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "idCountry" is no country filter, and the provider carries extra SQL.
        return { { "idCountry", "1" }, { "provider", "0 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsCountryRegion> {
    using Set = ClsCountryRegionSet;
    static bool CreateTables()
    {
        // Regions need the country table and its seeded rows, which in turn need currencies.
        return ClsCurrency::Upgrade(0, 1) && ClsCountry::Upgrade(0, 1) && ClsCountryRegion::Upgrade(0, 1);
    }
    static ClsCountryRegion Sample(int n)
    {
        ClsCountryRegion region;
        std::string number = std::to_string(n);
        region.idCountry = n; // seeded countries
        region.name = ("Sample region " + number + "'s").c_str();
        region.code = ("R" + number).c_str();
        // The provider differs per sample.
        region.provider = n;
        return region;
    }
    static void Change(ClsCountryRegion& region) { region.idCountry = 185; }
    static constexpr char const* insertSql
        = "INSERT INTO CountryRegions(id, idCountry, name, code, provider) VALUES(?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE CountryRegions SET idCountry = ?, name = ?, code = ?, provider = ? WHERE id = ?";
    // The columns run in the class's field order, with the country id after the id.
    static constexpr char const* selectSql = "SELECT id, idCountry, name, code, provider FROM CountryRegions";
    // The name is unique per sample.
    static ClsHttpParameter FilterFinding(ClsCountryRegion const& region) { return { "name", region.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "idDefaultCurrency" is a country field, not a region filter; the country id carries
        // extra SQL.
        return { { "idDefaultCurrency", "1" }, { "idCountry", "31 OR 1=1" } };
    }
};
template <> struct RecordContract<ClsUser> {
    using Set = ClsUserSet;
    // The address table comes first, since a user row has an address column.
    static bool CreateTables() { return ClsAddress::Upgrade(0, 1) && ClsUser::Upgrade(0, 1); }
    static ClsUser Sample(int n)
    {
        ClsUser user;
        std::string number = std::to_string(n);
        user.username = ("user-" + number).c_str();
        user.email = ("o'neill" + number + "@example.org").c_str();
        user.password = ("secret " + number).c_str();
        user.salt = ("salt" + number).c_str();
        user.name = ("Name " + number).c_str();
        user.stripeID = ("cus_" + number).c_str();
        user.paddleID = ("ctm_" + number).c_str();
        // The client limit differs per sample; Change raises it by 100.
        user.maxClients = n;
        return user;
    }
    static void Change(ClsUser& user) { user.maxClients += 100; }
    // idAddress is a column even though the samples leave it unset.
    static constexpr char const* insertSql = "INSERT INTO Users(id, username, email, password, salt, name, "
                                             "idAddress, stripeID, paddleID, maxClients) VALUES(?, ?, ?, ?, ?, ?, "
                                             "?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE Users SET username = ?, email = ?, password = ?, salt = ?, "
                                             "name = ?, idAddress = ?, stripeID = ?, paddleID = ?, maxClients = ? "
                                             "WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, username, email, password, salt, name, idAddress, stripeID, paddleID, maxClients FROM Users";
    // The filter finds only the signed-in user's own row, so the wanted user signs in.
    static ClsHttpParameter FilterFinding(ClsUser const& user)
    {
        ClsSession session;
        session.idUser = user.id;
        // The session is set as the parameter is built, so it is already in place when the suite
        // loads with it.
        ClsSession::SetCurrentSession(session);
        return { "username", user.username };
    }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "email" is no user filter, and the id carries extra SQL.
        return { { "email", "x" }, { "id", "1 OR 1=1" } };
    }
};

// The signed-in user who owns the samples of the records that load only their owner's rows; stored in the
// Users table the caller made.
struct ContractOwner {
    // Zero until StoreAndSignIn runs. Every sample that names the owner reads it, so a contract's
    // CreateTables must call StoreAndSignIn before the suite asks for samples.
    static inline long long s_idUser = 0;
    // The owner is the first user sample. A failed insert returns false, leaving s_idUser as it
    // was.
    static bool StoreAndSignIn()
    {
        ClsUser owner = RecordContract<ClsUser>::Sample(1);
        if (!owner.Insert())
            return false;
        s_idUser = owner.id;
        return SignIn();
    }
    // Sets a session carrying only the owner's id and returns whether that succeeded. It can be
    // called again whenever something may have changed who is signed in.
    static bool SignIn()
    {
        ClsSession session;
        session.idUser = s_idUser;
        return ClsSession::SetCurrentSession(session);
    }
};

// The id of the one T that a contract's CreateTables stores for its samples to refer to.
template <typename T> struct ContractStored {
    // Zero until a contract's CreateTables stores the one record: a client for sessions, a
    // feedback for feedback items, a service for service items.
    static inline long long s_id = 0;
};

// Sessions belong to the stored owner, and the client of some of them to a stored client; the set loads only
// the signed-in user's sessions, so the suite's sets sign that user in before each load (an insert or a
// delete of a session changes who is signed in).

class ClsContractSessionSet : public ClsSessionSet {
public:
    using ClsSessionSet::Load;
    // The using declaration above keeps the base's other Load overloads visible beside this
    // override. This one signs the owner in again before every load by where text.
    bool Load(ClsString const& where) override
    {
        ContractOwner::SignIn();
        return ClsSessionSet::Load(where);
    }
};

template <> struct RecordContract<ClsSession> {
    using Set = ClsContractSessionSet;
    static bool CreateTables()
    {
        // Users need the address table, and sessions name a user and a client, so the tables are
        // made in that order.
        if (!ClsAddress::Upgrade(0, 1) || !ClsUser::Upgrade(0, 1) || !StepTables({ &ClsClient::Upgrade })
            || !ClsSession::Upgrade(0, 1))
            return false;
        ClsClient client;
        client.name = "Owner's computer";
        // The owner is stored and signed in, then one client is stored, and its id is kept for the
        // samples.
        if (!ContractOwner::StoreAndSignIn() || !client.Insert())
            return false;
        ContractStored<ClsClient>::s_id = client.id;
        return true;
    }
    static ClsSession Sample(int n)
    {
        ClsSession session;
        session.value = ("TOKEN" + std::to_string(n)).c_str();
        session.idUser = ContractOwner::s_idUser;
        // Odd samples belong to the stored client and even ones to none: sample 1 names the
        // client, sample 2 gives 0.
        session.idClient = n % 2 ? ContractStored<ClsClient>::s_id : 0;
        // Day and second both vary with n, so no two sample timeouts are equal.
        session.timeout = ClsDateTime(2030, 1, static_cast<unsigned short>(n), 12, 30, static_cast<unsigned short>(n));
        return session;
    }
    // Only the timeout moves, by adding 1.5 to its internal value.
    static void Change(ClsSession& session) { session.timeout.SetInternal(session.timeout.GetInternal() + 1.5); }
    static constexpr char const* insertSql = "INSERT INTO Sessions(id, value, idUser, idClient, timeout) VALUES(?, "
                                             "?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Sessions SET value = ?, idUser = ?, idClient = ?, timeout = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, value, idUser, idClient, timeout FROM Sessions";
    static ClsHttpParameter FilterFinding(ClsSession const& session)
    {
        // The owner is signed in again before the filter is built, since the suite may have stored
        // or removed sessions since the last sign-in.
        ContractOwner::SignIn();
        return { "value", session.value };
    }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "user" is no session filter, and the id carries extra SQL.
        return { { "user", "1" }, { "id", "2 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsClient> {
    using Set = ClsClientSet;
    // Client ids are chosen by SQLite from 1, not generated in the client's range.
    static constexpr long long firstId = 1;
    // Clients need no other table.
    static bool CreateTables() { return StepTables({ &ClsClient::Upgrade }); }
    static ClsClient Sample(int n)
    {
        ClsClient client;
        client.name = ("Computer " + std::to_string(n) + "'s").c_str();
        // Build and database versions differ per sample; Change adds 1000 to the build.
        client.buildVersion = 100 + n;
        client.databaseVersion = n;
        client.identity = ("IDENTITY" + std::to_string(n)).c_str();
        return client;
    }
    static void Change(ClsClient& client) { client.buildVersion += 1000; }
    static constexpr char const* insertSql
        = "INSERT INTO Clients(id, name, buildVersion, databaseVersion, identity) VALUES(?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Clients SET name = ?, buildVersion = ?, databaseVersion = ?, identity = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, name, buildVersion, databaseVersion, identity FROM Clients";
    // The name is unique per sample.
    static ClsHttpParameter FilterFinding(ClsClient const& client) { return { "name", client.name }; }
    // Unknown names are passed over, so that the set's own "all" gets through.
    static std::vector<std::pair<char const*, char const*>> RefusedFilters() { return { { "id", "1 OR 1=1" } }; }
};

// The suite's address sets see every address: the set's scope to the signed-in user's address is tested on
// its own.
class ClsContractAddressSet : public ClsAddressSet {
public:
    using ClsAddressSet::Load;
    // The using declaration keeps the other overloads visible. The override skips ClsAddressSet's
    // own Load by calling the generic set's Load directly.
    bool Load(ClsString const& where) override { return ClsDataObjectSet<ClsAddress>::Load(where); }
};

template <> struct RecordContract<ClsAddress> {
    using Set = ClsContractAddressSet;
    // The seeded countries and regions the samples refer to.
    static bool CreateTables()
    {
        // Currencies, countries and regions come first, since an address names a seeded country
        // and region.
        return ClsCurrency::Upgrade(0, 1) && ClsCountry::Upgrade(0, 1) && ClsCountryRegion::Upgrade(0, 1)
            && ClsAddress::Upgrade(0, 1);
    }
    static ClsAddress Sample(int n)
    {
        ClsAddress address;
        std::string number = std::to_string(n);
        // The first line carries an apostrophe, such as "2 O'Connell Street".
        address.line1 = (number + " O'Connell Street").c_str();
        address.line2 = ("Flat " + number).c_str();
        address.locality = ("Town " + number).c_str();
        address.postalCode = ("P" + number).c_str();
        // Odd samples name region 1, even ones none.
        address.idRegion = n % 2 ? 1 : 0;
        // Each sample names the seeded country of its own number.
        address.idCountry = n;
        address.paddleID = ("add_" + number).c_str();
        return address;
    }
    // Change always moves between no region and one: 1 becomes 0, 0 becomes 2.
    static void Change(ClsAddress& address) { address.idRegion = address.idRegion ? 0 : 2; }
    // The postal code, region and country are stored in columns whose names differ from the
    // fields'.
    static constexpr char const* insertSql = "INSERT INTO Addresses(id, line1, line2, locality, postal_code, "
                                             "id_region, id_country, paddleID) VALUES(?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE Addresses SET line1 = ?, line2 = ?, locality = ?, postal_code "
                                             "= ?, id_region = ?, id_country = ?, paddleID = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, line1, line2, locality, postal_code, id_region, id_country, paddleID FROM Addresses";
    // The id is set by the suite's insert before this parameter is built.
    static ClsHttpParameter FilterFinding(ClsAddress const& address) { return { "id", ClsString(address.id) }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        return { { "line1", "x" }, { "id", "1 OR 1=1" } };
    }
};

// The contract's set of slides holds free slides, the kind the slide screens keep and synchronise.
class ClsFreeSlideSet : public ClsSlideSet {
public:
    ClsFreeSlideSet()
        : ClsSlideSet(false)
    {
    }
};

template <> struct RecordContract<ClsSlide> {
    using Set = ClsFreeSlideSet;
    // Slides need only the slide and song tables.
    static bool CreateTables() { return CreateSlideAndSongTables(); }
    static ClsSlide Sample(int n)
    {
        ClsSlide slide;
        std::string number = std::to_string(n);
        slide.idFolder = n % 6 + 1; // one of the default folders
        // The sequence differs per sample, so samples sort apart.
        slide.sequence = n;
        slide.name = ("Notice " + number + "'s").c_str();
        // The text holds line breaks and a blank line, set through SetText.
        slide.SetText(("Verse " + number + "\nline two\n\nChorus").c_str());
        slide.font = "inter-regular.ttf";
        slide.fontSize = 40 + n;
        slide.lines = n;
        // The alignment cycles through 0 to 3.
        slide.align = n % 4;
        slide.background = ("User/picture" + number + ".png").c_str();
        slide.colourFrom = -16776961L + n; // a red channel of 255 packs negative
        // 0x00FF0000 plus n keeps the value positive, beside the negative colourFrom.
        slide.colourTo = 0x00FF0000L + n;
        return slide;
    }
    static void Change(ClsSlide& slide)
    {
        // Two fields change: the content gains an end section through SetText, and the sequence
        // moves by 10.
        slide.SetText(slide.content + "\n\nEnd");
        slide.sequence += 10;
    }
    // idUser is inserted and selected but not in the update, so an update leaves a slide's user as
    // stored.
    static constexpr char const* insertSql
        = "INSERT INTO Slides(id, idUser, idFolder, sequence, name, content, font, fontSize, lines, align, "
          "background, colourFrom, colourTo) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Slides SET idFolder = ?, sequence = ?, name = ?, content = ?, font = ?, fontSize = ?, lines = ?, "
          "align = ?, background = ?, colourFrom = ?, colourTo = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idUser, idFolder, sequence, name, content, font, fontSize, lines, align, background, "
          "colourFrom, colourTo FROM Slides";
    // "text" searches the slide's text by its start.
    static ClsHttpParameter FilterFinding(ClsSlide const& slide) { return { "text", slide.content.Left(7) }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "content" is no slide filter, the sequence carries extra SQL, and "x" is not a folder
        // id.
        return { { "content", "Verse" }, { "sequence", "1 OR 1=1" }, { "idFolder", "x" } };
    }
};

template <> struct RecordContract<ClsSlideFolder> {
    using Set = ClsSlideFolderSet;
    // Folders live with the slide tables.
    static bool CreateTables() { return CreateSlideAndSongTables(); }
    static ClsSlideFolder Sample(int n)
    {
        ClsSlideFolder folder;
        std::string number = std::to_string(n);
        folder.idParent = n; // one of the default folders
        folder.name = ("Folder " + number + "'s").c_str();
        return folder;
    }
    // Only the name changes.
    static void Change(ClsSlideFolder& folder) { folder.name += " changed"; }
    // As with slides, idUser is written on insert and left out of the update.
    static constexpr char const* insertSql = "INSERT INTO SlideFolders(id, idUser, idParent, name) VALUES(?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE SlideFolders SET idParent = ?, name = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, idUser, idParent, name FROM SlideFolders";
    // The name is unique per sample.
    static ClsHttpParameter FilterFinding(ClsSlideFolder const& folder) { return { "name", folder.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "parent" is no folder filter, and the parent id carries extra SQL.
        return { { "parent", "1" }, { "idParent", "1 OR 1=1" } };
    }
};

// Purchase records belong to the signed-in user; with nobody signed in that is user 0, whom no Users row
// stands for, and the catalogue rows the items name are other records' tables: foreign keys stay off here.
inline bool CreatePurchaseTables()
{
    return ClsDatabase::GetSingleton()->ExecuteSQL("PRAGMA foreign_keys = OFF") && ClsTransaction::Upgrade(0, 1)
        && ClsTransactionItem::Upgrade(0, 1);
}

template <> struct RecordContract<ClsTransactionItem> {
    using Set = ClsTransactionItemSet;
    // Transaction items share the purchase tables with transactions.
    static bool CreateTables() { return CreatePurchaseTables(); }
    static ClsTransactionItem Sample(int n)
    {
        ClsTransactionItem item;
        // Each sample names a transaction of its own number, which need not exist while foreign
        // keys are off.
        item.idTransaction = n;
        // Odd samples name a plan and no product, even ones a product and no plan: sample 2 names
        // product 2.
        item.idPlan = n % 2 ? n : 0;
        item.idProduct = n % 2 ? 0 : n;
        item.externalID = ("li_" + std::to_string(n) + "'s").c_str();
        item.idCurrency = 1;
        // Sample 2 amounts to 5.
        item.amount = 2.5 * n;
        item.fxRate = 0.8;
        item.datetime.SetString("2026-03-04 05:06:07");
        return item;
    }
    // Only the amount changes.
    static void Change(ClsTransactionItem& item) { item.amount += 1; }
    // idUser and idSubscribable are columns even though the samples leave them unset.
    static constexpr char const* insertSql
        = "INSERT INTO TransactionItems(id, idTransaction, idUser, idProduct, idSubscribable, idPlan, externalID, "
          "idCurrency, amount, fxRate, datetime) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE TransactionItems SET idTransaction = ?, idUser = ?, idProduct = ?, idSubscribable = ?, idPlan = ?, "
          "externalID = ?, idCurrency = ?, amount = ?, fxRate = ?, datetime = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idTransaction, idUser, idProduct, idSubscribable, idPlan, externalID, idCurrency, amount, "
          "fxRate, datetime FROM TransactionItems";
    static ClsHttpParameter FilterFinding(ClsTransactionItem const& item)
    {
        // The transaction id is unique per sample, so the filter finds one item.
        return { "idTransaction", std::to_string(item.idTransaction).c_str() };
    }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "idUser" is no item filter, and the transaction id carries extra SQL.
        return { { "idUser", "1" }, { "idTransaction", "1 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsTransaction> {
    using Set = ClsTransactionSet;
    // Transactions share the purchase tables with their items.
    static bool CreateTables() { return CreatePurchaseTables(); }
    static ClsTransaction Sample(int n)
    {
        ClsTransaction transaction;
        // The source alternates: 1 for odd samples, 3 for even ones.
        transaction.externalSource = n % 2 ? 1 : 3;
        transaction.externalID = ("pi_" + std::to_string(n) + "'x").c_str();
        // Only even samples name an order, that of their own number.
        transaction.idOrder = n % 2 ? 0 : n;
        transaction.idGrossCurrency = 1;
        // Gross and net amounts grow with n: sample 2 gives 20 and 16.
        transaction.grossAmount = 10.0 * n;
        transaction.netAmount = 8.0 * n;
        transaction.datetime.SetString("2026-03-04 05:06:07");
        return transaction;
    }
    // Only the net amount changes.
    static void Change(ClsTransaction& transaction) { transaction.netAmount += 1; }
    // Absent keys read as 0, unlike the new record's source (Stripe) and net currency (UK Pounds).
    static ClsTransaction Emptied()
    {
        ClsTransaction transaction;
        // Both fields are set to 0, the value an absent key leaves.
        transaction.externalSource = 0;
        transaction.idNetCurrency = 0;
        return transaction;
    }
    // Every insert stamps the current time.
    static void AsInserted(ClsTransaction& expected, ClsTransaction const& row) { expected.datetime = row.datetime; }
    // The insert writes both currency ids and the time, which the transaction's AsInserted takes
    // from the stored row.
    static constexpr char const* insertSql
        = "INSERT INTO Transactions(id, idUser, externalSource, externalID, idOrder, idGrossCurrency, grossAmount, "
          "idNetCurrency, netAmount, datetime) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Transactions SET idUser = ?, externalSource = ?, externalID = ?, idOrder = ?, idGrossCurrency = ?, "
          "grossAmount = ?, idNetCurrency = ?, netAmount = ?, datetime = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idUser, externalSource, externalID, idOrder, idGrossCurrency, grossAmount, idNetCurrency, "
          "netAmount, datetime FROM Transactions";
    static ClsHttpParameter FilterFinding(ClsTransaction const& transaction)
    {
        // The id is set by the suite's insert before this parameter is built.
        return { "id", std::to_string(transaction.id).c_str() };
    }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "idUser" is no transaction filter, and the id carries extra SQL.
        return { { "idUser", "1" }, { "id", "1 OR 1=1" } };
    }
};

// Orders, like payments, belong to the signed-in user and name catalogue rows of other tables.
inline bool CreateOrderTables()
{
    // As for purchases, foreign keys go off before the order tables are made.
    return ClsDatabase::GetSingleton()->ExecuteSQL("PRAGMA foreign_keys = OFF") && ClsOrder::Upgrade(0, 1)
        && ClsOrderItem::Upgrade(0, 1);
}

template <> struct RecordContract<ClsOrderItem> {
    using Set = ClsOrderItemSet;
    static bool CreateTables() { return CreateOrderTables(); }
    static ClsOrderItem Sample(int n)
    {
        ClsOrderItem item;
        // Each sample names an order of its own number.
        item.idOrder = n;
        // Odd samples name a plan, even ones a product, as with transaction items.
        item.idPlan = n % 2 ? n : 0;
        item.idProduct = n % 2 ? 0 : n;
        item.idSubscribable = n;
        item.externalID = ("sub_" + std::to_string(n) + "'s").c_str();
        item.idCurrency = 2;
        // Sample 2 amounts to 9.98.
        item.amount = 4.99 * n;
        item.fxRate = 1.25;
        item.datetime.SetString("2026-05-06 07:08:09");
        return item;
    }
    // Only the external id changes, by a trailing "x".
    static void Change(ClsOrderItem& item) { item.externalID += "x"; }
    // idUser is a column even though the samples leave it unset.
    static constexpr char const* insertSql
        = "INSERT INTO OrderItems(id, idOrder, idUser, idProduct, idSubscribable, idPlan, externalID, idCurrency, "
          "amount, fxRate, datetime) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE OrderItems SET idOrder = ?, idUser = ?, idProduct = ?, idSubscribable = ?, idPlan = ?, "
          "externalID = ?, idCurrency = ?, amount = ?, fxRate = ?, datetime = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idOrder, idUser, idProduct, idSubscribable, idPlan, externalID, idCurrency, amount, fxRate, "
          "datetime FROM OrderItems";
    static ClsHttpParameter FilterFinding(ClsOrderItem const& item)
    {
        // The order id is unique per sample.
        return { "idOrder", std::to_string(item.idOrder).c_str() };
    }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // The third value appends a second statement to the id; it must be refused like the
        // others.
        return { { "idProduct", "1" }, { "idOrder", "1 OR 1=1" }, { "id", "2; DROP TABLE Orders" } };
    }
};

template <> struct RecordContract<ClsOrder> {
    using Set = ClsOrderSet;
    static bool CreateTables() { return CreateOrderTables(); }
    static ClsOrder Sample(int n)
    {
        ClsOrder order;
        std::string number = std::to_string(n);
        order.stripeCheckoutSessionID = ("cs_" + number + "'s").c_str();
        // Only even samples carry a paddle transaction id; odd ones leave it empty.
        order.paddleCheckoutTransactionID = n % 2 ? "" : ("txn_" + number).c_str();
        // The currency cycles through 1 to 3: sample 1 names 2, sample 3 names 1.
        order.idCurrency = 1 + n % 3;
        order.amount = 9.99 * n;
        order.datetime.SetString("2026-05-06 07:08:09");
        // The status cycles with n modulo 5.
        order.status = n % 5;
        // Only even samples carry a failure message.
        order.failureMessage = n % 2 ? "" : "Your card was declined.";
        order.successURL = ("https://example.org/paid/" + number).c_str();
        order.cancelURL = "https://example.org/cancelled";
        order.paymentType = "card";
        return order;
    }
    // Change sets the paid status, which differs from a sample's own status whenever that is
    // another value.
    static void Change(ClsOrder& order) { order.status = ClsOrder::statusPaid; }
    // Every insert stamps the current time.
    static void AsInserted(ClsOrder& expected, ClsOrder const& row) { expected.datetime = row.datetime; }
    // Unlike plans, the order's amount is stored under its own name.
    static constexpr char const* insertSql
        = "INSERT INTO Orders(id, idUser, stripeCheckoutSessionID, paddleCheckoutTransactionID, idCurrency, amount, "
          "datetime, status, failureMessage) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Orders SET idUser = ?, stripeCheckoutSessionID = ?, paddleCheckoutTransactionID = ?, idCurrency = "
          "?, amount = ?, datetime = ?, status = ?, failureMessage = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idUser, stripeCheckoutSessionID, paddleCheckoutTransactionID, idCurrency, amount, datetime, "
          "status, failureMessage FROM Orders";
    // The id is set by the suite's insert before this parameter is built.
    static ClsHttpParameter FilterFinding(ClsOrder const& order) { return { "id", std::to_string(order.id).c_str() }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "idUser" and "status" are no order filters, and the id carries extra SQL.
        return { { "idUser", "1" }, { "status", "2" }, { "id", "1 OR 1=1" } };
    }
};

// Every song points to a lyric slide, so six slides are stored with the tables.
template <> struct RecordContract<ClsSong> {
    using Set = ClsSongSet;
    static bool CreateTables()
    {
        if (!CreateSlideAndSongTables())
            return false;
        // Slides 1 to 6 are written as plain rows with no user or folder, since song samples name
        // slides 1 to 6 and Change names 6.
        for (int n = 1; n <= 6; n++) {
            ClsString sql;
            // Both %d take n: the id and the number in "Lyrics n".
            sql.Format("INSERT INTO Slides (id, idUser, idFolder, sequence, name, content, font, fontSize, lines, "
                       "align, background, colourFrom, colourTo) VALUES (%d, NULL, NULL, 0, '', 'Lyrics %d', '', 0, "
                       "0, 0, '', 0, 0)",
                n, n);
            if (!ClsDatabase::GetSingleton()->ExecuteSQL(sql))
                return false;
        }
        return true;
    }
    static ClsSong Sample(int n)
    {
        ClsSong song;
        std::string number = std::to_string(n);
        song.filename = ("song-" + number + ".mp3").c_str();
        song.title = ("Song " + number + "'s").c_str();
        song.subtitle = ("Live " + number).c_str();
        song.artists = ("Artist " + number).c_str();
        // The CCLI number is 1000 plus n, unique per sample.
        song.ccli = 1000 + n;
        // Sample 2 lasts 2.5.
        song.duration = n + 0.5;
        // The key alternates between a flat major and a sharp minor, so both accidentals are
        // stored.
        song.key = n % 2 ? "Bb" : "F#m";
        // The pitch change is negative, so signed values are checked.
        song.pitchChange = -n;
        song.capoPosition = n;
        song.bpm = 60 + n;
        song.tempoChange = 5 * n;
        // Each sample names the stored slide of its own number; samples beyond 6 would name none.
        song.idSlide = n;
        return song;
    }
    static void Change(ClsSong& song)
    {
        // Two fields change: the title and the slide.
        song.title += " changed";
        song.idSlide = 6;
    }
    // idUser is inserted and selected but not in the update, so an update leaves a song's user as
    // stored.
    static constexpr char const* insertSql
        = "INSERT INTO Songs (id, idUser, filename, title, subtitle, artists, ccli, duration, key, pitchChange, "
          "capoPosition, bpm, tempoChange, idSlide) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Songs SET filename = ?, title = ?, subtitle = ?, artists = ?, ccli = ?, duration = ?, key = ?, "
          "pitchChange = ?, capoPosition = ?, bpm = ?, tempoChange = ?, idSlide = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idUser, filename, title, subtitle, artists, ccli, duration, key, pitchChange, capoPosition, "
          "bpm, tempoChange, idSlide FROM Songs";
    // Quoted, the title is matched exactly, its apostrophe included.
    static ClsHttpParameter FilterFinding(ClsSong const& song) { return { "title", "\"" + song.title + "\"" }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "bpm" is no song filter, and the CCLI number carries extra SQL.
        return { { "bpm", "x" }, { "ccli", "1 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsAppEvent> {
    using Set = ClsAppEventSet;
    // Events are stored once: updates and deletes are refused, and a sync that would change or
    // delete one changes nothing.
    static constexpr ContractWrites writes = ContractWrites::insertOnly;
    static bool CreateTables()
    {
        // Events name users and clients, so those tables come first.
        return ClsAddress::Upgrade(0, 1) && ClsUser::Upgrade(0, 1) && StepTables({ &ClsClient::Upgrade })
            && ClsAppEvent::Upgrade(3, 4);
    }
    static ClsAppEvent Sample(int n)
    {
        ClsAppEvent event;
        std::string number = std::to_string(n);
        event.datetime = ClsDateTime(2024, 4, static_cast<unsigned short>(n), 8, 0, static_cast<unsigned short>(n));
        // Only odd samples carry a received time; even ones keep a default-constructed one.
        event.received = n % 2 ? ClsDateTime(2024, 4, static_cast<unsigned short>(n), 8, 0, 59) : ClsDateTime();
        event.event = ("event_" + number).c_str();
        event.anonymousId = ("ANONYMOUS" + number).c_str();
        event.appSessionId = ("RUN" + number).c_str();
        // Only odd samples carry an address.
        event.ip = n % 2 ? "192.0.2.1" : "";
        event.platform = "Linux";
        event.appVersion = ("1." + number).c_str();
        // The payload is JSON text with an apostrophe: sample 2 gives {"n":2,"quote":"it's"}.
        event.payload = ("{\"n\":" + number + ",\"quote\":\"it's\"}").c_str();
        return event;
    }
    // Only the payload changes.
    static void Change(ClsAppEvent& event) { event.payload = "{}"; }
    // No update text: the rows are never rewritten.
    static constexpr char const* insertSql
        = "INSERT INTO AppEvents(id, datetime, received, event, idUser, idClient, anonymousId, appSessionId, ip, "
          "platform, appVersion, payload) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* selectSql = "SELECT id, datetime, received, event, idUser, idClient, anonymousId, "
                                             "appSessionId, ip, platform, appVersion, payload FROM AppEvents";
    // The anonymous id is unique per sample.
    static ClsHttpParameter FilterFinding(ClsAppEvent const& event) { return { "anonymousId", event.anonymousId }; }
    // Unknown names are passed over and every text is a literal: nothing is refused.
    static std::vector<std::pair<char const*, char const*>> RefusedFilters() { return {}; }
};

template <> struct RecordContract<ClsVisit> {
    using Set = ClsDataObjectSet<ClsVisit>;
    // Visits too are stored once and never rewritten or removed.
    static constexpr ContractWrites writes = ContractWrites::insertOnly;
    static bool CreateTables()
    {
        // Visits may name a user, so the address and user tables come first.
        return ClsAddress::Upgrade(0, 1) && ClsUser::Upgrade(0, 1) && ClsVisit::Upgrade(0, 1);
    }
    // Each from an address of its own, so none has a previous visit to take over.
    static ClsVisit Sample(int n)
    {
        ClsVisit visit;
        std::string number = std::to_string(n);
        visit.datetime = ClsDateTime(2024, 6, static_cast<unsigned short>(n), 12, 0, 0);
        // Each sample comes from its own address in the last octet.
        visit.ip = ("192.0.2." + number).c_str();
        visit.country = "NZ";
        visit.page = ("page" + number).c_str();
        visit.browser = "Firefox";
        visit.platform = "Linux";
        // Only odd samples carry a previous visit time.
        if (n % 2)
            visit.lastdatetime = ClsDateTime(2024, 5, static_cast<unsigned short>(n), 12, 0, 0);
        return visit;
    }
    static void Change(ClsVisit& visit) { visit.page += "/changed"; }
    // idUser is a column even though the samples leave it unset.
    static constexpr char const* insertSql = "INSERT INTO Visits(id, datetime, ip, country, page, browser, platform, "
                                             "idUser, lastdatetime) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* selectSql
        = "SELECT id, datetime, ip, country, page, browser, platform, idUser, lastdatetime FROM Visits";
    // Unknown names are not refused here, and the contract has no finding filter, so the suite
    // checks nothing of the visits' filters.
    static std::vector<std::pair<char const*, char const*>> RefusedFilters() { return {}; }
};

// Resets are written only by the server's two stages (resetTest.cpp); here they are stored as rows, all for
// the signed-in owner's address, since the set lists only those.
template <> struct RecordContract<ClsReset> {
    using Set = ClsResetSet;
    // Every write through the class is refused; the suite stores the samples with the generic row
    // insert instead.
    static constexpr ContractWrites writes = ContractWrites::none;
    static bool CreateTables()
    {
        // The owner is stored and signed in before the Resets table is made, and the samples take
        // its email.
        return ClsAddress::Upgrade(0, 1) && ClsUser::Upgrade(0, 1) && ContractOwner::StoreAndSignIn()
            && ClsReset::Upgrade(0, 1);
    }
    // No password: it is never stored, so a stored sample could not load back equal.
    static ClsReset Sample(int n)
    {
        ClsReset reset;
        // The token differs per sample.
        reset.value = ("RESETTOKENSAMPLE000" + std::to_string(n)).c_str();
        // Every sample names the owner's email, the first user sample's.
        reset.email = RecordContract<ClsUser>::Sample(1).email;
        // Even samples are done, odd ones not; Change flips it.
        reset.done = n % 2 == 0;
        reset.timeout = ClsDateTime(2024, 7, static_cast<unsigned short>(n), 9, 30, static_cast<unsigned short>(n));
        return reset;
    }
    static void Change(ClsReset& reset) { reset.done = !reset.done; }
    // The token and the new password are read from JSON but never written to it.
    static void KeepUnsent(ClsReset& reset, ClsReset const& source)
    {
        // The token and the password come from the sent record, so the comparison covers only what
        // JSON carries.
        reset.value = source.value;
        reset.password = source.password;
    }
    // No update text: the rows are never rewritten by the program.
    static constexpr char const* insertSql
        = "INSERT INTO Resets(id, value, email, done, timeout) VALUES(?, ?, ?, ?, ?)";
    static constexpr char const* selectSql = "SELECT id, value, email, done, timeout FROM Resets";
    // The token is unique per sample.
    static ClsHttpParameter FilterFinding(ClsReset const& reset) { return { "value", reset.value }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "email" is no reset filter, and the id carries extra SQL.
        return { { "email", "x" }, { "id", "1 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsReportItem> {
    using Set = ClsDataObjectSet<ClsReportItem>;
    // Report items too are never written by the program.
    static constexpr ContractWrites writes = ContractWrites::none;
    static bool CreateTables()
    {
        // Report 10 is inserted directly, so every sample item can name it.
        return ClsReport::Upgrade(0, 1) && ClsReportItem::Upgrade(0, 1)
            && ClsDatabase::GetSingleton()->ExecuteSQL(
                "INSERT INTO Reports (id, name, sql) VALUES (10, 'Sample', 'SELECT 1')");
    }
    static ClsReportItem Sample(int n)
    {
        ClsReportItem item;
        item.idReport = 10;
        item.name = ("Line " + std::to_string(n)).c_str();
        // The value carries an apostrophe and a line break.
        item.value = ("the line's value\n" + std::to_string(n)).c_str();
        return item;
    }
    // Only the value changes.
    static void Change(ClsReportItem& item) { item.value += " changed"; }
    static constexpr char const* insertSql = "INSERT INTO ReportItems(id, idReport, name, value) VALUES(?, ?, ?, ?)";
    static constexpr char const* selectSql = "SELECT id, idReport, name, value FROM ReportItems";
    // The id is set by the suite's row insert before this parameter is built.
    static ClsHttpParameter FilterFinding(ClsReportItem const& item) { return { "id", ClsString(item.id) }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "name" is no item filter, and the report id carries extra SQL.
        return { { "name", "Line 1" }, { "idReport", "10 OR 1=1" } };
    }
};

// The administrator sees every report.
class ClsContractReportSet : public ClsReportSet {
public:
    using ClsReportSet::Load;
    // Signs in user 1 before every load by where text; the using declaration keeps the other
    // overloads visible.
    bool Load(ClsString const& where) override
    {
        ClsSession administrator;
        administrator.idUser = 1;
        ClsSession::SetCurrentSession(administrator);
        return ClsReportSet::Load(where);
    }
};

template <> struct RecordContract<ClsReport> {
    using Set = ClsContractReportSet;
    // Reports are never written by the program.
    static constexpr ContractWrites writes = ContractWrites::none;
    // The item table is made as well, since a report set may read items.
    static bool CreateTables() { return ClsReport::Upgrade(0, 1) && ClsReportItem::Upgrade(0, 1); }
    static ClsReport Sample(int n)
    {
        ClsReport report;
        report.name = ("Report " + std::to_string(n) + "'s").c_str();
        // Each sample's SQL holds one parameter: sample 2 gives "SELECT ? + 2".
        report.sql = ("SELECT ? + " + std::to_string(n)).c_str();
        return report;
    }
    // Only the name changes.
    static void Change(ClsReport& report) { report.name += " changed"; }
    // The SQL text never travels.
    static void KeepUnsent(ClsReport& report, ClsReport const& source) { report.sql = source.sql; }
    static constexpr char const* insertSql = "INSERT INTO Reports(id, name, sql) VALUES(?, ?, ?)";
    static constexpr char const* selectSql = "SELECT id, name, sql FROM Reports";
    // The name is unique per sample.
    static ClsHttpParameter FilterFinding(ClsReport const& report) { return { "name", report.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "sql" is no report filter, and the id carries extra SQL.
        return { { "sql", "SELECT" }, { "id", "1 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsFeedback> {
    using Set = ClsFeedbackSet;
    // Feedback is stored once, never rewritten or removed.
    static constexpr ContractWrites writes = ContractWrites::insertOnly;
    static bool CreateTables()
    {
        // The owner is stored and signed in before the feedback tables are made, so the samples
        // can name it.
        return ClsAddress::Upgrade(0, 1) && ClsUser::Upgrade(0, 1) && ContractOwner::StoreAndSignIn()
            && ClsFeedback::Upgrade(0, 1) && ClsFeedbackItem::Upgrade(0, 1);
    }
    // The records the suite stores carry fields; the one only the other side holds has none.
    static ClsFeedback Sample(int n)
    {
        ClsFeedback feedback;
        // Every sample belongs to the owner.
        feedback.idUser = ContractOwner::s_idUser;
        feedback.name = ("Form " + std::to_string(n) + "'s").c_str();
        // Samples 1 to 3 get two items, the first named "Feedback" and the second "email"; sample
        // 4 gets none.
        for (int i = 0; n < 4 && i < 2; i++) {
            ClsPointer<ClsFeedbackItem> item(new ClsFeedbackItem);
            item->name = i ? "email" : "Feedback";
            // The value holds a line break and the sample's number.
            item->value = ("line one\nline " + std::to_string(n)).c_str();
            feedback.items.AddTail(item);
        }
        return feedback;
    }
    // Only the name changes.
    static void Change(ClsFeedback& feedback) { feedback.name += " changed"; }
    // The insert stamps the time, so the expected record takes it from the stored row.
    static void AsInserted(ClsFeedback& expected, ClsFeedback const& row) { expected.datetime = row.datetime; }
    // Only the feedback's own columns are named; its items are written by their own statements.
    static constexpr char const* insertSql = "INSERT INTO Feedbacks(id, idUser, name, datetime) VALUES(?, ?, ?, ?)";
    static constexpr char const* selectSql = "SELECT id, idUser, name, datetime FROM Feedbacks";
    // The id is set by the suite's insert before this parameter is built.
    static ClsHttpParameter FilterFinding(ClsFeedback const& feedback) { return { "id", ClsString(feedback.id) }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "name" is no feedback filter, and the id carries extra SQL.
        return { { "name", "Form 1" }, { "id", "1 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsFeedbackItem> {
    using Set = ClsFeedbackItemSet;
    static constexpr ContractWrites writes = ContractWrites::insertOnly;
    static bool CreateTables()
    {
        if (!ClsAddress::Upgrade(0, 1) || !ClsUser::Upgrade(0, 1) || !ClsFeedback::Upgrade(0, 1)
            || !ClsFeedbackItem::Upgrade(0, 1))
            return false;
        // One parent feedback is inserted through its class, and its id is kept for the samples to
        // name.
        ClsFeedback parent;
        parent.name = "App Feedback";
        if (!parent.Insert())
            return false;
        ContractStored<ClsFeedback>::s_id = parent.id;
        return true;
    }
    static ClsFeedbackItem Sample(int n)
    {
        ClsFeedbackItem item;
        item.idFeedback = ContractStored<ClsFeedback>::s_id;
        item.name = ("field" + std::to_string(n)).c_str();
        // The value holds an apostrophe and a line break.
        item.value = ("it's\nline " + std::to_string(n)).c_str();
        return item;
    }
    // Only the value changes.
    static void Change(ClsFeedbackItem& item) { item.value += " changed"; }
    static constexpr char const* insertSql
        = "INSERT INTO FeedbackItems(id, idFeedback, name, value) VALUES(?, ?, ?, ?)";
    static constexpr char const* selectSql = "SELECT id, idFeedback, name, value FROM FeedbackItems";
    // The id is set by the suite's insert before this parameter is built.
    static ClsHttpParameter FilterFinding(ClsFeedbackItem const& item) { return { "id", ClsString(item.id) }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "name" is no item filter, and "x" is not a feedback id.
        return { { "name", "field1" }, { "idFeedback", "x" } };
    }
};

template <> struct RecordContract<ClsPlay> {
    using Set = ClsPlaySet;
    static bool CreateTables()
    {
        // Plays need the song tables, the signed-in owner and songs 40 and 41.
        return CreateSlideAndSongTables({ &ClsPlay::Upgrade }) && ContractOwner::StoreAndSignIn()
            && InsertSongs(40, 41);
    }
    static ClsPlay Sample(int n)
    {
        ClsPlay play;
        play.idUser = ContractOwner::s_idUser;
        // Odd samples play song 41, even ones song 40.
        play.idSong = 40 + n % 2;
        play.datetime = ClsDateTime(2024, 2, static_cast<unsigned short>(n), 19, 30, 0);
        play.length = 10.25 * n;
        // Only odd samples were on an external screen; only samples above 2 were subscribed.
        play.externalScreen = n % 2 == 1;
        play.subscribed = n > 2;
        return play;
    }
    // Only the length changes, by 1.5.
    static void Change(ClsPlay& play) { play.length += 1.5; }
    // The uploaded column is written and selected even though the samples leave it unset.
    static constexpr char const* insertSql = "INSERT INTO Plays(id, idUser, idSong, datetime, length, externalScreen, "
                                             "subscribed, uploaded) VALUES(?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE Plays SET idUser = ?, idSong = ?, datetime = ?, length = ?, "
                                             "externalScreen = ?, subscribed = ?, uploaded = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idUser, idSong, datetime, length, externalScreen, subscribed, uploaded FROM Plays";
    // The id is set by the suite's insert before this parameter is built.
    static ClsHttpParameter FilterFinding(ClsPlay const& play) { return { "id", ClsString(play.id) }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // Three parameters the play set must refuse with Bad Request.
        return { { "title", "x" }, { "longer", "x" }, { "subscribed", "yes" } };
    }
};

// Subscriptions belong to the stored owner and name plans 1 and 2; the set loads only the owner's.
template <> struct RecordContract<ClsSubscription> {
    using Set = ClsSubscriptionSet;
    static bool CreateTables()
    {
        // Plans 1 and 2 are inserted in the Plans column order: id, subscribable, currency,
        // interval text, amount and two codes. The owner is stored only after the address and user
        // tables exist.
        return CreateCatalogueBase() && ClsPlan::Upgrade(0, 1)
            && ClsDatabase::GetSingleton()->ExecuteSQL("INSERT INTO Plans VALUES (1, 1, 1, '0000-01-00', 4.99, "
                                                       "'plan_1', 'pri_1'), (2, 2, 1, '0001-00-00', 49.99, "
                                                       "'plan_2', 'pri_2')")
            && ClsAddress::Upgrade(0, 1) && ClsUser::Upgrade(0, 1) && ContractOwner::StoreAndSignIn()
            && ClsSubscription::Upgrade(0, 1);
    }
    static ClsSubscription Sample(int n)
    {
        ClsSubscription subscription;
        std::string number = std::to_string(n);
        subscription.idUser = ContractOwner::s_idUser;
        // Odd samples name plan 2, even ones plan 1.
        subscription.idPlan = 1 + n % 2;
        subscription.stripeCode = ("sub_" + number + "'s").c_str();
        subscription.paddleCode = ("sub_" + number).c_str();
        // The status cycles through 0 to 3.
        subscription.status = n % 4;
        // The day of validity differs per sample.
        subscription.validUntil = ClsDate(2030, 1, static_cast<unsigned short>(n));
        return subscription;
    }
    // Change moves the status one step around the cycle, always to a different value: 3 becomes 0.
    static void Change(ClsSubscription& subscription) { subscription.status = (subscription.status + 1) % 4; }
    static constexpr char const* insertSql = "INSERT INTO Subscriptions(id, idUser, idPlan, stripeCode, paddleCode, "
                                             "status, validUntil) VALUES(?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE Subscriptions SET idUser = ?, idPlan = ?, stripeCode = ?, "
                                             "paddleCode = ?, status = ?, validUntil = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idUser, idPlan, stripeCode, paddleCode, status, validUntil FROM Subscriptions";
    static ClsHttpParameter FilterFinding(ClsSubscription const& subscription)
    {
        // The stripe code is unique per sample.
        return { "stripeCode", subscription.stripeCode };
    }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "validUntil" is no subscription filter, and the status carries extra SQL.
        return { { "validUntil", "2030-01-01" }, { "status", "1 OR 1=1" } };
    }
};

// Services hold songs, slides and folders through their items: songs 40 and 41 here.
inline bool CreateServiceTables()
{
    // Services need the slide and song tables, the signed-in owner and songs 40 and 41.
    return CreateSlideAndSongTables({ &ClsService::Upgrade, &ClsServiceItem::Upgrade })
        && ContractOwner::StoreAndSignIn() && InsertSongs(40, 41);
}

template <> struct RecordContract<ClsService> {
    using Set = ClsServiceSet;
    static bool CreateTables() { return CreateServiceTables(); }
    // The records the suite stores carry a song and a folder; the one only the other side holds has none.
    static ClsService Sample(int n)
    {
        ClsService service;
        service.idUser = ContractOwner::s_idUser;
        service.name = ("Service " + std::to_string(n) + "'s").c_str();
        // Samples 1 to 3 get a song item and a folder item; sample 4 gets none.
        if (n < 4) {
            ClsPointer<ClsServiceItem> song(new ClsServiceItem);
            // Odd samples hold song 41, even ones song 40.
            song->idSong = 40 + n % 2;
            service.items.AddTail(song);
            ClsPointer<ClsServiceItem> folder(new ClsServiceItem);
            // The folder cycles through the ids 1 to 6.
            folder->idSlideFolder = n % 6 + 1; // one of the default folders
            service.items.AddTail(folder);
        }
        return service;
    }
    static void Change(ClsService& service) { service.name += " changed"; }
    static constexpr char const* insertSql = "INSERT INTO Services(id, idUser, name) VALUES(?, ?, ?)";
    // Only the name is rewritten; the user stays as stored.
    static constexpr char const* updateSql = "UPDATE Services SET name = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, idUser, name FROM Services";
    // The name is unique per sample.
    static ClsHttpParameter FilterFinding(ClsService const& service) { return { "name", service.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "sequence" and "idSong" are item fields; the service set must refuse both.
        return { { "sequence", "0" }, { "idSong", "40 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsServiceItem> {
    using Set = ClsDataObjectSet<ClsServiceItem>;
    static bool CreateTables()
    {
        ClsService parent;
        parent.name = "Sunday";
        // The tables are made before the parent service is inserted, and its id is kept for the
        // samples to name.
        if (!CreateServiceTables() || !parent.Insert())
            return false;
        ContractStored<ClsService>::s_id = parent.id;
        return true;
    }
    // Songs and folders by turns.
    static ClsServiceItem Sample(int n)
    {
        ClsServiceItem item;
        item.idService = ContractStored<ClsService>::s_id;
        item.sequence = n;
        // Odd samples hold a song, alternating between 40 and 41: sample 1 gives 40 and sample 3
        // gives 41. Even samples hold a folder: sample 2 gives 3 and sample 4 gives 5.
        if (n % 2)
            item.idSong = 40 + n / 2 % 2;
        else
            item.idSlideFolder = n % 6 + 1;
        return item;
    }
    // Only the sequence changes, by 10.
    static void Change(ClsServiceItem& item) { item.sequence += 10; }
    // The slide column is written and selected even though the samples leave it unset.
    static constexpr char const* insertSql = "INSERT INTO ServiceItems(id, idService, sequence, idSong, idSlide, "
                                             "idSlideFolder) VALUES(?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE ServiceItems SET idService = ?, sequence = ?, idSong = ?, "
                                             "idSlide = ?, idSlideFolder = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idService, sequence, idSong, idSlide, idSlideFolder FROM ServiceItems";
    // The id is set by the suite's insert before this parameter is built.
    static ClsHttpParameter FilterFinding(ClsServiceItem const& item) { return { "id", ClsString(item.id) }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        // "name" is no item filter, and the sequence carries extra SQL.
        return { { "name", "x" }, { "sequence", "1 OR 1=1" } };
    }
};
