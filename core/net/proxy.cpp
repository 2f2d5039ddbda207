/*
 * Turns a proxy environment value into the host and port held in g_strProxy and g_nProxyPort.
 * ReadProxySettings picks the variable and ParseProxyValue splits it, clearing both outputs first
 * so any failure leaves no proxy set.
 */
#include "core/net/proxy.h"

#include "core/base/trace.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>

ClsString g_strProxy;
int g_nProxyPort = 0;

bool ParseProxyValue(char const* value, ClsString& host, int& port)
{
    host.Free();
    port = 0;
    if (!value || !*value)
        return false;
    char const* start = value;
    if (char const* scheme = strstr(start, "://")) {
        if (static_cast<size_t>(scheme - start) != 4 || strncasecmp(start, "http", 4) != 0) {
            Trace("Proxy setting ignored: only plain http:// proxies are supported\n");
            return false;
        }
        start = scheme + 3;
    }
    char const* end = start + strcspn(start, "/?#");
    // The part before the last "@" of the authority is a login; it is never traced, as it may hold a password.
    for (char const* p = end; p > start; p--) {
        if (p[-1] == '@') {
            Trace("Proxy setting: credentials dropped, connections do not log in to the proxy\n");
            start = p;
            break;
        }
    }
    char const* colon = static_cast<char const*>(memchr(start, ':', static_cast<size_t>(end - start)));
    char const* hostEnd = colon ? colon : end;
    if (hostEnd == start)
        return false;
    int number = 0;
    if (colon) {
        char const* digits = colon + 1;
        if (digits == end)
            return false;
        for (char const* p = digits; p < end; p++) {
            if (*p < '0' || *p > '9')
                return false;
            number = number * 10 + (*p - '0');
            // Checking after each digit keeps number well short of int overflow, and ":0" still
            // yields port 0.
            if (number > 65535)
                return false;
        }
    }
    host = ClsString(start, static_cast<unsigned long>(hostEnd - start));
    port = number;
    return true;
}

void ReadProxySettings()
{
    g_strProxy.Free();
    g_nProxyPort = 0;
    for (char const* name : { "https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY" }) {
        char const* value = getenv(name);
        if (!value || !*value)
            continue;
        if (!ParseProxyValue(value, g_strProxy, g_nProxyPort))
            Trace("Proxy setting %s not used\n", name);
        // The first non-empty variable decides even when it fails to parse; later names are not
        // tried.
        return;
    }
}
