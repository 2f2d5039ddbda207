#include "data/play.h"

#include "data/session.h"

namespace {

using Field = ClsRecordField<ClsPlay>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::RequiredReference("idUser", &ClsPlay::idUser),
    Field::RequiredReference("idSong", &ClsPlay::idSong),
    Field::DateTime("datetime", &ClsPlay::datetime),
    Field::Real("length", &ClsPlay::length),
    Field::Boolean("externalScreen", &ClsPlay::externalScreen),
    Field::Boolean("subscribed", &ClsPlay::subscribed),
    Field::DateTime("uploaded", &ClsPlay::uploaded),
};

constexpr char const* s_create[] = {
    "CREATE TABLE Plays (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idSong INTEGER NOT NULL,datetime REAL NOT "
    "NULL,length REAL NOT NULL,externalScreen INTEGER NOT NULL,subscribed INTEGER NOT NULL,uploaded REAL NOT "
    "NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idSong) REFERENCES Songs(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idSong", "idSong == %s", ClsFilterValue::integer },
    { "since", "datetime > %s", ClsFilterValue::text },
    { "upto", "datetime <= %s", ClsFilterValue::text },
    { "longer", "length > %s", ClsFilterValue::real },
    { "shorter", "length <= %s", ClsFilterValue::real },
    { "externalScreen", "externalScreen = %s", ClsFilterValue::boolean },
    { "subscribed", "subscribed = %s", ClsFilterValue::boolean },
};

constexpr ClsRecordDescription<ClsPlay> s_description {
    .table = "Plays",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
};

// The stored form of the play: on the server uploaded is the moment of the write.
ClsPlay Stored(ClsPlay const& play)
{
    ClsPlay stored = play;
    if (ClsPlay::isServer())
        stored.uploaded = ClsDateTime::GetSystemDateTime();
    return stored;
}

} // namespace

ClsRecordDescription<ClsPlay> const& ClsPlay::Description()
{
    return s_description;
}

bool ClsPlay::canChange()
{
    if (idUser != 0 && idUser == ClsSession::GetCurrentSession()->idUser)
        return true;
    return ClsDataObject::canChange();
}

bool ClsPlay::Insert()
{
    ClsPlay stored = Stored(*this);
    if (!Table::InsertRow(stored))
        return false;
    id = stored.id;
    return true;
}

bool ClsPlay::Update() const
{
    return Table::UpdateRow(Stored(*this));
}

bool ClsPlaySet::Load(ClsString const& where)
{
    return AddRows(SqlScoped(ClsSession::UserScope(), where));
}

bool ClsPlayList::Load(ClsString const& where, ClsString const& order)
{
    return AddRows(SqlScoped(ClsSession::UserScope(), where), order);
}
