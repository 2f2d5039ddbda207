// A fresh "client.db" in a temp folder, connected as the process's database singleton for one test and freed
// afterwards, with small helpers to run SQL and read single values back.
#pragma once

#include "core/storage/database.h"
#include "core/storage/recordset.h"
#include "tests/support/core/tempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

class TestDatabase {
public:
    TestDatabase()
    {
        ClsDatabase::FreeSingleton();
        m_connected = ClsDatabase::GetSingleton()->Connect(Path().c_str(), 30000);
    }
    ~TestDatabase() { ClsDatabase::FreeSingleton(); }
    TestDatabase(TestDatabase const&) = delete;
    TestDatabase& operator=(TestDatabase const&) = delete;

    bool IsConnected() const { return m_connected; }
    ClsDatabase& Get() const { return *ClsDatabase::GetSingleton(); }
    std::string Path() const { return m_folder.File("client.db"); }
    TempFolder const& Folder() const { return m_folder; }

    // Every statement of the text, so a test can set up several tables at once.
    void Execute(std::string const& sql) const
    {
        char* error = nullptr;
        if (sqlite3_exec(Get().GetConnection(), sql.c_str(), nullptr, nullptr, &error) != 0) {
            ADD_FAILURE() << sql << ": " << (error ? error : "?");
            sqlite3_free(error);
        }
    }

    // The first column of the first row as text, "NULL" for a NULL, "<error>" when the statement fails.
    std::string Scalar(std::string const& sql) const
    {
        ClsRecordset recordset(&Get());
        if (!recordset.Prepare(sql.c_str()) || !recordset.GetNextRow(true))
            return "<error>";
        if (recordset.isColumnNull(0))
            return "NULL";
        ClsString text;
        recordset.GetColumn(0, text);
        return std::string(text);
    }

private:
    TempFolder m_folder;
    bool m_connected = false;
};
