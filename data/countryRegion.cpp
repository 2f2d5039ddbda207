/*
 * Describes the CountryRegions table to the ClsDataObject layer: its columns, the SQL that creates
 * and seeds it, and the filters a query may name. Description hands over this one constant
 * description, so the field list, the CREATE statement and the filters must all name the same
 * columns.
 */
#include "data/countryRegion.h"

namespace {

using CountryRegionField = ClsRecordField<ClsCountryRegion>;

// idCountry is a required reference, matching the NOT NULL foreign key on Countries(id) in the
// CREATE statement.
constexpr CountryRegionField s_countryRegionFields[] = {
    CountryRegionField::Id(),
    CountryRegionField::RequiredReference("idCountry", &ClsCountryRegion::idCountry),
    CountryRegionField::Text("name", &ClsCountryRegion::name),
    CountryRegionField::Text("code", &ClsCountryRegion::code),
    CountryRegionField::Integer("provider", &ClsCountryRegion::provider),
};

// The regions of the United States (country 185), Canada (31) and Australia (9), taking the ids 1 to 72.
constexpr char const* s_countryRegionCreate[] = {
    "CREATE TABLE CountryRegions (id INTEGER PRIMARY KEY,idCountry INTEGER NOT NULL,name TEXT NOT NULL,code TEXT "
    "NOT NULL,provider INTEGER NOT NULL,FOREIGN KEY(idCountry) REFERENCES Countries(id))",
    "INSERT INTO CountryRegions (name, code, idCountry, provider) VALUES "
    "('Alabama','AL',185, 0), ('Alaska','AK',185, 0), ('Arizona','AZ',185, 0), ('Arkansas','AR',185, 0), "
    "('California','CA',185, 0), ('Colorado','CO',185, 0), ('Connecticut','CT',185, 0), ('Delaware','DE',185, 0), "
    "('District of Columbia','DC',185, 0), ('Florida','FL',185, 0), ('Georgia','GA',185, 0), "
    "('Hawaii','HI',185, 0), ('Idaho','ID',185, 0), ('Illinois','IL',185, 0), ('Indiana','IN',185, 0), "
    "('Iowa','IA',185, 0), ('Kansas','KS',185, 0), ('Kentucky','KY',185, 0), ('Louisiana','LA',185, 0), "
    "('Maine','ME',185, 0), ('Maryland','MD',185, 0), ('Massachusetts','MA',185, 0), ('Michigan','MI',185, 0), "
    "('Minnesota','MN',185, 0), ('Mississippi','MS',185, 0), ('Missouri','MO',185, 0), ('Montana','MT',185, 0), "
    "('Nebraska','NE',185, 0), ('Nevada','NV',185, 0), ('New Hampshire','NH',185, 0), ('New Jersey','NJ',185, 0), "
    "('New Mexico','NM',185, 0), ('New York','NY',185, 0), ('North Carolina','NC',185, 0), "
    "('North Dakota','ND',185, 0), ('Ohio','OH',185, 0), ('Oklahoma','OK',185, 0), ('Oregon','OR',185, 0), "
    "('Pennsylvania','PA',185, 0), ('Rhode Island','RI',185, 0), ('South Carolina','SC',185, 0), "
    "('South Dakota','SD',185, 0), ('Tennessee','TN',185, 0), ('Texas','TX',185, 0), ('Utah','UT',185, 0), "
    "('Vermont','VT',185, 0), ('Virginia','VA',185, 0), ('Washington','WA',185, 0), ('West Virginia','WV',185, 0), "
    "('Wisconsin','WI',185, 0), ('Wyoming','WY',185, 0)",
    "INSERT INTO CountryRegions (name, code, idCountry, provider) VALUES "
    "('Alberta','AB',31, 0), ('British Columbia','BC',31, 0), ('Manitoba','MB',31, 0), "
    "('New Brunswick','NB',31, 0), ('Newfoundland and Labrador','NL',31, 0), ('Northwest Territories','NT',31, 0), "
    "('Nova Scotia','NS',31, 0), ('Nunavut','NU',31, 0), ('Ontario','ON',31, 0), "
    "('Prince Edward Island','PE',31, 0), ('Quebec','QC',31, 0), ('Saskatchewan','SK',31, 0), ('Yukon','YT',31, 0)",
    "INSERT INTO CountryRegions (name, code, idCountry, provider) VALUES "
    "('New South Wales','NSW',9, 0), ('Victoria','VIC',9, 0), ('Queensland','QLD',9, 0), "
    "('South Australia','SA',9, 0), ('Western Australia','WA',9, 0), ('Tasmania','TAS',9, 0), "
    "('Australian Capital Territory','ACT',9, 0), ('Northern Territory','NT',9, 0)",
};

// The CREATE runs before the inserts. The inserts take ids in statement order: the United States
// gets 1 to 51 (fifty states and the District of Columbia), Canada 52 to 64 and Australia 65 to
// 72, so reordering them renumbers every region. Codes repeat across countries (WA, NT), so a
// region is found by idCountry and code together. The countries row runs before this one in the
// upgrade order.
constexpr ClsSchemaStep s_countryRegionSchema[] = {
    { 0, 1, s_countryRegionCreate },
};

// Each rule maps a filter name to the SQL fragment its value fills. name and code are matched by
// LIKE as contained text; the others by integer equality.
constexpr ClsFilterRule s_countryRegionFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
    { "code", "code LIKE %s", ClsFilterValue::contains },
    { "idCountry", "idCountry = %s", ClsFilterValue::integer },
    { "provider", "provider = %s", ClsFilterValue::integer },
};

// The table name must match the one the CREATE and INSERT statements above use.
constexpr ClsRecordDescription<ClsCountryRegion> s_countryRegionDescription {
    .table = "CountryRegions",
    .fields = s_countryRegionFields,
    .schema = s_countryRegionSchema,
    .filters = s_countryRegionFilters,
};

} // namespace

// Every caller gets the same static description, which lives for the whole program.
ClsRecordDescription<ClsCountryRegion> const& ClsCountryRegion::Description()
{
    return s_countryRegionDescription;
}
