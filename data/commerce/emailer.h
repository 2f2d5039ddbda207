// ClsEmailer, the server's one mail sender: the records that mail (password resets, feedback, welcomes, upload
// notices) hand it each complete mail, and it sends them in queue order, one SMTP connection per mail, over
// implicit TLS with the certificate verified, to the server and login of the settings "email_server" ("host" or
// "host:port", 465 when no port is given), "email_username" and "email_password".
//
// The queue holds at most s_nQueuedMails mails and s_nQueuedBytes of their texts: a mail beyond either is lost with
// a trace rather than queued, so that however many mails the server is asked for while its mail server is away, its
// memory stays bounded. With no mail server set ("email_server" empty) nothing is queued at all.
//
// A mail leaves the queue only when the server accepted it, refused it, or could not be reached for good: a
// failed connection, TLS handshake or login, or a connection that ends before the server has answered, keeps
// it at the head, and it is tried again 1, 5 and 30 minutes later, then given up. A refusal of MAIL, RCPT or
// DATA is final.
//
// Everything runs on the thread that polls the sockets (the server's poll loop), which also calls Tick; there is
// no lock.
#pragma once

#include "core/base/list.h"
#include "core/base/string2.h"
#include "core/net/smtp.h"

#include <functional>

class ClsEmailer final : public ClsSocketSmtpTarget {
public:
    // Receives one mail: the sender and recipient addresses and the whole text with its headers. True when
    // it took the mail.
    using Sink = std::function<bool(ClsString const& from, ClsString const& to, ClsString const& text)>;

    // The waits before the second, third and fourth try of a mail, in milliseconds.
    static constexpr unsigned long long s_retryDelays[] = { 60000, 300000, 1800000 };
    // The most mails, and the most bytes of their senders, recipients and texts, the queue holds.
    static constexpr size_t s_nQueuedMails = 1000;
    static constexpr unsigned long long s_nQueuedBytes = 16ULL << 20;

    ClsEmailer(ClsEmailer const&) = delete;
    ClsEmailer& operator=(ClsEmailer const&) = delete;

    // Created on the first call.
    static ClsEmailer* GetSingleton();
    // Destroys the instance, its connection and every mail still queued (each traced as lost); the installed
    // sink stays.
    static void Free();
    // Starts the next try when its time has come. The poll loop calls it between polls; without an emailer it
    // does nothing.
    static void Tick();

    // Queues the mail and, when no connection is open and no try is waiting for its time, starts one. True when
    // the mail is queued (or the test sink took it). False when it cannot be, the queue's bounds reached among
    // others: it then traces "Error: Emailer failed to add email to queue. Email lost\n", so no mail pretends to
    // go out. With no mail server set the server is run without mail on purpose: the mail is dropped with a trace
    // saying so, and the result is true, so that what mails (a sign-up, a reset request) is done all the same.
    bool SendEmail(ClsString const& from, ClsString const& to, ClsString const& text);
    // Opens a connection for the mail at the head of the queue. False when it cannot be started; the mail
    // stays queued and is tried again later.
    bool Start();
    // The mails not yet sent, the one being sent included.
    size_t Waiting() const { return m_queue.GetCount(); }
    // Whether a connection is open for the head mail.
    bool Sending() const { return m_bSession; }

    // Test seam: where every mail goes instead of out; an empty sink removes it again.
    static void SetSinkForTesting(Sink sink);

    // ClsSocketSmtpTarget
    void OnConnect(void* user, bool ok) override;
    void OnSentEmail(void* user, bool ok) override;
    void OnClose(void* user, bool ok) override;

private:
    struct Mail {
        ClsString from;
        ClsString to;
        ClsString text;

        unsigned long long Size() const { return from.Length() + to.Length() + text.Length(); }
    };

    ClsEmailer();
    ~ClsEmailer();

    // The head mail could not be sent this time: it is tried again later, or given up after its last try.
    void FailedForNow(char const* trace);
    // The head mail is done with, sent or lost.
    void DropHead();
    // The next try starts from the poll loop once the delay has passed.
    void StartLater(unsigned long long delay);
    // The session ended; the next mail starts at once.
    void StartNext();
    // The session ended abruptly and is not reported any more.
    void Abandon();

    ClsList<Mail> m_queue; // oldest first
    unsigned long long m_nQueuedBytes = 0; // of the mails in m_queue, as Size counts them
    ClsSocketSmtp m_smtp; // its target is this emailer, with no user pointer
    bool m_bSession = false; // a connection is open (or opening) for the head mail
    bool m_bTryLater = false; // a try waits until m_nTryAt
    unsigned long long m_nTryAt = 0; // ClsTime::GetMilliseconds
    int m_nFailures = 0; // of the head mail, passing ones

    static ClsEmailer* s_pSingleton;
    static Sink s_sink;
};

// The address as the SMTP envelope wants it: the part in angle brackets of "Name <address>", or the whole text
// trimmed, in angle brackets.
ClsString EnvelopeAddress(ClsString const& address);
