// The fixture of the generic record tests: a fresh "client.db" in a temp folder as the process's database,
// and the storage layer's process-wide state as a new program starts with it (client mode, no cipher key),
// reset before and after each test. The record tests of data/ build on it (tests/support/data/recordFixture.h).
#pragma once

#include "core/storage/dataObject.h"
#include "core/storage/database.h"
#include "tests/support/core/testDatabase.h"

#include <gtest/gtest.h>
#include <optional>

class StorageFixture : public testing::Test {
public:
    static void ResetProcessState()
    {
        ClsDataObjectBase::setServer(false);
        ClsDatabase::SetKey(ClsString());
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
