// The server's side of the catalogue for the tests whose FakeServer stands in for the product's server: a record
// set's reply as the server writes it, and the catalogue a new database is seeded with scripted as the server would
// list it, so that a start-up batch against the FakeServer stores nothing new and deletes nothing.
#pragma once

#include "core/formats/jsonPrinter.h"
#include "data/country.h"
#include "data/countryRegion.h"
#include "data/currency.h"
#include "data/plan.h"
#include "data/priceBand.h"
#include "data/subscribable.h"
#include "tests/support/core/fakeServer.h"

#include <gtest/gtest.h>
#include <string>

// The set as the body of the server's reply.
template <typename Set> std::string ReplyOf(Set& set)
{
    ClsString text;
    EXPECT_TRUE(ClsJsonPrinter().Print(set.ToJson(), text, false));
    return std::string(text);
}

// Every later GET of the path is answered with the set as the database holds it. Call it where the database may be
// used.
template <typename Set> void ScriptAsStored(FakeServer& server, std::string const& path)
{
    Set stored;
    ASSERT_TRUE(stored.Load(ClsString()));
    server.Script("GET", path, { 200, stored.IsEmpty() ? "[]" : ReplyOf(stored) });
}

inline void ScriptCatalogueAsStored(FakeServer& server)
{
    ScriptAsStored<ClsCurrencySet>(server, "/currencies/");
    ScriptAsStored<ClsCountrySet>(server, "/countries/");
    ScriptAsStored<ClsCountryRegionSet>(server, "/countryRegions/");
    ScriptAsStored<ClsSubscribableSet>(server, "/subscribables/");
    ScriptAsStored<ClsPriceBandSet>(server, "/priceBands/");
    ScriptAsStored<ClsPlanSet>(server, "/plans/");
}
