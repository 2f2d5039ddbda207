/*
 * Checks the seeded country regions and their record class against a fresh database. The fixture
 * runs schema step 0→1 for currencies, then countries, then regions, before each test. The tests
 * look up regions by id and follow each one's country, then count the regions per country. They
 * also check that steps 1→2 to 4→5 run no statement, that filter parameters become a WHERE clause,
 * and that loading a missing id keeps the record as it was.
 */
#include "data/countryRegion.h"
#include "data/country.h"
#include "data/currency.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>

namespace {

class CountryRegionTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        ASSERT_TRUE(ClsCurrency::Upgrade(0, 1));
        ASSERT_TRUE(ClsCountry::Upgrade(0, 1));
        // Regions are created last because each test follows a region's idCountry into the country
        // table built just before it.
        ASSERT_TRUE(ClsCountryRegion::Upgrade(0, 1));
    }
};

struct RegionSeed {
    long long id;
    char const* name;
    char const* code;
    char const* country;
};

TEST_F(CountryRegionTest, ANewDatabaseHolds72RegionsOfTheirSeededCountries)
{
    RegionSeed const seeds[] = {
        { 1, "Alabama", "AL", "United States" },
        { 9, "District of Columbia", "DC", "United States" },
        { 51, "Wyoming", "WY", "United States" },
        { 52, "Alberta", "AB", "Canada" },
        { 64, "Yukon", "YT", "Canada" },
        { 65, "New South Wales", "NSW", "Australia" },
        { 72, "Northern Territory", "NT", "Australia" },
    };
    ClsCountryRegionSet set;
    ASSERT_TRUE(set.Load(ClsString()));
    EXPECT_EQ(set.GetCount(), 72u);
    for (RegionSeed const& seed : seeds) {
        ClsPointer<ClsCountryRegion> const* region = set.Lookup(seed.id);
        ASSERT_TRUE(region) << seed.id;
        EXPECT_STREQ((*region)->name, seed.name);
        EXPECT_STREQ((*region)->code, seed.code);
        // Every seeded region has provider 0; the same rule is checked for the whole table at the
        // end.
        EXPECT_EQ((*region)->provider, 0);
        ClsCountry country;
        ASSERT_TRUE(country.Load((*region)->idCountry)) << seed.name;
        EXPECT_STREQ(country.name, seed.country) << seed.name;
    }
    // Groups the regions by country and orders the groups by their lowest id, so the counts come
    // out in seed order: 51 for ids 1 to 51, 13 for ids 52 to 64 and 8 for ids 65 to 72. 51 + 13 +
    // 8 = 72.
    EXPECT_EQ(Database().Scalar("SELECT GROUP_CONCAT(n) FROM (SELECT COUNT(*) AS n FROM CountryRegions GROUP BY "
                                "idCountry ORDER BY MIN(id))"),
        "51,13,8");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM CountryRegions WHERE provider <> 0"), "0");
}

TEST_F(CountryRegionTest, LaterSchemaStepsChangeNothing)
{
    // The log is opened before the steps run, so an empty log means that steps 1→2 to 4→5 ran no
    // SQL at all.
    StatementLog log;
    for (long from = 1; from < 5; from++)
        EXPECT_TRUE(ClsCountryRegion::Upgrade(from, from + 1)) << from;
    EXPECT_TRUE(log.Statements().empty());
}

TEST_F(CountryRegionTest, TheCountryFilterSelectsOneCountrysRegions)
{
    // Country 31 is Canada in the country seed. The code parameter matches as a substring, so the
    // six regions found are those of Canada whose code contains N.
    ClsList<ClsHttpParameter> parameters = Parameters({ { "idCountry", "31" }, { "code", "N" } });
    ClsString where;
    ASSERT_TRUE(ClsCountryRegion::ProcessFilterParameters(parameters, where));
    EXPECT_STREQ(where, "idCountry = 31 AND code LIKE '%N%' ESCAPE '\\'");
    ClsCountryRegionSet set;
    ASSERT_TRUE(set.Load(parameters));
    EXPECT_EQ(set.GetCount(), 6u); // NB, NL, NT, NS, NU and ON
}

TEST_F(CountryRegionTest, LoadByIdOfAMissingRegionLeavesTheRecordAsItWas)
{
    ClsCountryRegion region;
    ASSERT_TRUE(region.Load(65));
    EXPECT_STREQ(region.code, "NSW");
    ClsCountryRegion kept = region;
    // 73 is one past the last seeded id, so no row is found and the record must keep the NSW
    // values it was given.
    EXPECT_FALSE(region.Load(73));
    EXPECT_FALSE(region != kept);
}

} // namespace
