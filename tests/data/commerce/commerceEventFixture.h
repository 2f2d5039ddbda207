// The fixture of the payment services' event handlers: the mail fixture's database and mail peer, switched to
// server mode with every table of the server, two subscribers stored before the switch (so that no customer is
// created for them), anna (customer "cus_anna" at Stripe, "ctm_anna" at Paddle) and ben (whose name holds
// markup), plan 1 (monthly, 4.99 in currency 1) and plan 2 (yearly, 49.99 in currency 3), the payment services'
// keys, and a provider peer on the same test CA, started per test by Serve.
#pragma once

#include "core/storage/recordset.h"
#include "data/data.h"
#include "data/subscription.h"
#include "tests/data/commerce/mailFixture.h"
#include "tests/support/core/providerPeer.h"

#include <filesystem>
#include <memory>
#include <string>

class CommerceEventFixture : public MailFixture {
protected:
    void SetUp() override
    {
        MailFixture::SetUp();
        anna = StoreUser("anna");
        ben = StoreUser("ben");
        Execute("UPDATE Users SET stripeID = 'cus_anna', paddleID = 'ctm_anna' WHERE id = " + std::to_string(anna));
        Execute("UPDATE Users SET stripeID = 'cus_ben', name = 'Ben <b>&amp; \"Co\"</b>' WHERE id = "
            + std::to_string(ben));
        ClsDataObjectBase::setServer(true);
        ClsString error;
        // The first rows (settings, addresses, users, sessions, clients) the account fixture made already.
        ASSERT_TRUE(UpgradeDatabase(DatabaseUpgradeRows().subspan(5), error)) << error;
        Execute("INSERT INTO Subscribables(id, name, stripeCode, paddleCode, bits) VALUES(1, 'Tier', '', '', 0)");
        Execute("INSERT INTO Plans VALUES (1, 1, 1, '0000-01-00', 4.99, 'plan_1', 'pri_1'), "
                "(2, 1, 3, '0001-00-00', 49.99, 'plan_2', 'pri_2')");
        m_savedFolder = std::filesystem::current_path();
        // The services' logs land in the working folder.
        std::filesystem::current_path(Database().Folder().Path());
        ClsSettings* settings = ClsSettings::GetSingleton();
        ASSERT_TRUE(settings->Set("stripe_key", "sk_test_events") && settings->Set("paddle_api_key", "pdl_events"));
    }
    void TearDown() override
    {
        m_peer.reset();
        std::filesystem::current_path(m_savedFolder);
        MailFixture::TearDown();
    }

    // Starts the peer that answers both services from now on.
    ProviderPeer& Serve(ProviderPeer::Script const& script = {})
    {
        m_peer = std::make_unique<ProviderPeer>(Certificates().localhost.chain, Certificates().localhost.key, script);
        ClsSettings* settings = ClsSettings::GetSingleton();
        EXPECT_TRUE(settings->Set("stripe_api_host", m_peer->Host().c_str())
            && settings->Set("paddle_api_host", m_peer->Host().c_str()));
        return *m_peer;
    }

    // A row as the services' events leave it, stored without touching the allowance.
    long long StoreSubscription(long long idUser, char const* stripeCode, char const* paddleCode, long status,
        ClsDate validUntil, long long idPlan = 1)
    {
        ClsRecordset insert;
        EXPECT_TRUE(insert.Prepare("INSERT INTO Subscriptions(idUser, idPlan, stripeCode, paddleCode, status, "
                                   "validUntil) VALUES(?, ?, ?, ?, ?, ?)")
            && insert.Bind(0, idUser, false) && insert.Bind(1, idPlan, false) && insert.Bind(2, stripeCode)
            && insert.Bind(3, paddleCode) && insert.Bind(4, status) && insert.Bind(5, validUntil.GetString())
            && insert.Execute(true));
        return ClsDatabase::GetSingleton()->GetLastInsertId();
    }

    static ClsSubscription Stored(long long id)
    {
        ClsSubscription row;
        EXPECT_TRUE(ClsSubscription::Table::LoadRow(id, row)) << id;
        return row;
    }

    static long Allowance(long long idUser)
    {
        ClsUser user;
        EXPECT_TRUE(user.Load(idUser));
        return user.maxClients;
    }

    std::string Scalar(std::string const& sql) { return Database().Scalar(sql); }
    void Execute(std::string const& sql) { EXPECT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(sql.c_str())) << sql; }

    static ClsJson Json(std::string const& text)
    {
        ClsJson json;
        ClsString error;
        EXPECT_TRUE(ClsJsonParser().Parse(text.c_str(), json, error)) << error << " in " << text;
        return json;
    }

    static ClsDate Today() { return ClsDate::GetSystemDate(); }

    long long anna = 0;
    long long ben = 0;

private:
    std::filesystem::path m_savedFolder;
    std::unique_ptr<ProviderPeer> m_peer;
};
