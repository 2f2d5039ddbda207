/*
 * Checks how ClientNetwork groups addresses: an IPv6 address becomes its /64 prefix, while an IPv4
 * address or an IPv4-mapped IPv6 address becomes the plain IPv4 address. An empty address stays
 * empty.
 */
#include "server/clientNetwork.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientNetworkTest, AnIPv6AddressCountsAsItsSlash64AndAnIPv4AddressAsItself)
{
    struct {
        char const* address;
        char const* network;
    } const cases[] = {
        { "127.0.0.1", "127.0.0.1" },
        { "2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64" },
        { "2001:db8:1:2::ffff", "2001:db8:1:2::/64" },
        { "2001:db8:1:3::1", "2001:db8:1:3::/64" },
        { "fe80::1", "fe80::/64" },
        { "::ffff:192.0.2.1", "192.0.2.1" },
        { "", "" },
    };
    // The result is cast to char const* so that EXPECT_STREQ compares text. On a failure, the
    // input address is streamed as the message.
    for (auto const& c : cases)
        EXPECT_STREQ(static_cast<char const*>(ClientNetwork(c.address)), c.network) << c.address;
}

} // namespace
