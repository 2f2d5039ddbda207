// The fixture of every record test of data/: the storage fixture's fresh "client.db" and state
// (tests/support/core/storageFixture.h), and the process-wide state of the records a new program starts with (no
// client number, no settings store, nobody signed in, a blank current client, the system clock, no
// remembered visits, no reset mails sent), reset before and after each test so no test sees what another
// left behind.
#pragma once

#include "data/client.h"
#include "data/reset.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/visit.h"
#include "tests/support/core/storageFixture.h"

class RecordFixture : public StorageFixture {
public:
    static void ResetProcessState()
    {
        ResetRecordState();
        StorageFixture::ResetProcessState();
    }

protected:
    void SetUp() override
    {
        ResetRecordState();
        StorageFixture::SetUp();
    }
    void TearDown() override
    {
        StorageFixture::TearDown();
        ResetRecordState();
    }

private:
    static void ResetRecordState()
    {
        // The store would otherwise keep the settings of the previous test's database.
        ClsSettings::Free();
        ClsSession::SetCurrentSession(ClsSession());
        ClsSession::SetClock(nullptr);
        ClsClient::SetCurrentClient(0);
        ClsVisit::s_lastDateTimeLookup.RemoveAll();
        ClsReset::ForgetMails();
    }
};
