// The proxy tunnel of ClsSocketHttp: through the system's HTTP proxy an HTTPS connection first asks for
// "CONNECT host:443", and TLS with the origin starts inside the tunnel once the proxy agrees.
#include "core/net/socketHttp.h"

#include <cstring>

// The proxy is asked for a tunnel to the origin; TLS with the origin then runs inside it.
void ClsSocketHttp::RequestTunnel()
{
    ClsString authority;
    authority.Format("%s:%d", static_cast<char const*>(m_hostName), TargetPort());
    if (strpbrk(authority, " \t\r\n")) {
        ReportConnect(-1);
        return;
    }
    m_tunnelPending = 1;
    ClsString text;
    text.Format("CONNECT %s %s\r\nHost: %s\r\n\r\n", static_cast<char const*>(authority),
        static_cast<char const*>(m_version.ToString()), static_cast<char const*>(authority));
    if (!Transmit(text, nullptr, 0)) {
        m_tunnelPending = 0;
        ReportConnect(-1);
    }
}

// The proxy's reply to the CONNECT has been read.
void ClsSocketHttp::TunnelReplied(bool ok)
{
    m_tunnelPending = 0;
    int status = m_response.status;
    m_response = ClsHttpResponse();
    FreeIncoming();
    TunnelEstablished(ok, status);
}

void ClsSocketHttp::TunnelEstablished(bool ok, int status)
{
    if (ok && status >= 200 && status <= 299) {
        // Failures are reported through OnSecure.
        Secure(m_hostName, s_timeout);
        return;
    }
    Alive alive(*this);
    ReportConnect(-1);
    if (alive)
        Close(s_timeout);
}
