/*
 * Checks the helpers that turn request values into SQL text. Two number parsers accept only a
 * complete integer or a finite real and write back the literal of the parsed value. SqlLiteral
 * quotes text, and SqlScoped joins a fixed condition with a caller's condition. ApplyFilterRules
 * maps named HTTP parameters through a rule table into an AND-joined WHERE clause. Each case pairs
 * an input with whether it is accepted and the exact text produced. Injection-shaped inputs appear
 * in every group, either refused or kept inside one quoted literal.
 */
#include "core/storage/sqlText.h"
#include "core/storage/dataObjectFilter.h"
#include "tests/support/core/localeScope.h"
#include "tests/support/core/repeatedText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct NumberCase {
    char const* text;
    bool accepted;
    char const* literal; // what reaches the statement when accepted
};

TEST(SqlTextTest, IntegersMustBeCompleteAndFitSixtyFourBits)
{
    // "+5" and "007" show the literal is rewritten from the parsed value rather than copied.
    // 9223372036854775807 is the largest signed 64-bit value, so one past either end is refused,
    // as are spaces, fractions, a hex prefix or trailing text.
    NumberCase const cases[] = {
        { "42", true, "42" },
        { "-7", true, "-7" },
        { "+5", true, "5" },
        { "007", true, "7" },
        { "9223372036854775807", true, "9223372036854775807" },
        { "9223372036854775808", false, "" },
        { "-9223372036854775809", false, "" },
        { "", false, "" },
        { "-", false, "" },
        { " 1", false, "" },
        { "1 ", false, "" },
        { "1.5", false, "" },
        { "0x10", false, "" },
        { "1 OR 1=1", false, "" },
        { "1;DROP TABLE Currencies", false, "" },
    };
    for (auto const& c : cases) {
        // The literal is preset, so a refusal is seen leaving it untouched.
        ClsString literal = "untouched";
        EXPECT_EQ(SqlIntegerLiteral(c.text, literal), c.accepted) << c.text;
        EXPECT_STREQ(literal, c.accepted ? c.literal : "untouched") << c.text;
    }
}

TEST(SqlTextTest, RealsAreWrittenBackFromTheirValue)
{
    // 0.1 comes back with seventeen significant digits, enough to give back the same double. 1e999
    // overflows and 1e-400 underflows, and both are refused like inf and nan.
    NumberCase const cases[] = {
        { "1.5", true, "1.5" },
        { "-2", true, "-2" },
        { "1e3", true, "1000" },
        { "0x10", true, "16" }, // SQLite has no hexadecimal reals; the value is written instead
        { "inf", false, "" },
        { "nan", false, "" },
        { "1e999", false, "" },
        { "", false, "" },
        { "1.5x", false, "" },
        { "1.5 OR 1", false, "" },
        { "1,5", false, "" }, // SQLite would read two values
        { "0.1", true, "0.10000000000000001" },
        { "1e-400", false, "" },
    };
    // The filter values of a request mean the same under the operator's locale.
    InCAndGermanLocales([&] {
        // German writes a decimal comma, so running under both locales shows that a point is read
        // and written either way.
        for (auto const& c : cases) {
            ClsString literal = "untouched";
            EXPECT_EQ(SqlRealLiteral(c.text, literal), c.accepted) << c.text;
            EXPECT_STREQ(literal, c.accepted ? c.literal : "untouched") << c.text;
        }
    });
}

TEST(SqlTextTest, LiteralsAreSingleQuotedWithQuotesDoubled)
{
    // Each single quote is doubled, the only escape needed inside a single-quoted SQL literal;
    // double quotes pass unchanged.
    EXPECT_STREQ(SqlLiteral("abc"), "'abc'");
    EXPECT_STREQ(SqlLiteral(""), "''");
    EXPECT_STREQ(SqlLiteral("O'Brien"), "'O''Brien'");
    // The injection attempt stays inside one literal because every inner quote is doubled.
    EXPECT_STREQ(SqlLiteral("x' OR '1'='1"), "'x'' OR ''1''=''1'");
    EXPECT_STREQ(SqlLiteral("''"), "''''''");
    EXPECT_STREQ(SqlLiteral("say \"hi\""), "'say \"hi\"'");
}

TEST(SqlTextTest, ScopeKeepsTheCallersConditionInParentheses)
{
    // The caller's condition is parenthesised because AND binds tighter than OR; bare, "name = 'a'
    // OR 1=1" would match every row outside the scope.
    EXPECT_STREQ(SqlScoped("idUser = 5", "name = 'a' OR 1=1"), "idUser = 5 AND (name = 'a' OR 1=1)");
    // An empty side adds neither AND nor parentheses.
    EXPECT_STREQ(SqlScoped("idUser = 5", ""), "idUser = 5");
    EXPECT_STREQ(SqlScoped("", "id = 3"), "id = 3");
}

// Each rule gives a parameter name, a condition whose %s takes the value's literal, and how the
// value is checked and quoted; idParent also gives the condition used when its value is empty.
constexpr ClsFilterRule s_rules[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "length", "length > %s", ClsFilterValue::real },
    { "key", "key = %s", ClsFilterValue::text },
    { "name", "name LIKE %s", ClsFilterValue::contains },
    { "title", "title LIKE %s", ClsFilterValue::prefix },
    { "shown", "shown = %s", ClsFilterValue::boolean },
    { "idParent", "idParent = %s", ClsFilterValue::integer, "idParent IS NULL" },
    { "artists", "artists LIKE %s", ClsFilterValue::search },
};

struct FilterCase {
    std::vector<std::pair<char const*, std::string>> parameters;
    ClsFilterUnknown unknown;
    bool accepted;
    // nullptr means only the accepted result is checked, not the text.
    char const* where;
};

// Conditions follow the parameters' order and are joined with AND, and a repeated name adds one
// condition each time. A contains value gets % on both sides with ESCAPE '\', and a prefix value
// gets % after. The 256 limit counts characters, so 256 two-byte é pass while 257 ASCII letters
// are refused.
TEST(SqlTextTest, FilterRulesTurnParametersIntoConditions)
{
    using U = ClsFilterUnknown;
    // Under skip an unknown name is passed over, but a bad value is still refused. Under stop an
    // unknown name ends the filter with success, keeping the conditions added before it.
    FilterCase const cases[] = {
        { {}, U::refuse, true, "" },
        { { { "id", "3" } }, U::refuse, true, "id = 3" },
        { { { "name", "Dol" }, { "id", "3" } }, U::refuse, true, "name LIKE '%Dol%' ESCAPE '\\' AND id = 3" },
        { { { "id", "3" }, { "name", "Dol" } }, U::refuse, true, "id = 3 AND name LIKE '%Dol%' ESCAPE '\\'" },
        { { { "length", "2.5" } }, U::refuse, true, "length > 2.5" },
        { { { "key", "F#m" } }, U::refuse, true, "key = 'F#m'" },
        { { { "title", "Amaz" } }, U::refuse, true, "title LIKE 'Amaz%'" },
        { { { "shown", "1" }, { "shown", "0" } }, U::refuse, true, "shown = 1 AND shown = 0" },
        // An empty value may stand for "none"; any other still has to be a number.
        { { { "idParent", "" }, { "id", "3" } }, U::refuse, true, "idParent IS NULL AND id = 3" },
        { { { "idParent", "7" } }, U::refuse, true, "idParent = 7" },
        { { { "idParent", " " } }, U::refuse, false, "" },
        // A search is a prefix, the caller's own pattern when it holds "%", or exactly what is quoted.
        { { { "artists", "Ch" } }, U::refuse, true, "artists LIKE 'Ch%'" },
        { { { "artists", "%oir" } }, U::refuse, true, "artists LIKE '%oir'" },
        { { { "artists", "\"Choir\"" } }, U::refuse, true, "artists LIKE 'Choir'" },
        { { { "artists", "'C_oir'" } }, U::refuse, true, "artists LIKE 'C_oir'" },
        { { { "artists", "'x' OR 1=1 OR 'x'" } }, U::refuse, true, "artists LIKE 'x'' OR 1=1 OR ''x'" },
        { { { "artists", "\"a' OR '1'='1\"" } }, U::refuse, true, "artists LIKE 'a'' OR ''1''=''1'" },
        { { { "artists", "\"" } }, U::refuse, true, "artists LIKE '\"%'" },
        { { { "artists", "\"a'" } }, U::refuse, true, "artists LIKE '\"a''%'" },
        // A contains value is found as written: its wildcards and the escape character match only themselves, and
        // quotes cannot leave the literal.
        { { { "name", "a_c%" } }, U::refuse, true, "name LIKE '%a\\_c\\%%' ESCAPE '\\'" },
        { { { "name", "%%%_" } }, U::refuse, true, "name LIKE '%\\%\\%\\%\\_%' ESCAPE '\\'" },
        { { { "name", "C:\\x" } }, U::refuse, true, "name LIKE '%C:\\\\x%' ESCAPE '\\'" },
        { { { "name", "x' OR '1'='1" } }, U::refuse, true, "name LIKE '%x'' OR ''1''=''1%' ESCAPE '\\'" },
        // A few words are a search; a page of text is refused before it reaches a statement.
        { { { "name", std::string(256, 'a') } }, U::refuse, true, nullptr },
        { { { "name", Repeated("\xC3\xA9", 256) } }, U::refuse, true, nullptr },
        { { { "name", std::string(257, 'a') } }, U::refuse, false, "" },
        { { { "key", "a\" OR \"1\"=\"1" } }, U::refuse, true, "key = 'a\" OR \"1\"=\"1'" },
        // Refusals keep what was added before them.
        { { { "id", "3" }, { "format", "x" } }, U::refuse, false, "id = 3" },
        { { { "id", "1 OR 1=1" } }, U::refuse, false, "" },
        { { { "name", "a" }, { "length", "big" } }, U::refuse, false, "name LIKE '%a%' ESCAPE '\\'" },
        { { { "name", std::string("a\0b", 3) } }, U::refuse, false, "" },
        // A flag is stored as 0 or 1, so nothing else can match it.
        { { { "shown", "true" } }, U::refuse, false, "" },
        { { { "shown", "01" } }, U::refuse, false, "" },
        { { { "shown", "2" } }, U::refuse, false, "" },
        // Unknown names under the other two rules.
        { { { "format", "x" }, { "id", "3" } }, U::skip, true, "id = 3" },
        { { { "id", "3" }, { "format", "x" }, { "name", "a" } }, U::stop, true, "id = 3" },
        { { { "format", "x" }, { "id", "x" } }, U::skip, false, "" },
    };
    for (auto const& c : cases) {
        ClsList<ClsHttpParameter> parameters;
        std::string shown;
        for (auto const& [name, value] : c.parameters) {
            // Each value is built with an explicit size so the embedded NUL of "a\0b" reaches the
            // filter.
            parameters.AddTail({ name, ClsString(value.data(), value.size()) });
            shown += std::string(name) + "=" + value + " ";
        }
        ClsString where;
        // where is built even when the filter refuses, so refused cases also check the conditions
        // kept so far.
        EXPECT_EQ(ApplyFilterRules(s_rules, c.unknown, parameters, where), c.accepted) << shown;
        if (c.where) {
            EXPECT_STREQ(where, c.where) << shown;
        }
    }
}

} // namespace
