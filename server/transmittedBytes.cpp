#include "server/transmittedBytes.h"

// The system's own header: the C library's tcp_info lacks the byte counts. It cannot stand beside
// <netinet/tcp.h>, hence this file, compiled on its own.
#include <cstddef>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

unsigned long long TransmittedBytes(int descriptor)
{
    tcp_info info {};
    socklen_t size = sizeof info;
    if (descriptor < 0 || getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &size) != 0
        || size < offsetof(tcp_info, tcpi_bytes_retrans) + sizeof info.tcpi_bytes_retrans)
        return 0;
    // Sent again, a byte shows only that the peer did not acknowledge it.
    return info.tcpi_bytes_sent - info.tcpi_bytes_retrans;
}
