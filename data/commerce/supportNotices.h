// ClsSupportNotices holds support's notices of one kind (uploads, feedback) about what a sender (a network address,
// or an account) sends to one in the quiet time per sender: a flood of them is no flood of mail. What comes
// meanwhile is stored as ever and counted, and the sender's next notice says how many. It is the keyed backoff the
// reset mails use, so the addresses kept are bounded however many arrive, the stalest going first. The server's one
// thread asks it.
#pragma once

#include "core/base/string2.h"
#include "core/system/keyedBackoff.h"

class ClsSupportNotices {
public:
    static constexpr unsigned long long s_nQuietMs = 10ULL * 60 * 1000;

    // Whether a notice of what the sender sent now is due; then held is how many things it sent since its last
    // notice that went without one.
    bool Due(ClsString const& sender, unsigned long long& held);
    // The notice's closing lines about the kind of things (lower case, plural) from one sender ("address",
    // "account"): how many it sent since its last notice without one, when any, and that its next ones within the
    // quiet time go without one.
    static ClsString Paragraphs(char const* things, char const* sender, unsigned long long held);
    // Forgets every sender, as a new server starts; for the tests.
    void Clear() { m_announced.Clear(); }

private:
    ClsKeyedBackoff m_announced { { 0, s_nQuietMs, s_nQuietMs, s_nQuietMs, 1024 } };
};
