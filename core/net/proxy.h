// The HTTP proxy that every HTTP connection goes through when one is set. The platform shell reads it once at
// start-up, before any connection is made; ClsSocketHttp reads it when it opens and connects.
#pragma once

#include "core/base/string2.h"

// The proxy host; empty means no proxy.
extern ClsString g_strProxy;
// The proxy port; 0 when none was given (connections then use 80).
extern int g_nProxyPort;

// Reads one proxy value of the form "[http://][user:password@]host[:port][/path]" into host and port. False
// (host empty, port 0) for a value that names no usable HTTP proxy: empty, another scheme (an "https://"
// proxy included), no host, or a port that is not a number up to 65535. Credentials are dropped: connections
// do not authenticate to a proxy.
bool ParseProxyValue(char const* value, ClsString& host, int& port);

// Sets g_strProxy and g_nProxyPort from the first of https_proxy, HTTPS_PROXY, http_proxy and HTTP_PROXY that
// is set and not empty; both are cleared when none is or when it names no usable proxy.
void ReadProxySettings();
