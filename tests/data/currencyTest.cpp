/*
 * Checks the six seeded currencies and their record class, plus the amount formatter used with a
 * currency's format. The fixture steps only the currency table. The tests cover the seed rows, the
 * absence of SQL in later currency and FX-rate steps, filter parameters turned into a WHERE
 * clause, and a JSON read that has no format. They also check the server's first FX-rate step,
 * which writes one identity rate per currency. A separate table of cases shows which format
 * strings FormatCurrencyAmount accepts, and that any other format prints the amount with two
 * decimals.
 */
#include "data/currency.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class CurrencyTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        ASSERT_TRUE(ClsCurrency::Upgrade(0, 1));
    }
};

struct CurrencySeed {
    long long id;
    char const* name;
    char const* code;
    char const* format;
};

TEST_F(CurrencyTest, ANewDatabaseHoldsTheSixSeededCurrencies)
{
    CurrencySeed const seeds[] = {
        { 1, "US Dollars", "usd", "$%.2lf" },
        { 2, "UK Pounds", "gbp", "\xC2\xA3%.2lf" },
        { 3, "Australian Dollars", "aud", "$%.2lf" },
        { 4, "Canadian Dollars", "cad", "$%.2lf" },
        { 5, "New Zealand Dollars", "nzd", "$%.2lf" },
        { 6, "South African Rand", "zar", "R%.2lf" },
    };
    ClsCurrencySet set;
    ASSERT_TRUE(set.Load(ClsString()));
    EXPECT_EQ(set.GetCount(), 6u);
    for (CurrencySeed const& seed : seeds) {
        ClsPointer<ClsCurrency> const* currency = set.Lookup(seed.id);
        ASSERT_TRUE(currency) << seed.id;
        EXPECT_STREQ((*currency)->name, seed.name);
        EXPECT_STREQ((*currency)->code, seed.code);
        EXPECT_STREQ((*currency)->format, seed.format);
    }
}

TEST_F(CurrencyTest, LaterSchemaStepsChangeNothing)
{
    StatementLog log;
    for (long from = 1; from < 5; from++)
        EXPECT_TRUE(ClsCurrency::Upgrade(from, from + 1)) << from;
    // The FX-rate step 1→2 runs under the same log, so it too must issue no statement.
    EXPECT_TRUE(ClsFXRate::Upgrade(1, 2));
    EXPECT_TRUE(log.Statements().empty());
}

TEST_F(CurrencyTest, FiltersJoinTheirConditionsInParameterOrder)
{
    ClsList<ClsHttpParameter> parameters = Parameters({ { "name", "Dollar" }, { "id", "3" } });
    ClsString where;
    ASSERT_TRUE(ClsCurrency::ProcessFilterParameters(parameters, where));
    EXPECT_STREQ(where, "name LIKE '%Dollar%' ESCAPE '\\' AND id = 3");

    ClsCurrencySet set;
    ASSERT_TRUE(set.Load(parameters));
    ASSERT_EQ(set.GetCount(), 1u);
    // Four names contain Dollar, but the id condition, joined by AND, keeps only currency 3.
    EXPECT_TRUE(set.Lookup(3));

    ClsCurrencySet coded;
    ASSERT_TRUE(coded.Load(Parameters({ { "code", "d" } })));
    // The code match is a substring match, so d picks the four dollar codes and leaves out gbp and
    // zar.
    EXPECT_EQ(coded.GetCount(), 4u); // usd, aud, cad and nzd
}

TEST_F(CurrencyTest, ACurrencyReadWithoutAFormatHasAnEmptyOne)
{
    ClsJson json;
    json.AddObject("id", ClsJson(12LL));
    json.AddObject("name", ClsJson("Euro"));
    json.AddObject("code", ClsJson("eur"));
    ClsCurrency currency;
    // Preset so that an empty format afterwards proves FromJson cleared a field that the JSON
    // lacks rather than keeping the old value.
    currency.format = "left over";
    ASSERT_TRUE(currency.FromJson(json));
    EXPECT_EQ(currency.id, 12);
    EXPECT_STREQ(currency.code, "eur");
    EXPECT_STREQ(currency.format, "");
}

TEST_F(CurrencyTest, TheServersRatesStartAsOneIdentityRatePerCurrency)
{
    ClsDataObjectBase::setServer(true);
    // In server mode step 0→1 seeds the rates. Each of the six currencies gets one row whose id
    // equals both its from and to currency, with factor 1 and no date range.
    ASSERT_TRUE(ClsFXRate::Upgrade(0, 1));
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM FXRates"), "6");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM FXRates WHERE id = idCurrencyFrom AND id = idCurrencyTo AND "
                                "factor = 1 AND dateFrom IS NULL AND dateTo IS NULL"),
        "6");
}

} // namespace

namespace {

struct AmountCase {
    char const* format;
    double amount;
    char const* printed;
};

TEST(CurrencyFormatTest, OneDoubleConversionIsUsedAnyOtherFormatFallsBackToTwoDecimals)
{
    // Accepted formats hold exactly one floating conversion, with flags, width and precision
    // allowed and an optional l length. %% is a literal percent sign and is not counted as a
    // conversion. Any other format falls back to two decimals, so 4.5 prints as 4.50.
    AmountCase const cases[] = {
        { "$%.2lf", 4.5, "$4.50" },
        { "\xC2\xA3%.2lf", 12,
            "\xC2\xA3"
            "12.00" },
        { "R%.2f", 3.14159, "R3.14" },
        { "%08.3f EUR", 2.5, "0002.500 EUR" },
        { "%+g", 1.5, "+1.5" },
        { "%-6.1lfX", 1, "1.0   X" },
        { "100%% %.0f", 7, "100% 7" },
        { "%e", 1000, "1.000000e+03" },
        // Refused: no conversion, two, another kind, another length, a star, a position, %n.
        { "free", 4.5, "4.50" },
        { "%.2f-%.2f", 4.5, "4.50" },
        { "%s", 4.5, "4.50" },
        { "%d", 4.5, "4.50" },
        { "%.2Lf", 4.5, "4.50" },
        { "%hf", 4.5, "4.50" },
        { "%*.2f", 4.5, "4.50" },
        { "%1$.2f", 4.5, "4.50" },
        { "%.2f%n", 4.5, "4.50" },
        { "%", 4.5, "4.50" },
        { "%5", 4.5, "4.50" },
        { "", 4.5, "4.50" },
        // A width the C library cannot print.
        { "%99999999999f", 4.5, "4.50" },
    };
    // Each failure is labelled with its format string, so a wrong case can be found in the table.
    for (AmountCase const& c : cases)
        EXPECT_STREQ(FormatCurrencyAmount(c.format, c.amount), c.printed) << c.format;
}

} // namespace
