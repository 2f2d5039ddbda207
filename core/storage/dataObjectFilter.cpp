/*
 * Turns a request's query parameters into WHERE conditions. ApplyFilterRules finds each
 * parameter's rule by name, then either appends the rule's fixed empty-value condition or renders
 * the value in the rule's form and puts it into the rule's condition. The where text grows by one
 * condition for each parameter that has a rule.
 */
#include "core/storage/dataObjectFilter.h"

#include "core/storage/sqlText.h"

#include <cstring>

namespace {

// A search of a few words; a longer value only makes every row's comparison slower.
constexpr size_t s_containsLimit = 256;

// False refuses the value, and ApplyFilterRules then fails the whole filter.
bool RenderValue(ClsFilterValue form, ClsString const& value, ClsString& literal)
{
    // A NUL byte would end the statement text inside the literal.
    if (strlen(value) != value.Length())
        return false;
    switch (form) {
    case ClsFilterValue::integer:
        return SqlIntegerLiteral(value, literal);
    case ClsFilterValue::real:
        return SqlRealLiteral(value, literal);
    case ClsFilterValue::boolean:
        if (value != "0" && value != "1")
            return false;
        literal = value;
        return true;
    case ClsFilterValue::text:
        literal = SqlLiteral(value);
        return true;
    case ClsFilterValue::contains:
        // The limit counts code points, not bytes, so 256 multi-byte letters still pass.
        if (value.CodePoints() > s_containsLimit)
            return false;
        literal = SqlContainsPattern(value);
        return true;
    case ClsFilterValue::prefix:
        // The % is added before quoting, so it ends up inside the one literal.
        literal = SqlLiteral(value + "%");
        return true;
    case ClsFilterValue::search:
        literal = SqlLiteral(SqlSearchPattern(value));
        return true;
    }
    // Reached only by a form outside the listed cases.
    return false;
}

ClsFilterRule const* FindRule(std::span<ClsFilterRule const> rules, ClsString const& name)
{
    for (ClsFilterRule const& rule : rules) {
        // The first rule with the name wins, so a later rule of the same name is never used.
        if (name == rule.parameter)
            return &rule;
    }
    return nullptr;
}

} // namespace

bool ApplyFilterRules(std::span<ClsFilterRule const> rules, ClsFilterUnknown unknown,
    ClsList<ClsHttpParameter> const& parameters, ClsString& where)
{
    for (ClsHttpParameter const& parameter : parameters) {
        ClsFilterRule const* rule = FindRule(rules, parameter.name);
        if (!rule) {
            if (unknown == ClsFilterUnknown::refuse)
                return false;
            if (unknown == ClsFilterUnknown::stop)
                return true;
            continue;
        }
        // Checked before RenderValue, so an empty value under such a rule skips its form's checks,
        // such as integer.
        if (rule->whenEmpty && parameter.value.IsEmpty()) {
            SqlAppendCondition(where, rule->whenEmpty);
            continue;
        }
        ClsString literal;
        if (!RenderValue(rule->value, parameter.value, literal))
            return false;
        SqlAppendCondition(where, SqlCondition(rule->condition, literal));
    }
    return true;
}
