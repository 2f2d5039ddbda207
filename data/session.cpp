#include "data/session.h"

#include "core/system/secureRandom.h"

#include <cstring>

namespace {

using SessionField = ClsRecordField<ClsSession>;

constexpr SessionField s_sessionFields[] = {
    SessionField::Id(),
    SessionField::Text("value", &ClsSession::value),
    SessionField::RequiredReference("idUser", &ClsSession::idUser),
    SessionField::Reference("idClient", &ClsSession::idClient),
    // Travels in JSON as a day number, which ToJson and FromJson write and read themselves.
    SessionField::DateTime("timeout", &ClsSession::timeout).Key(nullptr),
};

constexpr char const* s_sessionCreate[] = {
    "CREATE TABLE Sessions (id INTEGER PRIMARY KEY,value TEXT NOT NULL,idUser INTEGER NOT NULL,idClient INTEGER "
    "NULL,timeout TEXT NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idClient) REFERENCES "
    "Clients(id))",
};

constexpr ClsSchemaStep s_sessionSchema[] = {
    { 0, 1, s_sessionCreate },
};

constexpr ClsFilterRule s_sessionFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "value", "value LIKE %s", ClsFilterValue::contains },
};

constexpr ClsRecordDescription<ClsSession> s_sessionDescription {
    .table = "Sessions",
    .fields = s_sessionFields,
    .schema = s_sessionSchema,
    .filters = s_sessionFilters,
};

constexpr double s_nSessionDays = 30.0;

ClsDateTime (*s_clock)() = nullptr;

// The values the scopes below name, read from the current session as each statement is bound.
bool CurrentSessionValue(char const* name, long long& value)
{
    ClsSession const* current = ClsSession::GetCurrentSession();
    if (strcmp(name, ":currentUser") == 0)
        value = current->idUser;
    else if (strcmp(name, ":currentSession") == 0)
        value = current->id;
    else
        return false;
    return true;
}

// A scope's text, once the values it names can be bound.
ClsString NamingCurrentSession(char const* scope)
{
    ClsDatabase::SetNamedValues(&CurrentSessionValue);
    return ClsString(scope);
}

// The rows the current session may see: its own row when it has one, else those of its user.
ClsString CurrentScope()
{
    return ClsSession::GetCurrentSession()->id != 0 ? NamingCurrentSession("id = :currentSession")
                                                    : ClsSession::UserScope();
}

} // namespace

ClsRecordDescription<ClsSession> const& ClsSession::Description()
{
    return s_sessionDescription;
}

bool ClsSession::canChange()
{
    if (idUser == GetCurrentSession()->idUser)
        return true;
    return ClsDataObject::canChange();
}

bool ClsSession::Load()
{
    if (!Table::LoadRow(SqlScoped(CurrentScope(), SqlIdEquals(id)), *this) || idUser == 0)
        return false;
    user = ClsPointer<ClsUser>(new ClsUser);
    return user->Load(idUser);
}

bool ClsSession::StoreUser() const
{
    if (!user || user->Load(user->id))
        return true;
    user->ForgetAddressNotStored();
    return user->Insert();
}

bool ClsSession::OpenForSignIn()
{
    ClsSession const* current = GetCurrentSession();
    if (current->idUser == 0) {
        m_strError = current->m_strError;
        return false;
    }
    value = generateToken();
    if (value.IsEmpty()) {
        m_strError = "Failed to create session token";
        return false;
    }
    idUser = current->idUser;
    idClient = current->idClient;
    timeout.SetInternal(Now().GetInternal() + s_nSessionDays);
    user = ClsPointer<ClsUser>(new ClsUser);
    // A user that cannot be loaded keeps id 0 and maxClients 0, so the count below refuses a client's
    // sign-in; the session itself stands on idUser, which the sign-in handler has checked.
    (void)user->Load(idUser);
    if (idClient == 0) {
        ClsString sql;
        sql.Format("DELETE FROM Sessions WHERE idUser = %lld AND idClient IS NULL AND id NOT IN (SELECT id FROM "
                   "Sessions WHERE idUser = %lld AND idClient IS NULL ORDER BY id DESC LIMIT %lu)",
            idUser, idUser, kSessionsWithoutClient - 1);
        return ClsDatabase::GetSingleton()->ExecuteSQL(sql);
    }

    // A client holds one session at a time: its older ones do not count, and go only once the sign-in passed,
    // so a refused sign-in signs no computer out.
    ClsString sql;
    sql.Format("SELECT COUNT(id) FROM Sessions WHERE idUser = %lld AND idClient IS NOT NULL AND idClient <> %lld",
        user->id, idClient);
    ClsRecordset rows;
    if (!rows.Prepare(sql)) {
        m_strError = "Failed to retrieve sessions";
        return false;
    }
    if (!rows.GetNextRow(true))
        return false;
    long count = 0;
    rows.GetColumn(0, count);
    if (count >= user->maxClients) {
        m_strError = "Maximum number of sessions reached.\nPlease logout of another client to continue.";
        return false;
    }
    rows.Close();
    sql.Format("DELETE FROM Sessions WHERE idClient = %lld", idClient);
    return ClsDatabase::GetSingleton()->ExecuteSQL(sql);
}

bool ClsSession::Insert()
{
    if (!isServer() ? !StoreUser() : !OpenForSignIn())
        return false;
    bool const stored
        = isServer() || id <= 0 ? Table::InsertRow(*this) : InTransaction([this] { return ReplaceRow(); });
    if (!stored)
        return false;
    *GetCurrentSession() = *this;
    return true;
}

// The server hands out the session ids, and may hand out again one a row here still holds from an earlier sign-in
// (its database made anew, or that session ended there unseen): the server's is the session now.
bool ClsSession::ReplaceRow()
{
    ClsString sql;
    sql.Format("DELETE FROM Sessions WHERE id = %lld", id);
    return ClsDatabase::GetSingleton()->ExecuteSQL(sql) && Table::InsertRow(*this);
}

bool ClsSession::Update() const
{
    if (id == 0 || isServer())
        return false;
    if (Table::UpdateRow(*this))
        return true;
    // A row that failed for want of its user can be written once the user is stored.
    StoreUser();
    return false;
}

bool ClsSession::Delete()
{
    ClsString sql;
    sql.Format("DELETE FROM Sessions WHERE id = %lld AND idUser = %lld", id, GetCurrentSession()->idUser);
    if (!ClsDatabase::GetSingleton()->ExecuteSQL(sql))
        return false;
    SetCurrentSession(ClsSession());
    return true;
}

bool ClsSession::FromJson(ClsJson const& json)
{
    Table::FromJson(*this, json);
    if (isServer())
        id = GetCurrentSession()->id;
    RetrieveJsonDateTime(timeout, json.GetObject("timeout"));
    ClsJson const& received = json.GetObject("user");
    if (received.GetType() == ClsJson::jsonNull) {
        user.Free();
    } else {
        user = ClsPointer<ClsUser>(new ClsUser);
        user->FromJson(received);
    }
    return true;
}

bool ClsSession::ToJson(ClsJson& json)
{
    Table::ToJson(*this, json);
    json.AddObject("timeout", timeout.IsNull() ? ClsJson() : CreateJsonReal(timeout.GetInternal()));
    if (user) {
        ClsJson written;
        user->ToJson(written);
        json.AddObject("user", std::move(written));
    }
    return true;
}

bool ClsSession::ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where)
{
    SqlAppendCondition(where, CurrentScope());
    return Table::Filter(parameters, where);
}

bool ClsSession::IsClientHeldByAnother(long long idClient, long long idUser, bool& held)
{
    held = false;
    ClsRecordset rows;
    if (!rows.Prepare("SELECT timeout FROM Sessions WHERE idClient = ? AND idUser <> ?")
        || !rows.Bind(0, idClient, false) || !rows.Bind(1, idUser, false))
        return false;
    ClsDateTime const now = Now();
    while (!held && rows.GetNextRow(true)) {
        ClsDateTime timeout;
        held = rows.GetColumn(0, timeout) && !timeout.IsNull() && now < timeout;
    }
    // A walk that ended on an error leaves the statement open.
    return held || !rows.IsOpen();
}

bool ClsSession::IsClientOfUser(long long idClient, long long idUser, bool& known)
{
    known = false;
    ClsRecordset rows;
    if (!rows.Prepare("SELECT 1 FROM Sessions WHERE idClient = ? AND idUser = ?") || !rows.Bind(0, idClient, false)
        || !rows.Bind(1, idUser, false))
        return false;
    known = rows.GetNextRow(true);
    return known || !rows.IsOpen();
}

bool ClsSession::isTester()
{
    if (idUser == 0)
        return false;
    if (user)
        return user->isTester();
    ClsUser loaded;
    // A user that cannot be loaded keeps maxClients 0: not a tester.
    (void)loaded.Load(idUser);
    return loaded.isTester();
}

ClsString ClsSession::generateToken()
{
    char token[21];
    if (!SecureRandomText(token, 20, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        return ClsString();
    return ClsString(token);
}

ClsSession* ClsSession::GetCurrentSession()
{
    static ClsSession s_current;
    return &s_current;
}

ClsString& ClsSession::CurrentAddressSlot()
{
    static ClsString s_address;
    return s_address;
}

ClsString ClsSession::UserScope()
{
    return NamingCurrentSession("idUser = :currentUser");
}

ClsString ClsSession::OwnUserScope()
{
    return NamingCurrentSession("id = :currentUser");
}

bool ClsSession::SetCurrentSession(ClsSession session)
{
    *GetCurrentSession() = session;
    return true;
}

bool ClsSession::SetCurrentSessionWithValue(ClsString const& token)
{
    ClsSession found;
    if (token.HasContent()) {
        ClsRecordset rows;
        if (rows.PrepareCached(Table::SelectText() + " WHERE value = ?") && rows.Bind(0, token)
            && rows.GetNextRow(true))
            Table::Read(rows, found);
        // A token is good only until its session expires; one without an expiry never was.
        if (found.timeout.IsNull() || !(Now() < found.timeout))
            found = ClsSession();
        // A computer whose number its ids cannot hold, registered before the server chose every number, would save
        // into another computer's range: its session is answered as one the server does not hold, and the
        // computer, signed out, registers again.
        if (found.idClient != 0 && !ClsDatabase::IsClientNumber(found.idClient))
            found = ClsSession();
    }
    SetCurrentSession(found);
    return found.id != 0;
}

void ClsSession::SetClock(ClsDateTime (*clock)())
{
    s_clock = clock;
}

ClsDateTime ClsSession::Now()
{
    return s_clock ? s_clock() : ClsDateTime::GetSystemDateTime();
}

bool ClsSessionSet::Load(ClsString const& where)
{
    // The users are looked up through the same scoped rows, so the where text cannot reach other users.
    ClsString rows = SqlScoped(ClsSession::UserScope(), where);
    if (!AddRows(rows))
        return false;
    ClsUserSet users;
    if (!users.Load(where.IsEmpty() ? ClsString() : "id IN (SELECT idUser FROM Sessions WHERE " + rows + ")")) {
        m_strError = users.GetError();
        return false;
    }
    ForEach([&users](long long, ClsPointer<ClsSession> const& session) {
        if (ClsPointer<ClsUser> const* found = users.Lookup(session->idUser))
            session->user = *found;
        return true;
    });
    return true;
}
