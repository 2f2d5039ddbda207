/*
 * Maps ClsAddress onto the Addresses table: its columns with four encrypted text fields, the
 * schema step that creates the table, and a single id filter. It wraps the generic row operations
 * with address-specific error texts. canChange applies the base rule to a new address. A stored
 * address may change only when the signed-in user's Users row references it. ClsAddressSet::Load
 * always confines the caller's condition to that same user's address.
 */
#include "data/address.h"

#include "data/session.h"
#include "data/user.h"

namespace {

using AddressField = ClsRecordField<ClsAddress>;

constexpr AddressField s_addressFields[] = {
    AddressField::Id(),
    AddressField::Text("line1", &ClsAddress::line1).Flags(fieldEncrypted),
    AddressField::Text("line2", &ClsAddress::line2).Flags(fieldEncrypted),
    AddressField::Text("locality", &ClsAddress::locality).Flags(fieldEncrypted),
    AddressField::Text("postal_code", &ClsAddress::postalCode).Key("postalCode").Flags(fieldEncrypted),
    AddressField::Reference("id_region", &ClsAddress::idRegion).Key("idRegion"),
    AddressField::RequiredReference("id_country", &ClsAddress::idCountry).Key("idCountry"),
    AddressField::Text("paddleID", &ClsAddress::paddleID),
};

constexpr char const* s_addressCreate[] = {
    "CREATE TABLE Addresses (id INTEGER PRIMARY KEY,line1 STRING NOT NULL,line2 STRING NOT NULL,locality STRING "
    "NOT NULL,postal_code STRING NOT NULL,id_region INTEGER NULL,id_country INTEGER NOT NULL,paddleID TEXT NOT "
    "NULL,FOREIGN KEY(id_region) REFERENCES CountryRegions(id),FOREIGN KEY(id_country) REFERENCES Countries(id))",
};

// Going from version 0 to 1 creates the table.
constexpr ClsSchemaStep s_addressSchema[] = {
    { 0, 1, s_addressCreate },
};

// Only "id" is listed as a filter.
constexpr ClsFilterRule s_addressFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
};

constexpr ClsRecordDescription<ClsAddress> s_addressDescription {
    .table = "Addresses",
    .fields = s_addressFields,
    .schema = s_addressSchema,
    .filters = s_addressFilters,
    .syncInTransaction = false,
};

} // namespace

ClsRecordDescription<ClsAddress> const& ClsAddress::Description()
{
    return s_addressDescription;
}

bool ClsAddress::canChange()
{
    // An id of 0 means the address is not stored yet.
    if (id == 0)
        return ClsDataObject::canChange();
    long long const idUser = ClsSession::GetCurrentSession()->idUser;
    // With no signed-in user, no stored address may change.
    if (idUser == 0)
        return false;
    ClsUser owner;
    // A failed load of the user also refuses the change.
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
    // failed names the step that broke, which picks the message.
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
    // The subquery yields only the idAddress of the current user's row.
    scope.Format("id IN (SELECT idAddress FROM Users WHERE id = %lld)", ClsSession::GetCurrentSession()->idUser);
    return AddRows(SqlScoped(scope, where));
}
