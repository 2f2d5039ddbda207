// What the record contract suite (recordContractTest.cpp) needs to know of each record class: its set, how
// to create its tables, distinct sample records, the statements its Part gives, and filter parameters it
// accepts and refuses. A new record class adds its specialisation here and its type to the suite's list.
#pragma once

#include "core/httpParameter.h"
#include "data/country.h"
#include "data/countryRegion.h"
#include "data/currency.h"
#include "data/subscribable.h"

#include <string>
#include <utility>
#include <vector>

template <typename T> struct RecordContract;

template <> struct RecordContract<ClsCurrency> {
    using Set = ClsCurrencySet;
    static bool CreateTables() { return ClsCurrency::Upgrade(0, 1); }
    static ClsCurrency Sample(int n)
    {
        ClsCurrency currency;
        std::string number = std::to_string(n);
        currency.name = ("Sample currency " + number + "'s").c_str();
        currency.format = ("C" + number + "%.2lf").c_str();
        currency.code = ("s" + number).c_str();
        return currency;
    }
    static void Change(ClsCurrency& currency) { currency.format += " changed"; }
    static constexpr char const* insertSql = "INSERT INTO Currencies(id, name, format, code) VALUES(?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE Currencies SET name = ?, format = ?, code = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, name, format, code FROM Currencies";
    static ClsHttpParameter FilterFinding(ClsCurrency const& currency) { return { "name", currency.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        return { { "format", "x" }, { "id", "1 OR 1=1" } };
    }
};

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
        subscribable.bits = 1L << n;
        return subscribable;
    }
    static void Change(ClsSubscribable& subscribable) { subscribable.bits |= 1; }
    static constexpr char const* insertSql
        = "INSERT INTO Subscribables(id, name, stripeCode, paddleCode, bits) VALUES(?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Subscribables SET name = ?, stripeCode = ?, paddleCode = ?, bits = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, name, stripeCode, paddleCode, bits FROM Subscribables";
    static ClsHttpParameter FilterFinding(ClsSubscribable const& subscribable)
    {
        return { "paddleCode", subscribable.paddleCode };
    }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        return { { "price", "1" }, { "bits", "2 OR 1" } };
    }
};

template <> struct RecordContract<ClsCountry> {
    using Set = ClsCountrySet;
    static bool CreateTables() { return ClsCurrency::Upgrade(0, 1) && ClsCountry::Upgrade(0, 1); }
    static ClsCountry Sample(int n)
    {
        ClsCountry country;
        std::string number = std::to_string(n);
        country.name = ("Sample country " + number + "'s").c_str();
        country.code = ("S" + number).c_str();
        // Every other sample without a default currency, stored as NULL.
        country.idDefaultCurrency = n % 2 == 0 ? 2 : 0;
        country.provider = n;
        return country;
    }
    static void Change(ClsCountry& country) { country.idDefaultCurrency = country.idDefaultCurrency ? 0 : 6; }
    static constexpr char const* insertSql
        = "INSERT INTO Countries(id, name, code, idDefaultCurrency, provider) VALUES(?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Countries SET name = ?, code = ?, idDefaultCurrency = ?, provider = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, name, code, idDefaultCurrency, provider FROM Countries";
    static ClsHttpParameter FilterFinding(ClsCountry const& country) { return { "name", country.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        return { { "idCountry", "1" }, { "provider", "0 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsCountryRegion> {
    using Set = ClsCountryRegionSet;
    static bool CreateTables()
    {
        return ClsCurrency::Upgrade(0, 1) && ClsCountry::Upgrade(0, 1) && ClsCountryRegion::Upgrade(0, 1);
    }
    static ClsCountryRegion Sample(int n)
    {
        ClsCountryRegion region;
        std::string number = std::to_string(n);
        region.idCountry = n; // seeded countries
        region.name = ("Sample region " + number + "'s").c_str();
        region.code = ("R" + number).c_str();
        region.provider = n;
        return region;
    }
    static void Change(ClsCountryRegion& region) { region.idCountry = 185; }
    static constexpr char const* insertSql
        = "INSERT INTO CountryRegions(id, idCountry, name, code, provider) VALUES(?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE CountryRegions SET idCountry = ?, name = ?, code = ?, provider = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, idCountry, name, code, provider FROM CountryRegions";
    static ClsHttpParameter FilterFinding(ClsCountryRegion const& region) { return { "name", region.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        return { { "idDefaultCurrency", "1" }, { "idCountry", "31 OR 1=1" } };
    }
};
