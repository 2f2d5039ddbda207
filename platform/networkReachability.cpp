/*
 * Lists the system's interfaces once, scans them for one that is up, running, not the loopback and
 * holding a routable address, and frees the list before answering.
 */
#include "platform/networkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

// 169.254.0.0/16 and fe80::/10 are given to a link with no network behind it.
bool IsRoutableAddress(sockaddr const* address)
{
    if (!address)
        return false;
    if (address->sa_family == AF_INET) {
        in_addr_t const ip = ntohl(reinterpret_cast<sockaddr_in const*>(address)->sin_addr.s_addr);
        return (ip >> 16) != 0xa9fe;
    }
    if (address->sa_family == AF_INET6)
        return !IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<sockaddr_in6 const*>(address)->sin6_addr);
    return false;
}

} // namespace

bool AnyInterfaceOnline(ifaddrs const* interfaces)
{
    unsigned const wanted = IFF_UP | IFF_RUNNING;
    for (ifaddrs const* entry = interfaces; entry; entry = entry->ifa_next) {
        // With the loopback bit in the mask, an up, running loopback never equals wanted and is
        // skipped.
        if ((entry->ifa_flags & (wanted | IFF_LOOPBACK)) == wanted && IsRoutableAddress(entry->ifa_addr))
            return true;
    }
    return false;
}

bool NetworkAvailableNow()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool const online = AnyInterfaceOnline(interfaces);
    freeifaddrs(interfaces);
    return online;
}
