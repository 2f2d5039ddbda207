// What the server counts a client's address as: the request server keys its turns, its shares and the caps of an
// address by it, and hands it to the handlers, whose throttles count by it too.
#pragma once

#include "core/base/string2.h"

// An IPv4 address as it is; an IPv6 address as its /64 ("2001:db8:1:2::/64"), which a provider gives one customer
// whole: counted one by one, its addresses would let one client take the share of billions. An IPv4 address
// written in IPv6 ("::ffff:192.0.2.1") is the IPv4 address. A text that reads as neither comes back as it is.
ClsString ClientNetwork(ClsString const& address);
