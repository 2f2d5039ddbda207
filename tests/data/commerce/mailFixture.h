// The fixture of the tests that send mail through the queue to a real mail server: the account fixture's
// database with the mail settings, a test CA the TLS clients trust, and one aiosmtpd peer for the whole suite
// (its connections are numbered across the suite's tests; each test sees only the mails that came after its
// start). Awaiting polls the sockets and ticks the queue as the server's poll loop does.
#pragma once

#include "core/net/socket.h"
#include "data/commerce/emailer.h"
#include "data/settings.h"
#include "tests/data/accountFixture.h"
#include "tests/support/core/mailPeer.h"
#include "tests/support/core/socketPolling.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <memory>
#include <string>
#include <vector>

class MailFixture : public AccountFixture {
public:
    static constexpr char const* kNoreply = "PsalmLantern <noreply@example.org>";
    static constexpr char const* kSupport = "support@example.org";

    static void SetUpTestSuite() { s_shared = std::make_unique<Shared>(); }
    static void TearDownTestSuite() { s_shared.reset(); }

protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        ClsSocket::SetTrustedCAFile(Certificates().caFile.c_str());
        UseMailServer(Peer().Host());
        ASSERT_TRUE(ClsSettings::GetSingleton()->Set("email_address_noreply", kNoreply));
        ASSERT_TRUE(ClsSettings::GetSingleton()->Set("email_address_support", kSupport));
        m_mark = Peer().Count();
    }
    void TearDown() override
    {
        ClsEmailer::Free();
        ClsSocket::SetTrustedCAFile("");
        AccountFixture::TearDown();
    }

    static TestCertificates const& Certificates() { return s_shared->certificates; }
    static MailPeer& Peer() { return s_shared->peer; }

    // The mail server and login the queue's next connection takes.
    static void UseMailServer(
        std::string const& host, char const* user = MailPeer::kUser, char const* password = MailPeer::kPassword)
    {
        ClsSettings* settings = ClsSettings::GetSingleton();
        EXPECT_TRUE(settings->Set("email_server", host.c_str()) && settings->Set("email_username", user)
            && settings->Set("email_password", password));
    }

    // Until the peer has taken that many mails since the test began.
    bool AwaitMails(size_t count)
    {
        return PollUntil([&] {
            ClsEmailer::Tick();
            return Peer().Count() >= m_mark + count;
        });
    }
    // Until the queue has no connection open.
    static bool AwaitIdle()
    {
        return PollUntil([] { return !ClsEmailer::GetSingleton()->Sending(); });
    }
    // The mails the peer took since the test began, in order.
    std::vector<SpooledMail> Mails() const
    {
        std::vector<SpooledMail> all = Peer().Mails();
        return std::vector<SpooledMail>(all.begin() + static_cast<long>(m_mark), all.end());
    }

private:
    struct Shared {
        TempFolder folder;
        TestCertificates certificates { folder.Path() };
        MailPeer peer { certificates.localhost.chain, certificates.localhost.key };
    };
    static inline std::unique_ptr<Shared> s_shared;

    size_t m_mark = 0;
};
