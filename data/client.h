// ClsClient, one computer on which the program is registered with the server, and ClsClientSet. The client
// keeps its own registration in its table; the server hands out the ids, which also number the ranges of ids
// each computer generates for its records. The current client is the server's view of the requesting one.
#pragma once

#include "core/storage/dataObject.h"

class ClsClient : public ClsDataObject<ClsClient> {
public:
    static ClsRecordDescription<ClsClient> const& Description();

    bool canInsert() override { return true; }
    bool canUpdate() override { return true; }

    // Reloads this client's row, but only when it is the current session's client.
    [[nodiscard]] bool Load();
    // On the server a new computer takes the server's next free number (at most ClsDatabase::kHighestClientId),
    // whatever id it carries; elsewhere a client of id 0 is stored under the id SQLite chooses. The record then
    // takes the number.
    [[nodiscard]] bool Insert() override;
    [[nodiscard]] bool Update() const override;
    [[nodiscard]] bool Delete() override;
    // On the server a stored computer's name changes only through a request of that computer's own session;
    // any other request reading onto it keeps the name it held and brings only the versions.
    [[nodiscard]] bool FromJson(ClsJson const& json) override;
    // The server writes no identity: it is what a computer proves itself with, and a reply may reach any account.
    bool ToJson(ClsJson& json) override;

    // Whether a row of that id is stored, whoever's it is; false when that cannot be told.
    [[nodiscard]] static bool IsStored(long long id, bool& stored);
    // Whether the row of that id is stored under that identity. An empty one proves nothing, so that nobody can
    // pass for a computer registered before identities existed. False when that cannot be told.
    [[nodiscard]] static bool IsProvedBy(long long id, ClsString const& identity, bool& proved);
    // Gives the row of that id the identity when it has none yet; one it has stays. False when the row cannot
    // be written.
    [[nodiscard]] static bool AdoptIdentity(long long id, ClsString const& identity);
    // For a server that no longer holds this computer: its registration goes, every stored client and every
    // session signed in on it, so that the next start-up batch registers the computer anew. Joins the caller's
    // transaction.
    [[nodiscard]] static bool ForgetRegistration();

    // On a computer, the identity of its own registration, the one its client id names: what its sign-in carries.
    // Empty when it has none.
    static ClsString OwnIdentity();

    // The current client: blank until set; nothing in this program sets it.
    static ClsClient* GetCurrentClient();
    // The current session's client of that id; false, with the current client blank, when it cannot be
    // loaded. 0 makes it blank and is true.
    static bool SetCurrentClient(long long id);

    // The length of the identity a computer makes for itself when it registers.
    static constexpr unsigned long kIdentityLength = 20;
    // The most characters a computer's name takes: every registration and rename stores one, signed out too.
    static constexpr unsigned long kLongestName = 200;

    ClsString name; // display name
    long buildVersion = 0; // build number of the program on that computer
    long databaseVersion = 0; // schema version of its local database
    // Random letters the computer registered with: a server whose database was rebuilt or restored may give
    // the same id to another computer, and this tells them apart. Empty for computers registered before it.
    ClsString identity;
};

class ClsClientSet : public ClsDataObjectSet<ClsClient> {
public:
    using ClsDataObjectSet<ClsClient>::Load;
    // Every matching client; in server mode only the current session's client, or with "all" the clients
    // of every session of its user. "Failed to load clients" when the statement fails.
    [[nodiscard]] bool Load(ClsString const& where) override;
    // Takes "all=true"; adds no condition.
    bool ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where) override;

    bool all = false;
};
