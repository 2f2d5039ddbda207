// The "host" or "host:port" form in which the program names a server it connects to (the web host, the mail
// server, the payment services' API hosts): the HTTP and SMTP connections split it the same way.
#pragma once

#include "core/base/string2.h"

// Splits "host:port" at its last colon; a host without one keeps port 0, the protocol's own. False for an
// empty host or a port that is not a number from 1 to 65535.
[[nodiscard]] bool SplitHostPort(ClsString const& text, ClsString& host, int& port);
