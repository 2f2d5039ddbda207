// Whether the computer may reach the internet without first setting up a connection, read from its network
// interfaces. The synchronisation queue asks before each server request and skips them while offline.
#pragma once

struct ifaddrs;

// True when an interface of the list other than the loopback is up and running (its link has a carrier) and
// holds an IPv4 or IPv6 address beyond the link-local ones, which an interface gets without any network.
bool AnyInterfaceOnline(ifaddrs const* interfaces);
// The same over the system's interfaces now; false when they cannot be listed.
bool NetworkAvailableNow();
