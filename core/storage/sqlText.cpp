/*
 * Each function copies the caller's value into SQL text in pieces and never formats it into a
 * statement. Literals double their quotes, and numbers are parsed and written back from their
 * value. Patterns and conditions are joined with AND into a WHERE text, which SqlScoped then
 * places under a scope.
 */
#include "core/storage/sqlText.h"

#include "core/base/numberText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

ClsString SqlLiteral(ClsString const& text)
{
    ClsString literal("'");
    char const* start = text;
    size_t length = text.Length();
    size_t from = 0;
    // Each quote ends a chunk that includes it, and a second quote follows, so "a'b" becomes
    // 'a''b'; from then moves past the quote.
    for (size_t i = 0; i < length; i++) {
        if (start[i] != '\'')
            continue;
        literal.Append(ClsString(start + from, i + 1 - from));
        literal.Append("'");
        from = i + 1;
    }
    // Copies the text after the last quote, or the whole text when it has none.
    if (from < length)
        literal.Append(ClsString(start + from, length - from));
    literal.Append("'");
    return literal;
}

bool SqlIntegerLiteral(ClsString const& text, ClsString& literal)
{
    char const* start = text;
    size_t length = text.Length();
    // digits is the index of the first digit; an empty text or a lone "+" or "-" has none and
    // fails at the next check.
    size_t digits = (length > 0 && (start[0] == '-' || start[0] == '+')) ? 1 : 0;
    if (digits == length)
        return false;
    // The digit check also turns away the leading spaces strtoll would skip, and a sign after the
    // first character.
    for (size_t i = digits; i < length; i++) {
        if (start[i] < '0' || start[i] > '9')
            return false;
    }
    // errno is cleared first so that only this call's overflow counts as ERANGE.
    errno = 0;
    char* end = nullptr;
    long long value = strtoll(start, &end, 10);
    if (errno == ERANGE || end != start + length)
        return false;
    literal = ClsString(value);
    return true;
}

bool SqlRealLiteral(ClsString const& text, ClsString& literal)
{
    char const* start = text;
    size_t length = text.Length();
    if (length == 0)
        return false;
    errno = 0;
    char const* end = nullptr;
    double value = 0;
    // The whole text must be consumed, so "1.5x" fails; overflows and infinities fail too.
    if (!ScanDouble(start, value, &end) || end != start + length || errno == ERANGE || !std::isfinite(value))
        return false;
    literal = FormatRoundTrip(value);
    return true;
}

namespace {

bool IsQuoted(ClsString const& value)
{
    size_t length = value.Length();
    char const* text = value;
    // Both ends must hold the same quote character: "'a'" is quoted, while "'a\"" and a lone "'"
    // are not.
    return length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0];
}

} // namespace

ClsString SqlUnquoted(ClsString const& value)
{
    return IsQuoted(value) ? value.Mid(1, value.Length() - 2) : value;
}

ClsString SqlSearchPattern(ClsString const& value)
{
    if (IsQuoted(value))
        return SqlUnquoted(value);
    if (value.Find("%") != ClsString::NotFound)
        return value;
    return value + "%";
}

ClsString SqlContainsPattern(ClsString const& value)
{
    ClsString pattern("%");
    char const* text = value;
    size_t const length = value.Length();
    size_t from = 0;
    // The chunk before each special character is copied, then "\\"; from stays on the character,
    // so the next chunk starts with it. "a_b" gives %a\_b%.
    for (size_t i = 0; i < length; i++) {
        if (text[i] != '%' && text[i] != '_' && text[i] != '\\')
            continue;
        pattern.Append(ClsString(text + from, i - from));
        pattern.Append("\\");
        from = i;
    }
    pattern.Append(ClsString(text + from, length - from));
    pattern.Append("%");
    return SqlLiteral(pattern) + " ESCAPE '\\'";
}

ClsString SqlCondition(char const* condition, ClsString const& literal)
{
    ClsString text(condition);
    size_t at = text.Find("%s");
    // Without "%s" the condition comes back as written and the literal is not used; only the first
    // "%s" is replaced.
    if (at == ClsString::NotFound)
        return text;
    return text.Left(at) + literal + text.Mid(at + 2);
}

void SqlAppendCondition(ClsString& where, ClsString const& condition)
{
    // Conditions are joined as written, with no parentheses around each.
    if (where.HasContent())
        where.Append(" AND ");
    where.Append(condition);
}

ClsString SqlScoped(ClsString const& scope, ClsString const& where)
{
    // An empty side leaves the other unchanged, so no dangling AND appears.
    if (where.IsEmpty())
        return scope;
    if (scope.IsEmpty())
        return where;
    return scope + " AND (" + where + ")";
}

ClsString SqlIdEquals(long long id)
{
    ClsString condition;
    condition.Format("id = %lld", id);
    return condition;
}

void ClsSqlIdList::Add(long long id)
{
    // A comma goes before each id but the first, so 3, 9 and 12 give "3,9,12".
    if (m_ids.HasContent())
        m_ids.Append(",");
    m_ids.Append(ClsString(id));
}
