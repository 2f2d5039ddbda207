/*
 * Builds pieces of SQL text: quoted string literals, integer and real literals checked against the
 * whole input, a condition with one "%s" filled in, AND-joined WHERE texts and comma-separated id
 * lists. Each returns new text or appends to the caller's; none runs a query.
 */
#include "core/sqlText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

ClsString SqlLiteral(ClsString const& text)
{
    ClsString literal("'");
    char const* start = text;
    size_t length = text.Length();
    size_t from = 0;
    // Each quote is copied with the run before it and then doubled, so O'Neil becomes 'O''Neil'.
    for (size_t i = 0; i < length; i++) {
        if (start[i] != '\'')
            continue;
        literal.Append(ClsString(start + from, i + 1 - from));
        literal.Append("'");
        from = i + 1;
    }
    if (from < length)
        literal.Append(ClsString(start + from, length - from));
    literal.Append("'");
    return literal;
}

bool SqlIntegerLiteral(ClsString const& text, ClsString& literal)
{
    char const* start = text;
    size_t length = text.Length();
    // One leading sign is allowed; an empty text or a lone sign fails.
    size_t digits = (length > 0 && (start[0] == '-' || start[0] == '+')) ? 1 : 0;
    if (digits == length)
        return false;
    for (size_t i = digits; i < length; i++) {
        if (start[i] < '0' || start[i] > '9')
            return false;
    }
    // strtoll leaves errno alone on success, so it is cleared first; ERANGE marks a value past
    // long long.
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
    char* end = nullptr;
    double value = strtod(start, &end);
    // The parse must consume the whole text; isfinite refuses the "inf" and "nan" that strtod
    // accepts.
    if (end != start + length || errno == ERANGE || !std::isfinite(value))
        return false;
    char buffer[40];
    // Seventeen significant digits let the printed double read back to the same value.
    snprintf(buffer, sizeof(buffer), "%.17g", value);
    literal = buffer;
    return true;
}

ClsString SqlCondition(char const* condition, ClsString const& literal)
{
    ClsString text(condition);
    // Only the first "%s" is replaced: "amount > %s" with "5" gives "amount > 5".
    size_t at = text.Find("%s");
    if (at == ClsString::NotFound)
        return text;
    return text.Left(at) + literal + text.Mid(at + 2);
}

void SqlAppendCondition(ClsString& where, ClsString const& condition)
{
    if (where.HasContent())
        where.Append(" AND ");
    where.Append(condition);
}

ClsString SqlScoped(ClsString const& scope, ClsString const& where)
{
    if (where.IsEmpty())
        return scope;
    if (scope.IsEmpty())
        return where;
    // The parentheses keep an OR inside where from escaping the scope's AND.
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
    if (m_ids.HasContent())
        m_ids.Append(",");
    m_ids.Append(ClsString(id));
}
