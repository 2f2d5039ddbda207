/*
 * Maps ClsAppEvent onto the AppEvents table: its columns, the schema step that creates the table
 * with indexes on datetime, event and anonymousId, and the filters a listing may use. Filter
 * parameters not in the list are skipped rather than refused. ClsAppEventSet::Load passes the
 * condition through unchanged off the server. On the server it narrows the condition with the
 * session's user scope.
 */
#include "data/appEvent.h"

#include "data/session.h"

namespace {

using AppEventField = ClsRecordField<ClsAppEvent>;

constexpr AppEventField s_appEventFields[] = {
    AppEventField::Id(),
    AppEventField::DateTime("datetime", &ClsAppEvent::datetime),
    AppEventField::DateTime("received", &ClsAppEvent::received),
    AppEventField::Text("event", &ClsAppEvent::event),
    AppEventField::Reference("idUser", &ClsAppEvent::idUser),
    AppEventField::Reference("idClient", &ClsAppEvent::idClient),
    AppEventField::Text("anonymousId", &ClsAppEvent::anonymousId),
    AppEventField::Text("appSessionId", &ClsAppEvent::appSessionId),
    AppEventField::Text("ip", &ClsAppEvent::ip),
    AppEventField::Text("platform", &ClsAppEvent::platform),
    AppEventField::Text("appVersion", &ClsAppEvent::appVersion),
    AppEventField::Text("payload", &ClsAppEvent::payload),
};

// The table comes with the version step 3 to 4.
constexpr char const* s_appEventCreate[] = {
    "CREATE TABLE AppEvents (id INTEGER PRIMARY KEY,datetime REAL NOT NULL,received REAL NOT NULL,event TEXT NOT "
    "NULL,idUser INTEGER NULL,idClient INTEGER NULL,anonymousId TEXT NULL,appSessionId TEXT NULL,ip TEXT NULL,"
    "platform TEXT NULL,appVersion TEXT NULL,payload TEXT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN "
    "KEY(idClient) REFERENCES Clients(id))",
    "CREATE INDEX AppEvents_datetime ON AppEvents(datetime)",
    "CREATE INDEX AppEvents_event ON AppEvents(event)",
    "CREATE INDEX AppEvents_anonymousId ON AppEvents(anonymousId)",
};

constexpr ClsSchemaStep s_appEventSchema[] = {
    { 3, 4, s_appEventCreate },
};

// "since" is exclusive and "upto" inclusive, so back-to-back ranges never report the same event
// twice.
constexpr ClsFilterRule s_appEventFilters[] = {
    { "event", "event = %s", ClsFilterValue::text },
    { "anonymousId", "anonymousId = %s", ClsFilterValue::text },
    { "since", "datetime > %s", ClsFilterValue::text },
    { "upto", "datetime <= %s", ClsFilterValue::text },
};

constexpr ClsRecordDescription<ClsAppEvent> s_appEventDescription {
    .table = "AppEvents",
    .fields = s_appEventFields,
    .schema = s_appEventSchema,
    .filters = s_appEventFilters,
    // Paging and other parameters of the server's listing pass through unrefused.
    .unknownFilter = ClsFilterUnknown::skip,
};

} // namespace

ClsRecordDescription<ClsAppEvent> const& ClsAppEvent::Description()
{
    return s_appEventDescription;
}

bool ClsAppEventSet::Load(ClsString const& where)
{
    // Off the server, the caller's condition is used as it stands.
    if (!ClsDataObjectBase::isServer())
        return ClsDataObjectSet::Load(where);
    // SqlScoped combines the caller's condition with UserScope, so the server returns only events
    // within the session's user scope.
    return ClsDataObjectSet::Load(SqlScoped(ClsSession::UserScope(), where));
}
