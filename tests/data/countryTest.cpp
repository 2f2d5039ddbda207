/*
 * Checks the seeded country table and the country record, set and list classes. The fixture steps
 * currencies before countries. The tests check the seed row by row and as a whole. They also check
 * that later schema steps issue no SQL and that a load by a missing id leaves the record
 * unchanged. A country stored without a default currency holds NULL in the table and reads back as
 * 0. Filter parameters become an ANDed WHERE clause in the order given, and a list loads in the
 * order asked.
 */
#include "data/country.h"
#include "data/currency.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>

namespace {

class CountryTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        ASSERT_TRUE(ClsCurrency::Upgrade(0, 1));
        ASSERT_TRUE(ClsCountry::Upgrade(0, 1));
    }
};

struct Seed {
    long long id;
    char const* name;
    char const* code;
    long long idDefaultCurrency;
};

TEST_F(CountryTest, ANewDatabaseHolds194CountriesInTheirIdOrder)
{
    Seed const seeds[] = {
        { 1, "Afghanistan", "AF", 0 },
        { 9, "Australia", "AU", 3 },
        { 31, "Canada", "CA", 4 },
        { 41, "C\xC3\xB4te d\xE2\x80\x99Ivoire", "CI", 0 }, // U+00F4 and the typographic apostrophe U+2019
        { 122, "New Zealand", "NZ", 5 },
        { 159, "South Africa", "ZA", 6 },
        { 184, "United Kingdom", "GB", 2 },
        { 185, "United States", "US", 1 },
        { 194, "Zimbabwe", "ZW", 0 },
    };
    ClsCountrySet set;
    ASSERT_TRUE(set.Load(ClsString()));
    EXPECT_EQ(set.GetCount(), 194u);
    for (Seed const& seed : seeds) {
        ClsPointer<ClsCountry> const* country = set.Lookup(seed.id);
        ASSERT_TRUE(country) << seed.id;
        EXPECT_STREQ((*country)->name, seed.name);
        EXPECT_STREQ((*country)->code, seed.code);
        // A seed currency id of 0 stands for NULL in the table, as the NULL test further down
        // shows.
        EXPECT_EQ((*country)->idDefaultCurrency, seed.idDefaultCurrency) << seed.name;
        EXPECT_EQ((*country)->provider, 0);
    }
    EXPECT_EQ(Database().Scalar("SELECT MIN(id) || '-' || MAX(id) FROM Countries"), "1-194");
    // 194 − 188 = 6: only six countries have a default currency, the six listed above with ids 1
    // to 6.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Countries WHERE idDefaultCurrency IS NULL"), "188");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Countries WHERE provider <> 0"), "0");
    // Every code once: a slip in the long seed would show as a missing or doubled code.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(DISTINCT code) FROM Countries"), "194");
}

TEST_F(CountryTest, LaterSchemaStepsChangeNothing)
{
    StatementLog log;
    for (long from = 1; from < 5; from++)
        EXPECT_TRUE(ClsCountry::Upgrade(from, from + 1)) << from;
    EXPECT_TRUE(log.Statements().empty());
}

TEST_F(CountryTest, LoadByIdReadsTheRowOrLeavesTheRecordAsItWas)
{
    ClsCountry country;
    ASSERT_TRUE(country.Load(185));
    EXPECT_STREQ(country.name, "United States");
    EXPECT_EQ(country.idDefaultCurrency, 1);

    ClsCountry kept = country;
    // 999 is past the last id, 194, so the load fails and the comparison shows that no field was
    // touched.
    EXPECT_FALSE(country.Load(999));
    EXPECT_FALSE(country != kept);
}

TEST_F(CountryTest, ACountryWithoutDefaultCurrencyStoresNullAndReadsBackZero)
{
    // Runs the insert as client 3. The row is found again through the id the insert wrote into
    // country.id.
    UseClient(3);
    ClsCountry country;
    country.name = "Atlantis";
    country.code = "AX";
    ASSERT_TRUE(country.Insert());
    EXPECT_EQ(Database().Scalar("SELECT idDefaultCurrency IS NULL FROM Countries WHERE code = 'AX'"), "1");
    ClsCountry read;
    // Preset to 9 so that reading back 0 proves the load overwrote the field from NULL rather than
    // leaving it.
    read.idDefaultCurrency = 9;
    ASSERT_TRUE(read.Load(country.id));
    EXPECT_EQ(read.idDefaultCurrency, 0);
}

TEST_F(CountryTest, FiltersJoinInParameterOrderAndFindTheirRows)
{
    ClsList<ClsHttpParameter> parameters = Parameters({ { "name", "King" }, { "provider", "0" } });
    ClsString where;
    ASSERT_TRUE(ClsCountry::ProcessFilterParameters(parameters, where));
    // A text parameter becomes a LIKE substring match with an escape character, while provider
    // becomes an equality. The two are joined by AND in the order the parameters were given.
    EXPECT_STREQ(where, "name LIKE '%King%' ESCAPE '\\' AND provider = 0");

    ClsCountrySet set;
    ASSERT_TRUE(set.Load(parameters));
    ASSERT_EQ(set.GetCount(), 1u);
    // Only the United Kingdom, id 184, has King in its name.
    EXPECT_TRUE(set.Lookup(184));

    // LIKE ignores the case of ASCII letters.
    ClsCountrySet coded;
    ASSERT_TRUE(coded.Load(Parameters({ { "code", "us" } })));
    ASSERT_EQ(coded.GetCount(), 1u);
    // Only US holds the letters us in any case, so the single match is country 185.
    EXPECT_TRUE(coded.Lookup(185));
}

TEST_F(CountryTest, AListLoadsInTheOrderAsked)
{
    ClsCountryList list;
    // Six countries have a default currency. Sorting those ids descending puts ZA (currency 6) at
    // the head and US (currency 1) at the tail.
    ASSERT_TRUE(list.Load("idDefaultCurrency IS NOT NULL", "idDefaultCurrency DESC"));
    ASSERT_EQ(list.GetCount(), 6u);
    EXPECT_STREQ(list.GetHead()->data->code, "ZA");
    EXPECT_STREQ(list.GetTail()->data->code, "US");
}

} // namespace
