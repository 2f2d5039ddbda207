/*
 * Describes the ServiceItems table to the storage layer. It lists the fields, the schema steps
 * that create the table and later add the slide folder column, and the filters that turn query
 * keys into SQL conditions. The items themselves are loaded and written by their service through
 * its items entry.
 */
#include "data/serviceItem.h"

namespace {

using ServiceItemField = ClsRecordField<ClsServiceItem>;

constexpr ServiceItemField s_serviceItemFields[] = {
    ServiceItemField::Id(),
    ServiceItemField::RequiredReference("idService", &ClsServiceItem::idService),
    ServiceItemField::Integer("sequence", &ClsServiceItem::sequence),
    ServiceItemField::Reference("idSong", &ClsServiceItem::idSong),
    ServiceItemField::Reference("idSlide", &ClsServiceItem::idSlide),
    ServiceItemField::Reference("idSlideFolder", &ClsServiceItem::idSlideFolder),
};

// The first form of the table, without idSlideFolder; the rebuild step below adds that column.
constexpr char const* s_serviceItemCreate[] = {
    "CREATE TABLE ServiceItems (id INTEGER PRIMARY KEY,idService INTEGER NOT NULL,sequence INTEGER NOT NULL,idSong "
    "INTEGER NULL,idSlide INTEGER NULL,FOREIGN KEY(idService) REFERENCES Services(id),FOREIGN KEY(idSong) "
    "REFERENCES Songs(id),FOREIGN KEY(idSlide) REFERENCES Slides(id))",
};

// Items may name a slide folder from version 3 on. SQLite cannot add a column with a foreign key in place,
// so the table is rebuilt; the existing items name no folder.
constexpr char const* s_addSlideFolder[] = {
    "PRAGMA foreign_keys = OFF",
    "DROP TABLE IF EXISTS TempServiceItems",
    "ALTER TABLE ServiceItems RENAME TO TempServiceItems",
    // Each statement is one literal cut into lines; the parentheses tell clang the cut is meant.
    ("CREATE TABLE ServiceItems (id INTEGER PRIMARY KEY,idService INTEGER NOT NULL,sequence INTEGER NOT NULL,idSong "
     "INTEGER NULL,idSlide INTEGER NULL,idSlideFolder INTEGER NULL,FOREIGN KEY(idService) REFERENCES "
     "Services(id),FOREIGN KEY(idSong) REFERENCES Songs(id),FOREIGN KEY(idSlide) REFERENCES Slides(id),FOREIGN "
     "KEY(idSlideFolder) REFERENCES SlideFolders(id))"),
    ("INSERT INTO ServiceItems (id, idService, sequence, idSong, idSlide, idSlideFolder) SELECT id, idService, "
     "sequence, idSong, idSlide, NULL FROM TempServiceItems"),
    "DROP TABLE TempServiceItems",
    "PRAGMA foreign_keys = ON",
};

// Each step runs its statements when the database is at the first version and leaves it at the
// second: 0 to 1 creates the table, and 2 to 3 rebuilds it. The rebuild turns foreign keys off
// while the old table is renamed, copied and dropped, so references are not checked mid-copy. The
// ids are copied unchanged.
constexpr ClsSchemaStep s_serviceItemSchema[] = {
    { 0, 1, s_serviceItemCreate },
    { 2, 3, s_addSlideFolder },
};

// Each key becomes an exact integer match on its column; for example, idSong with 12 gives "idSong
// = 12".
constexpr ClsFilterRule s_serviceItemFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idService", "idService = %s", ClsFilterValue::integer },
    { "sequence", "sequence = %s", ClsFilterValue::integer },
    { "idSong", "idSong = %s", ClsFilterValue::integer },
    { "idSlide", "idSlide = %s", ClsFilterValue::integer },
    { "idSlideFolder", "idSlideFolder = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsServiceItem> s_serviceItemDescription {
    .table = "ServiceItems",
    .fields = s_serviceItemFields,
    .schema = s_serviceItemSchema,
    .filters = s_serviceItemFilters,
};

} // namespace

ClsRecordDescription<ClsServiceItem> const& ClsServiceItem::Description()
{
    return s_serviceItemDescription;
}
