/*
 * Checks AnyInterfaceOnline against hand-built getifaddrs lists. InterfaceList turns each table of
 * name, flags and address text into a chain of ifaddrs nodes, and each case hands that chain to
 * the function by its head. A case is expected online only when an interface that is up and
 * running, not the loopback, carries an IPv4 or IPv6 address outside the link-local ranges.
 */
#include "platform/networkReachability.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

struct Interface {
    char const* name;
    unsigned flags;
    char const* address; // IPv4 or IPv6 text; null for an entry without an address (as AF_PACKET ones are)
};

// The interfaces as getifaddrs lists them, linked in order; the nodes point into the vectors.
class InterfaceList {
public:
    // Both vectors are sized once, before any pointer into them is taken, so the ifa_next links
    // and ifa_addr pointers stay valid for the list's life.
    explicit InterfaceList(std::vector<Interface> const& interfaces)
        : m_nodes(interfaces.size())
        , m_addresses(interfaces.size())
    {
        for (size_t i = 0; i < interfaces.size(); ++i) {
            ifaddrs& node = m_nodes[i];
            node.ifa_name = const_cast<char*>(interfaces[i].name);
            node.ifa_flags = interfaces[i].flags;
            // The last node ends the chain with null, as a getifaddrs list does.
            node.ifa_next = i + 1 < interfaces.size() ? &m_nodes[i + 1] : nullptr;
            // Nodes are value-initialised, so an entry without address text keeps a null ifa_addr.
            if (interfaces[i].address)
                node.ifa_addr = Parse(interfaces[i].address, m_addresses[i]);
        }
    }
    // An empty table gives a null head, which is the "no interfaces" case.
    ifaddrs const* Head() const { return m_nodes.empty() ? nullptr : &m_nodes[0]; }

private:
    static sockaddr* Parse(char const* text, sockaddr_storage& storage)
    {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        if (inet_pton(AF_INET, text, &v4->sin_addr) == 1)
            v4->sin_family = AF_INET;
        else if (inet_pton(AF_INET6, text, &v6->sin6_addr) == 1)
            v6->sin6_family = AF_INET6;
        return reinterpret_cast<sockaddr*>(&storage);
    }

    std::vector<ifaddrs> m_nodes;
    std::vector<sockaddr_storage> m_addresses;
};

// Both flags are needed, so "cable out", with only IFF_UP, and "switched off", with only
// IFF_RUNNING, are both offline.
constexpr unsigned s_online = IFF_UP | IFF_RUNNING;

TEST(NetworkReachability, NeedsAnInterfaceBeyondTheLoopbackWithARoutableAddress)
{
    struct Case {
        char const* name;
        std::vector<Interface> interfaces;
        bool online;
    };
    Case const cases[] = {
        { "no interfaces", {}, false },
        { "loopback only", { { "lo", s_online | IFF_LOOPBACK, "127.0.0.1" }, { "lo", s_online | IFF_LOOPBACK, "::1" } },
            false },
        { "wired", { { "eth0", s_online, "192.168.1.5" } }, true },
        { "IPv6 only", { { "eth0", s_online, "2001:db8::7" } }, true },
        { "cable out", { { "eth0", IFF_UP, "192.168.1.5" } }, false },
        { "switched off", { { "eth0", IFF_RUNNING, "192.168.1.5" } }, false },
        { "link without address", { { "eth0", s_online, nullptr } }, false },
        { "self-assigned IPv4", { { "eth0", s_online, "169.254.10.20" } }, false },
        { "link-local IPv6", { { "eth0", s_online, "fe80::1" } }, false },
        { "wireless among others",
            { { "lo", s_online | IFF_LOOPBACK, "127.0.0.1" }, { "eth0", IFF_UP, "10.0.0.9" },
                { "wlan0", s_online, nullptr }, { "wlan0", s_online, "fe80::2" }, { "wlan0", s_online, "10.0.0.2" } },
            true },
    };
    // "wireless among others" is online only through its last wlan0 entry, since every entry
    // before it falls short.
    for (Case const& c : cases) {
        InterfaceList list(c.interfaces);
        EXPECT_EQ(AnyInterfaceOnline(list.Head()), c.online) << c.name;
    }
}

} // namespace
