#include "data/slideFolder.h"

namespace {

using SlideFolderField = ClsRecordField<ClsSlideFolder>;

constexpr SlideFolderField s_slideFolderFields[] = {
    SlideFolderField::Id(),
    SlideFolderField::Reference("idUser", &ClsSlideFolder::idUser).Flags(fieldNotUpdated),
    SlideFolderField::Reference("idParent", &ClsSlideFolder::idParent),
    SlideFolderField::Text("name", &ClsSlideFolder::name),
};

// The default folders take the row numbers 1 to 6 in this order, shared and at the top level. The slides'
// own step at this version, which runs next, clears the folder of every slide.
constexpr char const* s_createFolders[] = {
    "CREATE TABLE SlideFolders (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idParent INTEGER NULL,name TEXT NOT "
    "NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idParent) REFERENCES SlideFolders(id))",
    "INSERT INTO SlideFolders (name) VALUES('Bible Verses'),('Notices'),('Sermon Notes'),('Song "
    "Lyrics'),('Prayers'),('Other')",
};

constexpr ClsSchemaStep s_slideFolderSchema[] = {
    { 1, 2, s_createFolders },
};

constexpr ClsFilterRule s_slideFolderFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "idUser", "idUser = %s", ClsFilterValue::integer },
    { "idParent", "idParent = %s", ClsFilterValue::integer, "idParent IS NULL" },
    { "name", "name LIKE %s", ClsFilterValue::prefix },
};

constexpr ClsRecordDescription<ClsSlideFolder> s_slideFolderDescription {
    .table = "SlideFolders",
    .fields = s_slideFolderFields,
    .schema = s_slideFolderSchema,
    .filters = s_slideFolderFilters,
};

} // namespace

ClsRecordDescription<ClsSlideFolder> const& ClsSlideFolder::Description()
{
    return s_slideFolderDescription;
}
