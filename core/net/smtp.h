// Mail submission over SMTP with AUTH LOGIN: ClsSocketSmtp, one command and one reply at a time, reporting to
// a ClsSocketSmtpTarget (the server's mail queue), and EmailData, which mails one attachment synchronously.
#pragma once

#include "core/base/list.h"
#include "core/base/string2.h"
#include "core/net/socketData.h"

// Called on the thread that polls the sockets (inside the call, for a blocking socket). Each outcome is
// reported once, through the slot of the phase it belongs to.
class ClsSocketSmtpTarget {
public:
    // The login finished (ok) or failed: connection, greeting, TLS, EHLO or credentials refused.
    virtual void OnConnect(void* user, bool ok) { (void)user, (void)ok; }
    // A mail was accepted for delivery (ok) or refused at MAIL FROM, RCPT TO or DATA, or the transfer failed.
    virtual void OnSentEmail(void* user, bool ok) { (void)user, (void)ok; }
    // The session ended: after QUIT, or when the server dropped a connection that was logged in or idle.
    virtual void OnClose(void* user, bool ok) { (void)user, (void)ok; }
};

struct ClsSmtpReply {
    int code = 0;
    ClsString text;
};

// The password only ever travels over TLS: on the implicit-TLS port (465, a socket opened secure) from the
// start, on the submission port (587) after STARTTLS and a second EHLO; a server that offers no STARTTLS
// fails the login. Server certificates are verified as for every TLS connection.
class ClsSocketSmtp : public ClsSocketData {
public:
    enum eState {
        eIdle = 0,
        eConnecting = 1,
        eEhloSent = 2,
        eAuthSent = 3,
        eUserSent = 4,
        ePasswordSent = 5,
        eReady = 6,
        eMailFromSent = 7,
        eRcptSent = 8,
        eDataSent = 9,
        eTextSent = 10,
        eQuitSent = 11,
        eStartTlsSent = 12,
        eStartingTls = 13,
    };

    // The name this program greets the server with: a constant of the deployment, not an address.
    static constexpr char const* s_relayHostName = "localhost";

    ClsSocketSmtp();
    ~ClsSocketSmtp() override;

    void SetTarget(ClsSocketSmtpTarget* target, void* user);
    // Connects to the server on 465 (secure socket) or 587, or on the port of a "host:port" form, and logs in;
    // the certificate must name the host alone. False at once for an empty host or a port that is not a number
    // from 1 to 65535; every later failure arrives as OnConnect(user, false). On a blocking socket the whole
    // login runs inside the call.
    [[nodiscard]] bool Connect(ClsString const& host, ClsString const& user, ClsString const& password);
    // Sends one mail: from and to as the server expects them after "MAIL FROM:" and "RCPT TO:", text the
    // whole mail with its headers (line ends "\n" or "\r\n"); dot-stuffing and the terminating "." are added
    // here. False unless logged in and idle, or when an address holds a line break.
    [[nodiscard]] bool SendEmail(ClsString const& from, ClsString const& to, ClsString const& text);
    // Sends QUIT; the session then ends with OnClose. False when idle or already quitting.
    bool Close();
    using ClsSocketData::Close;
    // Keeps command + CRLF until the next command (the socket sends straight from it) and sends it.
    bool SendCommand(ClsString const& command);
    // Reads one reply line.
    bool ReceiveSingleReply();

    int GetState() const { return m_state; }
    // The lines of the reply received last (or being received), in order: the code and the text after it.
    ClsList<ClsSmtpReply> const& GetReplies() const { return m_replies; }
    // The most a reply may hold, its line ends counted: a server's reply of more lines fails the exchange.
    static constexpr unsigned long s_replyLimit = 65536;

    // Test seam: the ports used instead of 465 and 587.
    static void SetPorts(int implicitTls, int submission);

protected:
    void OnConnect(int result) override;
    void OnSecure(int result) override;
    void OnListen(int) override { }
    void OnClose(int result) override;
    void OnSentData(bool, unsigned long, unsigned char*) override { }
    void OnReceivedData(bool ok, unsigned long length, unsigned char* data) override;
    // Ends the session with QUIT on an asynchronous socket.
    virtual void OnShutdown(int result);

private:
    void Advance();
    void Fail();
    // Sends the command and reads its reply; false when either cannot start.
    bool Step(ClsString const& command, eState next);

    ClsString m_host;
    ClsString m_user;
    ClsString m_password;
    ClsString m_from;
    ClsString m_to;
    ClsString m_text; // as it goes on the wire: CRLF, dot-stuffed, terminated
    ClsString m_command; // the socket sends straight from these bytes, so they stay until the next command
    ClsList<ClsSmtpReply> m_replies; // of one reply: a server decides how many lines it sends
    unsigned long m_replyLength = 0; // the bytes of those lines
    bool m_replyEnded = true; // the next line begins a new reply
    int m_state = eIdle;
    bool m_startTlsOffered = false;
    bool m_reported = false; // the running phase's failure has been reported
    ClsSocketSmtpTarget* m_pTarget = nullptr; // not owned
    void* m_pUser = nullptr;
};

// Mails data as the one base64 attachment of a single-part mail, through a blocking TLS connection to host on
// 465: logs in, sends, quits. True only when the server accepted the mail. Header values holding a line
// break are refused.
bool EmailData(unsigned char* data, unsigned long length, ClsString subject, ClsString contentType, ClsString fileName,
    ClsString host, ClsString user, ClsString password, ClsString from, ClsString to);
