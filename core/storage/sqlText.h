// Pieces of SQL text made from outside values: quoted literals, checked numbers and WHERE conditions. The
// record filters and scoped loads build their WHERE texts here, so no caller pastes a value into SQL itself.
#pragma once

#include "core/base/string2.h"

// The text as one SQL string literal: single-quoted, embedded quotes doubled. SQLite reads a double-quoted
// word as a column name first, so literals are never double-quoted.
ClsString SqlLiteral(ClsString const& text);

// A complete integer (optional sign, digits, within 64 bits) written back as its canonical digits; false for
// anything else, with literal untouched.
bool SqlIntegerLiteral(ClsString const& text, ClsString& literal);

// A complete, finite real number with a decimal point (the whole text read by ScanDouble) written back from
// its value, so that spellings SQLite would read differently (hexadecimal, "inf", a decimal comma under the
// operator's locale) never reach the statement.
bool SqlRealLiteral(ClsString const& text, ClsString& literal);

// A search value without the double or single quotes around it, when it has a matching pair (two or more
// characters); any other value as it is.
ClsString SqlUnquoted(ClsString const& value);
// The LIKE pattern of a search value: a quoted value's text as written inside the quotes, a value holding "%"
// as it is (the caller's own pattern), any other value as a prefix ("value%"). Wildcards in the value keep
// their meaning; the pattern still goes into SQL only as a literal.
ClsString SqlSearchPattern(ClsString const& value);

// The LIKE pattern that finds the value anywhere in a text, as a literal with its ESCAPE clause: "%", "_" and
// the escape character in the value match only themselves, so a caller cannot make a pattern that backtracks.
ClsString SqlContainsPattern(ClsString const& value);

// The condition text with its one "%s" replaced by the literal.
ClsString SqlCondition(char const* condition, ClsString const& literal);

// Appends a condition to a WHERE text, joined by " AND " when the text already holds one.
void SqlAppendCondition(ClsString& where, ClsString const& condition);

// "scope AND (where)": the parentheses keep an OR inside the caller's text from reaching past the scope.
ClsString SqlScoped(ClsString const& scope, ClsString const& where);

// "id = 42".
ClsString SqlIdEquals(long long id);

// "id IN (3,9,12)", built one id at a time in the order given.
class ClsSqlIdList {
public:
    void Add(long long id);
    ClsString Condition() const { return "id IN (" + m_ids + ")"; }

private:
    ClsString m_ids; // "3,9,12"
};
