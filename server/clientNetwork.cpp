/*
 * Turns a client's address into the network it is counted by: IPv4 whole, IPv6 cut to its /64.
 */
#include "server/clientNetwork.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

ClsString ClientNetwork(ClsString const& address)
{
    in6_addr parsed {};
    if (inet_pton(AF_INET6, address, &parsed) != 1)
        return address;
    char text[INET6_ADDRSTRLEN + 4];
    if (IN6_IS_ADDR_V4MAPPED(&parsed)) {
        if (!inet_ntop(AF_INET, parsed.s6_addr + 12, text, sizeof text))
            return address;
        return ClsString(text);
    }
    // Zeroing the low 8 bytes keeps only the 64-bit prefix.
    memset(parsed.s6_addr + 8, 0, 8);
    if (!inet_ntop(AF_INET6, &parsed, text, INET6_ADDRSTRLEN))
        return address;
    strcat(text, "/64");
    return ClsString(text);
}
