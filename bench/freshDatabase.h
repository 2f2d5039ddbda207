// FreshDatabase: a new, empty "client.db" in a temp folder as the process's database, opened as the program
// opens it, with no settings store left from another benchmark; both are freed again at the end.
#pragma once

#include "bench/require.h"
#include "core/storage/database.h"
#include "data/settings.h"
#include "tests/support/core/tempFolder.h"

class FreshDatabase {
public:
    FreshDatabase()
    {
        ClsSettings::Free();
        ClsDatabase::FreeSingleton();
        Require(ClsDatabase::GetSingleton()->Connect(m_folder.File("client.db").c_str(), 30000), "open client.db");
    }
    ~FreshDatabase()
    {
        ClsSettings::Free();
        ClsDatabase::FreeSingleton();
    }
    FreshDatabase(FreshDatabase const&) = delete;
    FreshDatabase& operator=(FreshDatabase const&) = delete;

    TempFolder const& Folder() const { return m_folder; }

private:
    TempFolder m_folder;
};
