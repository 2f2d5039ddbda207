// The send and receive steps of ClsSocket: one call moves what the system (or TLS) takes at once, parks
// itself when nothing can move, and reports through OnSend or OnReceive; a peer's end starts the orderly
// close.
#include "core/net/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

// Send and Receive keep the buffer, length, start time and timeout in the socket, so a parked
// Send2 or Receive2 retries the same request when it resumes.
bool ClsSocket::Send(void const* data, int length, unsigned long timeout)
{
    m_sendBuffer = data;
    m_sendLength = length;
    m_startTime = Now();
    m_timeout = timeout;
    return Send2(false);
}

bool ClsSocket::SendTo(void const* data, int length, unsigned long address, unsigned short port, unsigned long timeout)
{
    // The target is kept in host byte order and used only by the sendto path of Send2, that is
    // only while the socket is not connected.
    m_targetAddress = address;
    m_targetPort = port;
    return Send(data, length, timeout);
}

bool ClsSocket::Send2(bool timedOut)
{
    // A timed-out wait reports -1 through OnSend; the receive side reports -2.
    if (timedOut) {
        OnSend(-1);
        return false;
    }
    if (m_secure && m_pSSL) {
        // Both are cleared so that SSL_get_error judges this call alone and an SSL_ERROR_SYSCALL
        // finds its own errno.
        ERR_clear_error();
        errno = 0;
        int sent = SSL_write(m_pSSL.get(), m_sendBuffer, m_sendLength);
        if (sent > 0) {
            m_sendBuffer = nullptr;
            OnSend(sent);
            return true;
        }
        int reason = SSL_get_error(m_pSSL.get(), sent);
        // SSL_write may have to read from the peer first, so the wait can be for readability as
        // well as for writability.
        if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
            return Wait(&ClsSocket::Send2, reason == SSL_ERROR_WANT_READ, &ClsSocket::OnSend);
        }
        OnSend(ErrorResult(Error("SSL_write", reason != SSL_ERROR_SYSCALL)));
        return false;
    }
    ssize_t sent;
    if (m_connected) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE; the count may be less than the length, and OnSend gets what went out.
        sent = send(m_descriptor, m_sendBuffer, static_cast<size_t>(m_sendLength), MSG_NOSIGNAL);
    } else {
        sockaddr_in target {};
        target.sin_family = AF_INET;
        // Host to network order: the address 0x7F000001 goes on the wire as 127.0.0.1.
        target.sin_addr.s_addr = htonl(static_cast<uint32_t>(m_targetAddress));
        target.sin_port = htons(m_targetPort);
        sent = sendto(m_descriptor, m_sendBuffer, static_cast<size_t>(m_sendLength), MSG_NOSIGNAL,
            reinterpret_cast<sockaddr*>(&target), sizeof target);
    }
    if (sent >= 0) {
        m_sendBuffer = nullptr;
        OnSend(static_cast<int>(sent));
        return true;
    }
    if (WouldBlock(errno)) {
        return Wait(&ClsSocket::Send2, false, &ClsSocket::OnSend);
    }
    OnSend(ErrorResult(Error("send", false)));
    return false;
}

bool ClsSocket::Receive(void* buffer, int length, unsigned long timeout)
{
    m_receiveBuffer = buffer;
    m_receiveLength = length;
    m_startTime = Now();
    m_timeout = timeout;
    return Receive2(false);
}

bool ClsSocket::ReceiveFrom(void* buffer, int length, unsigned long address, unsigned long timeout)
{
    m_address = address;
    return Receive(buffer, length, timeout);
}

bool ClsSocket::Receive2(bool timedOut)
{
    // A timed-out receive reports -2 to OnReceive on a connected socket; on any other socket it
    // ends the socket with Close3 and OnClose(-2).
    if (timedOut) {
        if (m_connected) {
            OnReceive(-2);
        } else {
            Close3();
            OnClose(-2);
        }
        return false;
    }
    // Once the write side is shut, resumed reads go to Drain and not into the caller's buffer.
    if (m_draining)
        return Drain();
    unsigned long code;
    if (m_secure && m_pSSL) {
        ERR_clear_error();
        errno = 0;
        int received = SSL_read(m_pSSL.get(), m_receiveBuffer, m_receiveLength);
        if (received > 0) {
            m_receiveBuffer = nullptr;
            m_bytesReceived += static_cast<unsigned long long>(received);
            OnReceive(received);
            return true;
        }
        int reason = SSL_get_error(m_pSSL.get(), received);
        if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
            return Wait(&ClsSocket::Receive2, reason == SSL_ERROR_WANT_READ, &ClsSocket::OnReceive);
        }
        // The peer's close_notify ends the read and starts the orderly close.
        if (reason == SSL_ERROR_ZERO_RETURN) {
            m_peerClosed = true;
            return Close2(false);
        }
        code = Error("SSL_read", reason != SSL_ERROR_SYSCALL);
    } else {
        ssize_t received;
        if (m_connected || m_shutDown) {
            received = recv(m_descriptor, m_receiveBuffer, static_cast<size_t>(m_receiveLength), 0);
        } else {
            sockaddr_in source {};
            source.sin_family = AF_INET;
            source.sin_addr.s_addr = htonl(static_cast<uint32_t>(m_address));
            socklen_t size = sizeof source;
            // recvfrom overwrites the source; size goes in as the structure's size and comes back
            // as the size of the sender's address.
            received = recvfrom(m_descriptor, m_receiveBuffer, static_cast<size_t>(m_receiveLength), 0,
                reinterpret_cast<sockaddr*>(&source), &size);
            if (received >= 0) {
                // The sender is kept in host order for the caller: port bytes 0x1F 0x90 give 8080.
                m_address = ntohl(source.sin_addr.s_addr);
                m_port = ntohs(source.sin_port);
            }
        }
        // An empty datagram is a message of its own; only a stream ends with 0 bytes.
        if (received > 0 || (received == 0 && !m_stream)) {
            m_receiveBuffer = nullptr;
            m_bytesReceived += static_cast<unsigned long long>(received);
            OnReceive(static_cast<int>(received));
            return true;
        }
        // The peer's end goes to Close2 and not to OnReceive.
        if (received == 0) {
            m_peerClosed = true;
            return Close2(false);
        }
        if (WouldBlock(errno)) {
            return Wait(&ClsSocket::Receive2, true, &ClsSocket::OnReceive);
        }
        code = Error("receive", false);
    }
    // During a shutdown a failed read ends the close itself and is reported through OnClose
    // instead of OnReceive.
    if (m_shutDown) {
        Close3();
        OnClose(ErrorResult(code));
    } else {
        OnReceive(ErrorResult(code));
    }
    return false;
}

// After the write side is shut, whatever still arrives is read and dropped until the peer closes, so the
// final close() does not reset a connection whose peer is still talking.
bool ClsSocket::Drain()
{
    char scratch[4096];
    for (;;) {
        // Each round drops up to 4096 bytes and reads again, until the stream ends or nothing more
        // is waiting.
        ssize_t received = recv(m_descriptor, scratch, sizeof scratch, 0);
        if (received > 0)
            continue;
        if (received == 0) {
            m_peerClosed = true;
            return Close2(false);
        }
        if (WouldBlock(errno)) {
            // The wait resumes in Receive2, which sees m_draining and comes back here; no reporter
            // is passed.
            return Wait(&ClsSocket::Receive2, true, nullptr);
        }
        unsigned long code = Error("receive", false);
        Close3();
        OnClose(ErrorResult(code));
        return false;
    }
}
