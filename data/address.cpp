#include "data/address.h"

#include "data/session.h"
#include "data/user.h"

namespace {

using Field = ClsRecordField<ClsAddress>;

constexpr Field s_fields[] = {
    Field::Id(),
    Field::Text("line1", &ClsAddress::line1).Flags(fieldEncrypted),
    Field::Text("line2", &ClsAddress::line2).Flags(fieldEncrypted),
    Field::Text("locality", &ClsAddress::locality).Flags(fieldEncrypted),
    Field::Text("postal_code", &ClsAddress::postalCode).Key("postalCode").Flags(fieldEncrypted),
    Field::Reference("id_region", &ClsAddress::idRegion).Key("idRegion"),
    Field::RequiredReference("id_country", &ClsAddress::idCountry).Key("idCountry"),
    Field::Text("paddleID", &ClsAddress::paddleID),
};

constexpr char const* s_create[] = {
    "CREATE TABLE Addresses (id INTEGER PRIMARY KEY,line1 STRING NOT NULL,line2 STRING NOT NULL,locality STRING "
    "NOT NULL,postal_code STRING NOT NULL,id_region INTEGER NULL,id_country INTEGER NOT NULL,paddleID TEXT NOT "
    "NULL,FOREIGN KEY(id_region) REFERENCES CountryRegions(id),FOREIGN KEY(id_country) REFERENCES Countries(id))",
};

constexpr ClsSchemaStep s_schema[] = {
    { 0, 1, s_create },
};

constexpr ClsFilterRule s_filters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsAddress> s_description {
    .table = "Addresses",
    .fields = s_fields,
    .schema = s_schema,
    .filters = s_filters,
    .syncInTransaction = false,
};

} // namespace

ClsRecordDescription<ClsAddress> const& ClsAddress::Description()
{
    return s_description;
}

bool ClsAddress::canChange()
{
    if (id == 0)
        return ClsDataObject::canChange();
    long long const idUser = ClsSession::GetCurrentSession()->idUser;
    if (idUser == 0)
        return false;
    ClsUser owner;
    return owner.Load(idUser) && owner.idAddress == id;
}

bool ClsAddress::Load(long long addressId)
{
    return Table::LoadRow(addressId, *this);
}

bool ClsAddress::Insert()
{
    ClsRowStep failed = ClsRowStep::none;
    if (Table::InsertRow(*this, &failed))
        return true;
    switch (failed) {
    case ClsRowStep::id:
        m_strError = "Failed to generate address id";
        break;
    case ClsRowStep::prepare:
        m_strError = "Failed to prepare address";
        break;
    default:
        m_strError = "Failed to insert address";
        break;
    }
    return false;
}

bool ClsAddress::Update() const
{
    ClsRowStep failed = ClsRowStep::none;
    if (Table::UpdateRow(*this, &failed))
        return true;
    switch (failed) {
    case ClsRowStep::id:
        m_strError = "No id to update address";
        break;
    case ClsRowStep::prepare:
        m_strError = "Failed to prepare address";
        break;
    default:
        m_strError = "Failed to update address";
        break;
    }
    return false;
}

bool ClsAddress::Delete()
{
    if (ClsDataObject::Delete())
        return true;
    m_strError = "Failed to delete address";
    return false;
}

bool ClsAddressSet::Load(ClsString const& where)
{
    ClsString scope;
    scope.Format("id IN (SELECT idAddress FROM Users WHERE id = %lld)", ClsSession::GetCurrentSession()->idUser);
    return AddRows(SqlScoped(scope, where));
}
