// The filter rules of a record: which query parameters a load by parameters accepts and the condition each
// one adds to the WHERE text. Records list their rules in their description (core/storage/dataObjectField.h); the
// record template applies them.
#pragma once

#include "core/base/httpParameter.h"
#include "core/base/list.h"
#include "core/base/string2.h"

#include <span>

// How a parameter's value enters its condition. Every form ends up as a checked number or a quoted literal,
// so a value can neither break nor widen the statement.
enum class ClsFilterValue : unsigned char {
    integer, // a complete integer, else the parameters are refused
    real, // a complete finite real number, else refused
    boolean, // exactly 0 or 1, as the flags are stored, else refused
    text, // the value as a string literal
    contains, // a LIKE pattern '%value%' of at most 256 characters; the value's own % and _ match themselves
    prefix, // a LIKE pattern 'value%'
    search, // a LIKE pattern as SqlSearchPattern makes it: exact when quoted, the caller's own with "%", else a prefix
};

struct ClsFilterRule {
    char const* parameter;
    // The condition with "%s" where the value's literal goes, as "id = %s" or "name LIKE %s".
    char const* condition;
    ClsFilterValue value;
    // The condition, taken as it is, for an empty value (as "idFolder IS NULL": none chosen means the top level);
    // null renders an empty value like any other.
    char const* whenEmpty = nullptr;
};

// What a parameter without a rule does.
enum class ClsFilterUnknown : unsigned char {
    refuse, // false at once; the conditions added so far stay in the text
    skip, // ignored; the walk goes on
    stop, // the walk ends, true
};

// Walks the parameters in order and appends one condition per parameter to where, joined by " AND ". False
// when a parameter is refused: an unknown name under ClsFilterUnknown::refuse, or a value its rule cannot
// take (not a complete number, or holding a NUL byte).
bool ApplyFilterRules(std::span<ClsFilterRule const> rules, ClsFilterUnknown unknown,
    ClsList<ClsHttpParameter> const& parameters, ClsString& where);
