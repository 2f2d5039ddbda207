// The fixture of the tests of the payment services' requests: the account fixture's database holding the API
// keys, the working folder (where the services' logs go) in its temporary folder, a test CA the TLS clients
// trust, and a provider peer started per test with its script, named by both API host settings.
#pragma once

#include "core/net/socket.h"
#include "data/settings.h"
#include "tests/data/accountFixture.h"
#include "tests/support/core/providerPeer.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/core/testCertificates.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

class ProviderFixture : public AccountFixture {
public:
    static constexpr char const* kStripeKey = "sk_test_4eC39HqLyjWDarjtT1zdp7dc";
    static constexpr char const* kPaddleKey = "pdl_sdbx_apikey_01";

    static void SetUpTestSuite() { s_shared = std::make_unique<Shared>(); }
    static void TearDownTestSuite() { s_shared.reset(); }

protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        m_savedFolder = std::filesystem::current_path();
        std::filesystem::current_path(Database().Folder().Path());
        ClsSocket::SetTrustedCAFile(s_shared->certificates.caFile.c_str());
        ClsSettings* settings = ClsSettings::GetSingleton();
        ASSERT_TRUE(settings->Set("stripe_key", kStripeKey) && settings->Set("paddle_api_key", kPaddleKey));
    }
    void TearDown() override
    {
        m_peer.reset();
        ClsSocket::SetTrustedCAFile("");
        std::filesystem::current_path(m_savedFolder);
        AccountFixture::TearDown();
    }

    // Starts the peer that answers both services from now on.
    ProviderPeer& Serve(ProviderPeer::Script const& script)
    {
        m_peer = std::make_unique<ProviderPeer>(
            s_shared->certificates.localhost.chain, s_shared->certificates.localhost.key, script);
        UseHost(m_peer->Host());
        return *m_peer;
    }
    static void UseHost(std::string const& host)
    {
        ClsSettings* settings = ClsSettings::GetSingleton();
        EXPECT_TRUE(settings->Set("stripe_api_host", host.c_str()) && settings->Set("paddle_api_host", host.c_str()));
    }

    // A file of the working folder, whole; empty when there is none.
    static std::string FileText(char const* name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    struct Shared {
        TempFolder folder;
        TestCertificates certificates { folder.Path() };
    };
    static inline std::unique_ptr<Shared> s_shared;

    std::filesystem::path m_savedFolder;
    std::unique_ptr<ProviderPeer> m_peer;
};
