// ClsDataObjectBase, the root of every stored record class (through ClsDataObject<T>): the permission
// questions, persistence and JSON conversion each record answers, its error text, and the process-wide
// switch between the two roles the record classes are written for, the desktop client and the server.
#pragma once

#include "core/string2.h"
#include "core/trace.h"

class ClsJson;

class ClsDataObjectBase {
public:
    ClsDataObjectBase() = default;
    // An error belongs to the operation that failed on that record, so a copy starts without one.
    ClsDataObjectBase(ClsDataObjectBase const&) { }
    ClsDataObjectBase& operator=(ClsDataObjectBase const&) { return *this; }
    virtual ~ClsDataObjectBase() = default;

    // Each asks canChange() through the virtual table, so a record that only overrides canChange() answers
    // all three the same way.
    virtual bool canInsert() { return canChange(); }
    virtual bool canUpdate() { return canChange(); }
    virtual bool canDelete() { return canChange(); }
    // A client may change every record; on the server each record decides for itself.
    virtual bool canChange() { return !isServer(); }

    // Every record class has its own; reaching one of these means a record class lacks it, which is
    // reported and answered with false.
    virtual bool Insert()
    {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    virtual bool Update() const
    {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    virtual bool Delete()
    {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    virtual bool FromJson(ClsJson const&)
    {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    virtual bool ToJson(ClsJson&)
    {
        Assert("false", __FILE__, __LINE__);
        return false;
    }

    // The last error of a record operation, for the caller to show; empty in a new record.
    ClsString const& GetError() const { return m_strError; }

    // Server mode is set once by a server build, before any record is used, and read from any thread
    // without a lock. This program never sets it, so it always runs as a client.
    static bool isServer() { return s_isServer; }
    static void setServer(bool server) { s_isServer = server; }

protected:
    ClsString m_strError;

private:
    static bool s_isServer;
};
