// Ports on 127.0.0.1 for the network tests and their peers: binding to a port the system picks, a port that
// refuses connections, a port kept for a program that is told its number, and waiting until something listens
// on a port.
// Plain POSIX sockets, so the peers built on it share no code with what the tests check.
#pragma once

#include "tests/support/core/patience.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline sockaddr_in LoopbackAddress(unsigned short port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Binds the socket to a loopback port the system chooses; returns that port, 0 when the bind failed.
inline unsigned short BindLoopback(int descriptor)
{
    sockaddr_in address = LoopbackAddress(0);
    if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 0;
    socklen_t size = sizeof address;
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// A port that refuses connections: bound, never listening, held for the life of the object.
class RefusingPort {
public:
    RefusingPort()
        : m_descriptor(socket(AF_INET, SOCK_STREAM, 0))
        , m_port(BindLoopback(m_descriptor))
    {
    }
    ~RefusingPort() { close(m_descriptor); }
    RefusingPort(RefusingPort const&) = delete;
    RefusingPort& operator=(RefusingPort const&) = delete;

    unsigned short Port() const { return m_port; }

private:
    int m_descriptor;
    unsigned short m_port;
};

// A port for a program that cannot pick one itself and report it (tinyproxy, openssl s_server). Bound with
// SO_REUSEADDR and never listening, for the life of the object: the system gives it to no other bind of port 0,
// so a suite running beside cannot take it first, while the program, which binds with SO_REUSEADDR as servers
// do, can still listen on it. Whatever listens there is the program told.
class HeldPort {
public:
    HeldPort()
        : m_descriptor(socket(AF_INET, SOCK_STREAM, 0))
    {
        int const on = 1;
        if (setsockopt(m_descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0)
            m_port = BindLoopback(m_descriptor);
    }
    ~HeldPort() { close(m_descriptor); }
    HeldPort(HeldPort const&) = delete;
    HeldPort& operator=(HeldPort const&) = delete;

    // 0 when none could be bound.
    unsigned short Port() const { return m_port; }

private:
    int m_descriptor;
    unsigned short m_port = 0;
};

// Waits until something accepts connections on the loopback port.
inline bool WaitForPort(unsigned short port, int milliseconds = kPatienceMs)
{
    sockaddr_in const address = LoopbackAddress(port);
    for (int waited = 0; waited < milliseconds; waited += 20) {
        int probe = socket(AF_INET, SOCK_STREAM, 0);
        bool open = connect(probe, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0;
        close(probe);
        if (open)
            return true;
        usleep(20000);
    }
    return false;
}
