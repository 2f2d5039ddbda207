// ClsRequestServer, the server's HTTPS endpoint: it listens on one address and port, accepts every connection
// (kept alive between requests), reads each request whole and answers it through ClsServerDispatcher before it
// reads the next one from that connection. Everything runs on the thread that polls the sockets
// (ClsSocket::Poll), which is the server's one thread. TLS takes "./fullchain.pem" and "./privkey.pem" of the
// working folder (ClsSocket's server context).
#pragma once

#include "core/base/list.h"
#include "core/net/socketHttp.h"
#include "server/dispatcher.h"

class ClsRequestServer : public ClsSocketHttpTarget {
public:
    ClsRequestServer();
    // Closes every connection at once.
    ~ClsRequestServer();
    ClsRequestServer(ClsRequestServer const&) = delete;
    ClsRequestServer& operator=(ClsRequestServer const&) = delete;

    // Listens on the dotted IPv4 address and the port (0: one the system chooses). False when the address does
    // not read, the TLS files cannot be used or the port cannot be taken.
    [[nodiscard]] bool Listen(ClsString const& address, int port);
    // The port listened on.
    unsigned short Port() const { return m_listener.GetLocalPort(); }
    // The connections held now.
    unsigned long Connections() const { return m_connections.GetCount(); }
    // Deletes the connections that have ended. A connection may end inside any of its own calls, so it is
    // deleted here, between two polls, never from its own notification.
    void ForgetEnded();

    // ClsSocketHttpTarget
    void OnListen(void* user, int result) override;
    void OnReceivedRequest(void* user, bool ok, ClsHttpRequest* request, unsigned char* body, unsigned long length,
        bool& release) override;

private:
    ClsSocketHttp m_listener;
    ClsList<ClsSocketHttp*> m_connections; // owned
    ClsServerDispatcher m_dispatcher;
};
