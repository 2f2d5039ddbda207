// ClsEmailer, the server's one mail sender: the records that mail their users (password resets, feedback,
// welcomes) hand it each complete mail. It is the seam where the mail queue and its SMTP connection attach;
// until they do, a mail goes to the sink a test installs, and without one it is lost and reported as such.
#pragma once

#include "core/base/string2.h"

#include <functional>

class ClsEmailer {
public:
    // Receives one mail: the sender and recipient addresses and the whole text with its headers. True when
    // it took the mail.
    using Sink = std::function<bool(ClsString const& from, ClsString const& to, ClsString const& text)>;

    // Created on the first call.
    static ClsEmailer* GetSingleton();
    // Destroys the instance; the installed sink stays.
    static void Free();

    // True when the mail was handed on. False when it cannot be: it then traces
    // "Error: Emailer failed to add email to queue. Email lost\n", so no mail pretends to go out.
    bool SendEmail(ClsString const& from, ClsString const& to, ClsString const& text);

    // Test seam: where every mail goes instead of out; an empty sink removes it again.
    static void SetSinkForTesting(Sink sink);

private:
    ClsEmailer() = default;

    static ClsEmailer* s_pSingleton;
    static Sink s_sink;
};
