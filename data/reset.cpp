#include "data/reset.h"

#include "core/system/keyedBackoff.h"
#include "data/commerceSteps.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/user.h"

namespace {

using ResetField = ClsRecordField<ClsReset>;

constexpr ResetField s_resetFields[] = {
    ResetField::Id(),
    ResetField::Text("value", &ClsReset::value).Flags(fieldJsonReadOnly),
    ResetField::Text("email", &ClsReset::email),
    ResetField::Boolean("done", &ClsReset::done),
    ResetField::DateTime("timeout", &ClsReset::timeout),
    ResetField::Text("password", &ClsReset::password).NoColumn().Flags(fieldJsonReadOnly),
};

constexpr char const* s_resetCreate[] = {
    "CREATE TABLE Resets (id INTEGER PRIMARY KEY,value TEXT NOT NULL,email TEXT NOT NULL,done INTEGER NOT "
    "NULL,timeout TEXT NOT NULL)",
};

constexpr ClsSchemaStep s_resetSchema[] = {
    { 0, 1, s_resetCreate },
};

constexpr ClsFilterRule s_resetFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "value", "value LIKE %s", ClsFilterValue::contains },
};

constexpr ClsRecordDescription<ClsReset> s_resetDescription {
    .table = "Resets",
    .fields = s_resetFields,
    .schema = s_resetSchema,
    .filters = s_resetFilters,
};

// 30 minutes.
constexpr double s_nValidDays = 0.020833333333333332;

// One mail per mailbox every five minutes: a stream of requests must not make the server mail an inbox, or its
// mail provider, to death. The request itself is kept and answered as before, so the reply shows no difference.
ClsKeyedBackoff& Mails()
{
    static ClsKeyedBackoff s_mails({ 0, 5 * 60000, 5 * 60000, 5 * 60000, 10000 });
    return s_mails;
}

bool MarkDone(long long id)
{
    ClsRecordset update;
    return update.Prepare("UPDATE Resets SET done = ? WHERE id = ?") && update.Bind(0, true)
        && update.Bind(1, id, false) && update.Execute(true);
}

} // namespace

ClsRecordDescription<ClsReset> const& ClsReset::Description()
{
    return s_resetDescription;
}

bool ClsReset::Load()
{
    return Table::LoadRow(id, *this);
}

bool ClsReset::Insert()
{
    if (!isServer())
        return false;
    if (ClsUser::GetUserIdWithEmail(email) == 0) {
        m_strError = "Unknown email";
        return false;
    }
    return value.IsEmpty() ? Request() : Complete();
}

ClsString ClsReset::generateToken()
{
    return ClsSession::generateToken();
}

bool ClsReset::Request()
{
    value = generateToken();
    if (value.IsEmpty()) {
        m_strError = "Server error";
        return false;
    }
    done = false;
    timeout.SetInternal(ClsDateTime::GetSystemDateTime().GetInternal() + s_nValidDays);
    std::string const mailbox(email.Lower());
    // A request whose mail is held back is answered as one stored, under an id of its own, but its token reaches
    // nobody: a row would only let a stream of requests fill the table with live tokens.
    // The same holds while the count has no room for this mailbox, or every request would mail.
    if (Mails().Wait(mailbox) != 0 || !Mails().Count(mailbox))
        return TakeIdUnstored();
    ClsString support;
    ClsSettings::GetSingleton()->Get("email_address_support", support);
    if (!CommerceSteps().mailResetRequest(support, email, value)) {
        // Not sent, so not counted: the user may ask again at once.
        Mails().Forget(mailbox);
        m_strError = "Error sending reset request email";
        return false;
    }
    ClsRowStep failed = ClsRowStep::none;
    if (Table::InsertRow(*this, &failed))
        return true;
    m_strError = failed == ClsRowStep::id ? "Internal reset database error" : "Server error";
    return false;
}

bool ClsReset::TakeIdUnstored()
{
    // The cell InsertRow shares, found by the table's name.
    ClsPointer<long long> cell;
    if (ClsDatabase::GetSingleton()->GenerateId(Table::Name(), id, cell))
        return true;
    m_strError = "Internal reset database error";
    return false;
}

bool ClsReset::Complete()
{
    long long requestId = 0;
    bool requestDone = false;
    ClsDateTime requestTimeout;
    {
        ClsRecordset rows;
        if (!rows.Prepare("SELECT id, done, timeout FROM Resets WHERE value = ? AND email = ?") || !rows.Bind(0, value)
            || !rows.Bind(1, email)) {
            m_strError = "Internal reset database error";
            return false;
        }
        if (!rows.GetNextRow(true)) {
            m_strError = "Incorrect details";
            return false;
        }
        rows.GetColumn(0, requestId, true);
        rows.GetColumn(1, requestDone);
        rows.GetColumn(2, requestTimeout);
    }
    if (requestDone) {
        m_strError = "Password already reset";
        return false;
    }
    if (ClsDateTime::GetSystemDateTime() > requestTimeout) {
        m_strError = "Password reset request expired";
        return false;
    }
    // One transaction, so that a request that cannot be marked done leaves the old password in place and
    // stays usable, rather than a changed password behind a reported failure.
    char const* failure = "Failed to update password";
    bool const changed = InTransaction([&] {
        if (!ClsUser::UpdateUserPasswordWithEmail(email, password))
            return false;
        failure = "Failed to record reset success";
        return MarkDone(requestId);
    });
    if (!changed)
        m_strError = failure;
    return changed;
}

void ClsReset::ForgetMails()
{
    Mails().Clear();
}

bool ClsResetSet::Load(ClsString const& where)
{
    ClsString scope;
    scope.Format("email = (SELECT decrypt(email) FROM Users WHERE id = %lld)", ClsSession::GetCurrentSession()->idUser);
    return AddRows(SqlScoped(scope, where));
}
