#include "data/appEvent.h"

#include "data/session.h"

namespace {

using Field = ClsRecordField<ClsAppEvent>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::DateTime("datetime", &ClsAppEvent::datetime),
    Field::DateTime("received", &ClsAppEvent::received),
    Field::Text("event", &ClsAppEvent::event),
    Field::Reference("idUser", &ClsAppEvent::idUser),
    Field::Reference("idClient", &ClsAppEvent::idClient),
    Field::Text("anonymousId", &ClsAppEvent::anonymousId),
    Field::Text("appSessionId", &ClsAppEvent::appSessionId),
    Field::Text("ip", &ClsAppEvent::ip),
    Field::Text("platform", &ClsAppEvent::platform),
    Field::Text("appVersion", &ClsAppEvent::appVersion),
    Field::Text("payload", &ClsAppEvent::payload),
};

// The table comes with the version step 3 to 4.
constexpr char const* s_create[] = {
    "CREATE TABLE AppEvents (id INTEGER PRIMARY KEY,datetime REAL NOT NULL,received REAL NOT NULL,event TEXT NOT "
    "NULL,idUser INTEGER NULL,idClient INTEGER NULL,anonymousId TEXT NULL,appSessionId TEXT NULL,ip TEXT NULL,"
    "platform TEXT NULL,appVersion TEXT NULL,payload TEXT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN "
    "KEY(idClient) REFERENCES Clients(id))",
    "CREATE INDEX AppEvents_datetime ON AppEvents(datetime)",
    "CREATE INDEX AppEvents_event ON AppEvents(event)",
    "CREATE INDEX AppEvents_anonymousId ON AppEvents(anonymousId)",
};

constexpr ClsSchemaStep s_schema[] = {
    { 3, 4, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "event", "event = %s", ClsFilterValue::text },
    { "anonymousId", "anonymousId = %s", ClsFilterValue::text },
    { "since", "datetime > %s", ClsFilterValue::text },
    { "upto", "datetime <= %s", ClsFilterValue::text },
};

constexpr ClsRecordDescription<ClsAppEvent> s_description {
    .table = "AppEvents",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
    // Paging and other parameters of the server's listing pass through unrefused.
    .unknownFilter = ClsFilterUnknown::skip,
};

} // namespace

ClsRecordDescription<ClsAppEvent> const& ClsAppEvent::Description()
{
    return s_description;
}

bool ClsAppEventSet::Load(ClsString const& where)
{
    if (!ClsDataObjectBase::isServer())
        return ClsDataObjectSet::Load(where);
    return ClsDataObjectSet::Load(SqlScoped(ClsSession::UserScope(), where));
}
