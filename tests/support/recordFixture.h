// The fixture of every record test: a fresh "client.db" in a temp folder as the process's database, and the
// process-wide state a new program starts with (client mode, no cipher key, no client number, no settings
// store, nobody signed in, a blank current client, the system clock, no remembered visits, no mail sink),
// reset before and after each test so no test sees what another left behind.
#pragma once

#include "core/storage/dataObject.h"
#include "core/storage/database.h"
#include "data/client.h"
#include "data/emailer.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/visit.h"
#include "tests/support/testDatabase.h"

#include <gtest/gtest.h>
#include <optional>

class RecordFixture : public testing::Test {
public:
    static void ResetProcessState()
    {
        ClsDataObjectBase::setServer(false);
        ClsDatabase::SetKey(ClsString());
        // The store would otherwise keep the settings of the previous test's database.
        ClsSettings::Free();
        ClsSession::SetCurrentSession(ClsSession());
        ClsSession::SetClock(nullptr);
        ClsClient::SetCurrentClient(0);
        ClsVisit::s_lastDateTimeLookup.RemoveAll();
        ClsEmailer::SetSinkForTesting(nullptr);
        ClsEmailer::Free();
        // The record classes' id caches are zeroed with the database they counted for.
        ClsDatabase::FreeSingleton();
    }

protected:
    void SetUp() override
    {
        ResetProcessState();
        m_database.emplace();
        ASSERT_TRUE(m_database->IsConnected());
    }
    void TearDown() override
    {
        m_database.reset();
        ResetProcessState();
    }

    TestDatabase& Database() { return *m_database; }
    // Ids generated afterwards lie in this client's range (client << 32 upward).
    void UseClient(long client) { ClsDatabase::GetSingleton()->SetClientId(client); }

private:
    std::optional<TestDatabase> m_database;
};
