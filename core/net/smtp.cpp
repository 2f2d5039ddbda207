#include "core/net/smtp.h"

#include "core/base/trace.h"
#include "core/base/utilities.h"
#include "core/formats/codecs.h"
#include "core/net/hostPort.h"
#include "core/system/datetime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace {

int s_implicitTlsPort = 465;
int s_submissionPort = 587;
constexpr unsigned long s_smtpTimeout = 60000;
unsigned char s_smtpLineEnd[] = { '\r', '\n' };

bool HasLineBreak(ClsString const& text)
{
    return strpbrk(text, "\r\n") != nullptr;
}

// The mail as SMTP carries it: every line ends in CRLF, a line that starts with "." gets another one so the
// server does not take it for the end, and the lone "." ends the text.
ClsString WireText(ClsString const& text)
{
    ClsString wire;
    char const* p = text;
    size_t length = text.Length();
    size_t i = 0;
    bool lineStart = true;
    while (i < length) {
        if (lineStart && p[i] == '.')
            wire.Append(".");
        size_t run = strcspn(p + i, "\r\n");
        if (run > length - i)
            run = length - i;
        wire.Append(ClsString(p + i, static_cast<unsigned long>(run)));
        i += run;
        if (i >= length) {
            lineStart = false;
            break;
        }
        i += (p[i] == '\r' && i + 1 < length && p[i + 1] == '\n') ? 2 : 1;
        wire.Append("\r\n");
        lineStart = true;
    }
    if (!lineStart)
        wire.Append("\r\n");
    wire.Append(".\r\n");
    return wire;
}

} // namespace

void ClsSocketSmtp::SetPorts(int implicitTls, int submission)
{
    s_implicitTlsPort = implicitTls;
    s_submissionPort = submission;
}

ClsSocketSmtp::ClsSocketSmtp() = default;

ClsSocketSmtp::~ClsSocketSmtp()
{
    m_replies.RemoveAll();
}

void ClsSocketSmtp::SetTarget(ClsSocketSmtpTarget* target, void* user)
{
    m_pTarget = target;
    m_pUser = user;
}

bool ClsSocketSmtp::Connect(ClsString const& host, ClsString const& user, ClsString const& password)
{
    int port = 0;
    if (!SplitHostPort(host, m_host, port)) {
        Trace("Error: No mail server host and port in \"%s\"\n", static_cast<char const*>(host));
        return false;
    }
    if (port == 0)
        port = IsSecure() ? s_implicitTlsPort : s_submissionPort;
    m_user = user;
    m_password = password;
    m_state = eConnecting;
    m_startTlsOffered = false;
    m_reported = false;
    m_replies.RemoveAll();
    m_replyLength = 0;
    m_replyEnded = true;
    // A failed connect is reported through OnConnect, which ends the dialogue and tells the listener.
    (void)ClsSocket::Connect(m_host, port, s_smtpTimeout);
    return true;
}

bool ClsSocketSmtp::SendEmail(ClsString const& from, ClsString const& to, ClsString const& text)
{
    if (m_state != eReady)
        return false;
    // A line break would let an address add commands of its own to the dialogue.
    if (HasLineBreak(from) || HasLineBreak(to)) {
        Trace("Error: mail address holds a line break\n");
        return false;
    }
    m_from = from;
    m_to = to;
    m_text = WireText(text);
    m_reported = false;
    return Step("MAIL FROM:" + from, eMailFromSent);
}

bool ClsSocketSmtp::Close()
{
    if (m_state == eIdle || m_state == eQuitSent)
        return false;
    m_reported = false;
    return Step("QUIT", eQuitSent);
}

bool ClsSocketSmtp::SendCommand(ClsString const& command)
{
    m_command = command + "\r\n";
    return SendText(m_command);
}

bool ClsSocketSmtp::ReceiveSingleReply()
{
    return ReceiveDataUntilDelimiter(s_smtpLineEnd, sizeof s_smtpLineEnd, 65536);
}

bool ClsSocketSmtp::Step(ClsString const& command, eState next)
{
    m_state = next;
    if (!SendCommand(command))
        return false;
    return ReceiveSingleReply();
}

void ClsSocketSmtp::OnConnect(int result)
{
    if (m_state != eConnecting)
        return;
    if (result == 0 && ReceiveSingleReply())
        return;
    Fail();
}

void ClsSocketSmtp::OnSecure(int result)
{
    if (m_state != eStartingTls)
        return;
    if (result != 0 || !Step(ClsString("EHLO ") + s_relayHostName, eEhloSent))
        Fail();
}

void ClsSocketSmtp::OnReceivedData(bool ok, unsigned long length, unsigned char* data)
{
    ClsString line;
    if (data)
        line = ClsString(reinterpret_cast<char const*>(data), length);
    free(data);
    int code = 0;
    char separator = 0;
    if (!ok || length < 4 || sscanf(line, "%3d%c", &code, &separator) != 2 || line[0] < '0' || line[0] > '9') {
        Fail();
        return;
    }
    if (m_replyEnded) {
        m_replies.RemoveAll();
        m_replyLength = 0;
        m_replyEnded = false;
    }
    m_replyLength += length + sizeof s_smtpLineEnd;
    if (m_replyLength > s_replyLimit) {
        Trace("Error: the mail server's reply is longer than %lu bytes\n", s_replyLimit);
        Fail();
        return;
    }
    ClsSmtpReply reply;
    reply.code = code;
    reply.text = line.Mid(4);
    m_replies.AddTail(reply);
    m_replyEnded = separator != '-';
    if (m_state == eEhloSent && strcasecmp(reply.text, "STARTTLS") == 0)
        m_startTlsOffered = true;
    if (separator == '-') {
        if (!ReceiveSingleReply())
            Fail();
        return;
    }
    if (code < 200 || code > 399) {
        Fail();
        return;
    }
    Advance();
}

void ClsSocketSmtp::Advance()
{
    bool started = true;
    switch (m_state) {
    case eConnecting:
        m_startTlsOffered = false;
        started = Step(ClsString("EHLO ") + s_relayHostName, eEhloSent);
        break;
    case eEhloSent:
        if (IsSecure()) {
            started = Step("AUTH LOGIN", eAuthSent);
        } else if (m_startTlsOffered) {
            started = Step("STARTTLS", eStartTlsSent);
        } else {
            Trace("Error: the mail server offers no TLS; the password is not sent\n");
            started = false;
        }
        break;
    case eStartTlsSent:
        m_state = eStartingTls;
        m_startTlsOffered = false;
        // The handshake reports through OnSecure, which sends the second EHLO.
        Secure(m_host, s_smtpTimeout);
        return;
    case eAuthSent:
        started = Step(base64(m_user), eUserSent);
        break;
    case eUserSent:
        started = Step(base64(m_password), ePasswordSent);
        break;
    case ePasswordSent:
        m_state = eReady;
        if (m_pTarget)
            m_pTarget->OnConnect(m_pUser, true);
        return;
    case eMailFromSent:
        started = Step("RCPT TO:" + m_to, eRcptSent);
        break;
    case eRcptSent:
        started = Step("DATA", eDataSent);
        break;
    case eDataSent:
        m_state = eTextSent;
        started = SendText(m_text) && ReceiveSingleReply();
        break;
    case eTextSent:
        m_state = eReady;
        if (m_pTarget)
            m_pTarget->OnSentEmail(m_pUser, true);
        return;
    case eQuitSent: {
        m_state = eIdle;
        // A server that hangs up right after its reply can make the socket's own close fail; the session
        // has ended all the same.
        bool closed = ClsSocket::Close(s_smtpTimeout) || GetDescriptor() < 0;
        if (m_pTarget)
            m_pTarget->OnClose(m_pUser, closed);
        return;
    }
    default:
        return;
    }
    if (!started)
        Fail();
}

// A refused reply, or a command or read that could not start: reported once, through the slot of the phase.
void ClsSocketSmtp::Fail()
{
    if (m_reported)
        return;
    m_reported = true;
    switch (m_state) {
    case eConnecting:
    case eEhloSent:
    case eAuthSent:
    case eUserSent:
    case ePasswordSent:
    case eStartTlsSent:
    case eStartingTls:
        if (m_pTarget)
            m_pTarget->OnConnect(m_pUser, false);
        break;
    case eMailFromSent:
    case eRcptSent:
    case eDataSent:
    case eTextSent:
        if (m_pTarget)
            m_pTarget->OnSentEmail(m_pUser, false);
        break;
    case eQuitSent:
        m_state = eIdle;
        ClsSocket::Close(s_smtpTimeout);
        if (m_pTarget)
            m_pTarget->OnClose(m_pUser, false);
        break;
    default:
        break;
    }
}

// A connection that ends under a command would leave its phase waiting for ever: it is reported as that
// phase's failure, and the session is over.
void ClsSocketSmtp::OnClose(int result)
{
    ClsSocketData::OnClose(result);
    int state = m_state;
    if (state == eIdle)
        return;
    m_state = eIdle;
    bool reported = m_reported;
    m_reported = true;
    if (!m_pTarget || (reported && state != eReady))
        return;
    if (state == eReady || state == eQuitSent)
        m_pTarget->OnClose(m_pUser, result == 0);
    else if (state >= eMailFromSent && state <= eTextSent)
        m_pTarget->OnSentEmail(m_pUser, false);
    else
        m_pTarget->OnConnect(m_pUser, false);
}

void ClsSocketSmtp::OnShutdown(int)
{
    if (!IsAsynchronous())
        return;
    bool quitting = Close();
    if (m_pTarget)
        m_pTarget->OnClose(m_pUser, quitting);
}

namespace {

// Records what the one-shot mailer's socket reports, since it has no caller waiting on slots.
struct ClsOutcome : ClsSocketSmtpTarget {
    bool loggedIn = false;
    bool sent = false;
    void OnConnect(void*, bool ok) override { loggedIn = ok; }
    void OnSentEmail(void*, bool ok) override { sent = ok; }
};

} // namespace

bool EmailData(unsigned char* data, unsigned long length, ClsString subject, ClsString contentType, ClsString fileName,
    ClsString host, ClsString user, ClsString password, ClsString from, ClsString to)
{
    // A line break in a header value would add headers, or a body, of the caller's making.
    for (ClsString const* value : { &subject, &contentType, &fileName, &from, &to }) {
        if (HasLineBreak(*value)) {
            Trace("Error: mail header value holds a line break\n");
            return false;
        }
    }
    if (length > 0x7fffffffUL / 4 * 3)
        return false;
    char* encoded = base64_encode(data, static_cast<int>(length));
    if (!encoded)
        return false;
    // Lines of 76 characters, the most MIME allows.
    char* lines = split_into_lines(encoded, 75);
    free(encoded);
    if (!lines)
        return false;
    ClsSocketSmtp socket;
    ClsOutcome outcome;
    socket.SetTarget(&outcome, nullptr);
    if (!socket.Open(true, false, true)) {
        free(lines);
        return false;
    }
    // On a blocking socket the whole dialogue up to the login runs inside the call; the listener saw how it
    // ended.
    (void)socket.Connect(host, user, password);
    bool sent = false;
    if (outcome.loggedIn) {
        ClsString date = ClsDateTime::GetLocalDateTime().InternetFormat();
        ClsString text;
        text.Format("From: %s\nTo: %s\nDate: %s\nSubject: %s\nMIME-Version: 1.0\nContent-Type: %s\n"
                    "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"%s\"\n\n",
            static_cast<char const*>(from), static_cast<char const*>(to), static_cast<char const*>(date),
            static_cast<char const*>(subject), static_cast<char const*>(contentType),
            static_cast<char const*>(fileName));
        text.Append(lines);
        sent = socket.SendEmail(from, to, text) && outcome.sent;
        socket.Close();
    }
    free(lines);
    socket.Close3();
    return sent;
}
