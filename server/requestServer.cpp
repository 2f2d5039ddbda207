#include "server/requestServer.h"

#include "core/base/trace.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

ClsRequestServer::ClsRequestServer()
{
    m_listener.SetTarget(this, nullptr);
}

ClsRequestServer::~ClsRequestServer()
{
    for (ClsSocketHttp* connection : m_connections) {
        connection->SetTarget(nullptr, nullptr);
        delete connection;
    }
    m_listener.SetTarget(nullptr, nullptr);
}

bool ClsRequestServer::Listen(ClsString const& address, int port)
{
    in_addr parsed {};
    if (inet_pton(AF_INET, address, &parsed) != 1) {
        Trace("Error: \"%s\" is no IPv4 address\n", static_cast<char const*>(address));
        return false;
    }
    m_listener.SetListenAddress(ntohl(parsed.s_addr));
    return m_listener.Open(true, true) && m_listener.Listen(port);
}

void ClsRequestServer::OnListen(void*, int result)
{
    if (result != 0)
        return;
    auto* connection = new ClsSocketHttp;
    connection->SetTarget(this, connection);
    connection->SetBodyLimit(ClsServerDispatcher::s_nUploadLimit);
    m_connections.AddTail(connection);
    // A connection that could not be taken is released; ForgetEnded deletes it.
    if (!m_listener.Accept(*connection)) {
        connection->Close3();
        return;
    }
    // A reply goes out as its header and then its body; held back until the client acknowledges the header,
    // which it delays, the body would wait some 40 ms.
    int on = 1;
    setsockopt(connection->GetDescriptor(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void ClsRequestServer::OnReceivedRequest(
    void* user, bool ok, ClsHttpRequest* request, unsigned char* body, unsigned long length, bool&)
{
    // A request that could not be read whole ends its connection, which the connection does itself.
    if (!ok || !request)
        return;
    auto* connection = static_cast<ClsSocketHttp*>(user);
    ClsHttpResponse response;
    ClsString text;
    m_dispatcher.Handle(*request, body, length, connection->GetAddress(ClsSocket::eLocalOrPeer), response, text);
    // A request sent before the last reply was out cannot be answered in turn: the connection ends, and the
    // client sees it end and asks again.
    if (connection->IsSending()) {
        connection->Close(60000);
        return;
    }
    unsigned long const size = text.Length();
    unsigned char* reply = nullptr;
    if (size > 0) {
        reply = static_cast<unsigned char*>(malloc(size));
        if (!reply) {
            connection->Close(60000);
            return;
        }
        memcpy(reply, static_cast<char const*>(text), size);
    }
    // From here the reply is the connection's, sent or not.
    if (!connection->SendResponse(response, reply, size))
        connection->Close(60000);
}

void ClsRequestServer::ForgetEnded()
{
    for (auto* node = m_connections.GetHead(); node;) {
        auto* next = node->next;
        if (node->data->GetDescriptor() < 0) {
            delete node->data;
            m_connections.Remove(node);
        }
        node = next;
    }
}
