#include "data/commerce/emailer.h"

#include "core/base/trace.h"
#include "core/system/time2.h"
#include "data/settings.h"

#include <cstring>
#include <iterator>
#include <utility>

ClsEmailer* ClsEmailer::s_pSingleton = nullptr;
ClsEmailer::Sink ClsEmailer::s_sink;

namespace {

constexpr char s_queueFailed[] = "Error: Emailer failed to add email to queue. Email lost\n";
constexpr char s_noServer[] = "Emailer has no mail server set (email_server). Email not sent\n";
constexpr char s_connectFailed[] = "Error: Emailer failed to connect to server. Email queued\n";
constexpr char s_sendInterrupted[] = "Error: Emailer failed to send email to server. Email queued\n";
constexpr char s_sendFailed[] = "Error: Emailer failed to send email to server. Email lost\n";
constexpr char s_closeFailedLost[] = "Error: Emailer failed to close connection to server. Email lost\n";
constexpr char s_closeFailedSent[] = "Error: Emailer failed to close connection to server. Email sent\n";

// Whether the server answered the mail with a refusal, as against the connection failing under it: only a
// refusal has a last reply outside 200 to 399.
bool Refused(ClsSocketSmtp const& smtp)
{
    auto const* last = smtp.GetReplies().GetTail();
    return last && (last->data.code < 200 || last->data.code > 399);
}

} // namespace

ClsString EnvelopeAddress(ClsString const& address)
{
    char const* text = address;
    char const* open = strrchr(text, '<');
    char const* close = open ? strchr(open, '>') : nullptr;
    if (open && close)
        return ClsString(open, static_cast<unsigned long>(close - open + 1));
    ClsString bare = address;
    bare.Trim(false);
    return "<" + bare + ">";
}

ClsEmailer::ClsEmailer()
{
    m_smtp.SetTarget(this, nullptr);
}

ClsEmailer::~ClsEmailer()
{
    m_smtp.SetTarget(nullptr, nullptr);
    for (size_t i = m_queue.GetCount(); i > 0; i--)
        Trace("%s", s_sendFailed);
}

ClsEmailer* ClsEmailer::GetSingleton()
{
    if (!s_pSingleton)
        s_pSingleton = new ClsEmailer;
    return s_pSingleton;
}

void ClsEmailer::Free()
{
    delete s_pSingleton;
    s_pSingleton = nullptr;
}

void ClsEmailer::Tick()
{
    ClsEmailer* emailer = s_pSingleton;
    if (!emailer || !emailer->m_bTryLater || emailer->m_bSession || ClsTime::GetMilliseconds() < emailer->m_nTryAt)
        return;
    emailer->m_bTryLater = false;
    emailer->Start();
}

bool ClsEmailer::SendEmail(ClsString const& from, ClsString const& to, ClsString const& text)
{
    if (s_sink) {
        if (s_sink(from, to, text))
            return true;
        Trace("%s", s_queueFailed);
        return false;
    }
    ClsString server;
    if (!ClsSettings::GetSingleton()->Get("email_server", server) || server.IsEmpty()) {
        Trace("%s", s_noServer);
        return true;
    }
    Mail mail { from, to, text };
    bool const fits = m_queue.GetCount() < s_nQueuedMails && mail.Size() <= s_nQueuedBytes - m_nQueuedBytes;
    if (!fits || !m_queue.AddTail(mail)) {
        Trace("%s", s_queueFailed);
        return false;
    }
    m_nQueuedBytes += m_queue.GetTail()->data.Size();
    // A mail queued is not lost: a connection that cannot start now is tried again later.
    if (!m_bSession && !m_bTryLater)
        Start();
    return true;
}

bool ClsEmailer::Start()
{
    if (m_bSession || m_queue.IsEmpty())
        return true;
    m_bTryLater = false;
    // What is left of the last session (an orderly close still under way) gives way to the new one.
    m_smtp.Close3();
    if (!m_smtp.Open(true, true, true)) {
        FailedForNow(s_connectFailed);
        return false;
    }
    ClsString server;
    ClsString user;
    ClsString password;
    ClsSettings* settings = ClsSettings::GetSingleton();
    settings->Get("email_server", server);
    settings->Get("email_username", user);
    settings->Get("email_password", password);
    // Before the call: a connection refused at once is reported inside it.
    m_bSession = true;
    if (!m_smtp.Connect(server, user, password)) {
        m_smtp.Close3();
        m_bSession = false;
        FailedForNow(s_connectFailed);
        return false;
    }
    return true;
}

void ClsEmailer::OnConnect(void*, bool ok)
{
    if (!m_bSession || m_queue.IsEmpty())
        return Abandon();
    if (!ok) {
        Abandon();
        return FailedForNow(s_connectFailed);
    }
    Mail const& mail = m_queue.GetHead()->data;
    if (m_smtp.SendEmail(EnvelopeAddress(mail.from), EnvelopeAddress(mail.to), mail.text))
        return;
    // The mail itself cannot be handed over (an address with a line break): no later try would do better.
    Trace("%s", s_sendFailed);
    DropHead();
    if (!m_smtp.Close()) {
        Trace("%s", s_closeFailedLost);
        Abandon();
        StartLater(0);
    }
}

void ClsEmailer::OnSentEmail(void*, bool ok)
{
    if (!m_bSession || m_queue.IsEmpty())
        return Abandon();
    if (!ok && !Refused(m_smtp)) {
        // The connection failed under the mail, which may or may not have arrived: it is sent again rather than
        // lost.
        Abandon();
        return FailedForNow(s_sendInterrupted);
    }
    if (!ok)
        Trace("%s", s_sendFailed);
    DropHead();
    if (!m_smtp.Close()) {
        Trace("%s", s_closeFailedSent);
        Abandon();
        StartLater(0);
    }
}

void ClsEmailer::OnClose(void*, bool ok)
{
    if (!ok)
        Trace("%s", s_closeFailedSent);
    if (!m_bSession)
        return;
    m_bSession = false;
    // A server that hung up on a logged-in session before the mail was handed over: the mail is still queued.
    StartNext();
}

void ClsEmailer::FailedForNow(char const* trace)
{
    m_nFailures++;
    if (m_nFailures <= static_cast<int>(std::size(s_retryDelays))) {
        Trace("%s", trace);
        StartLater(s_retryDelays[m_nFailures - 1]);
        return;
    }
    Trace("%s", s_sendFailed);
    DropHead();
    // From the poll loop, not from inside the failing connection's own report.
    StartLater(0);
}

void ClsEmailer::DropHead()
{
    if (!m_queue.IsEmpty()) {
        m_nQueuedBytes -= m_queue.GetHead()->data.Size();
        m_queue.RemoveHead();
    }
    m_nFailures = 0;
}

void ClsEmailer::StartLater(unsigned long long delay)
{
    if (m_queue.IsEmpty())
        return;
    m_bTryLater = true;
    m_nTryAt = ClsTime::GetMilliseconds() + delay;
}

void ClsEmailer::StartNext()
{
    if (!m_bTryLater)
        Start();
}

void ClsEmailer::Abandon()
{
    m_smtp.Close3();
    m_bSession = false;
}

void ClsEmailer::SetSinkForTesting(Sink sink)
{
    s_sink = std::move(sink);
}
