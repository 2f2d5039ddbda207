#include "data/play.h"

#include "data/session.h"

namespace {

using PlayField = ClsRecordField<ClsPlay>;

constexpr PlayField s_playFields[] = {
    PlayField::Id(),
    PlayField::RequiredReference("idUser", &ClsPlay::idUser),
    PlayField::RequiredReference("idSong", &ClsPlay::idSong),
    PlayField::DateTime("datetime", &ClsPlay::datetime),
    PlayField::Real("length", &ClsPlay::length),
    PlayField::Boolean("externalScreen", &ClsPlay::externalScreen),
    PlayField::Boolean("subscribed", &ClsPlay::subscribed),
    PlayField::DateTime("uploaded", &ClsPlay::uploaded),
};

constexpr char const* s_playCreate[] = {
    "CREATE TABLE Plays (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idSong INTEGER NOT NULL,datetime REAL NOT "
    "NULL,length REAL NOT NULL,externalScreen INTEGER NOT NULL,subscribed INTEGER NOT NULL,uploaded REAL NOT "
    "NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idSong) REFERENCES Songs(id))",
};

// A play is the log of what was sung, so it outlives the song: with the song as its foreign key, a song once played
// while signed in could never be deleted. The play keeps the song's id, as the usage event sent for it does. SQLite
// cannot drop a constraint in place, so the table is rebuilt with every row.
constexpr char const* s_playOutlivesSong[] = {
    "DROP TABLE IF EXISTS TempPlays",
    "ALTER TABLE Plays RENAME TO TempPlays",
    ("CREATE TABLE Plays (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idSong INTEGER NOT NULL,datetime REAL NOT "
     "NULL,length REAL NOT NULL,externalScreen INTEGER NOT NULL,subscribed INTEGER NOT NULL,uploaded REAL NOT "
     "NULL,FOREIGN KEY(idUser) REFERENCES Users(id))"),
    ("INSERT INTO Plays (id, idUser, idSong, datetime, length, externalScreen, subscribed, uploaded) SELECT id, "
     "idUser, idSong, datetime, length, externalScreen, subscribed, uploaded FROM TempPlays"),
    "DROP TABLE TempPlays",
};

constexpr ClsSchemaStep s_playSchema[] = {
    { 0, 1, s_playCreate },
    { 8, 9, s_playOutlivesSong },
};

constexpr ClsFilterRule s_playFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idSong", "idSong == %s", ClsFilterValue::integer },
    { "since", "datetime > %s", ClsFilterValue::text },
    { "upto", "datetime <= %s", ClsFilterValue::text },
    { "longer", "length > %s", ClsFilterValue::real },
    { "shorter", "length <= %s", ClsFilterValue::real },
    { "externalScreen", "externalScreen = %s", ClsFilterValue::boolean },
    { "subscribed", "subscribed = %s", ClsFilterValue::boolean },
};

constexpr ClsRecordDescription<ClsPlay> s_playDescription {
    .table = "Plays",
    .fields = s_playFields,
    .schema = s_playSchema,
    .filters = s_playFilters,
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
    return s_playDescription;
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
