/*
 * Splits host from port at the last colon; without a colon the port stays 0.
 */
#include "core/net/hostPort.h"

#include <cstdlib>
#include <cstring>

bool SplitHostPort(ClsString const& text, ClsString& host, int& port)
{
    host = text;
    port = 0;
    char const* colon = strrchr(text, ':');
    if (!colon)
        return host.HasContent();
    host = text.Left(static_cast<unsigned long>(colon - static_cast<char const*>(text)));
    char const* digits = colon + 1;
    // Digits only, at most five, so atoi cannot overflow; 70000 passes here and fails the range
    // check.
    if (*digits == '\0' || strspn(digits, "0123456789") != strlen(digits) || strlen(digits) > 5)
        return false;
    port = atoi(digits);
    return host.HasContent() && port >= 1 && port <= 65535;
}
