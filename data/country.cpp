/*
 * Describes the Countries record to the record layer. It maps the columns to ClsCountry's members,
 * gives one schema step that creates the table and seeds it, lists the filters a query may name,
 * and joins them in a description that Description returns.
 */
#include "data/country.h"

namespace {

using CountryField = ClsRecordField<ClsCountry>;

// There is one entry per column, named as in the CREATE TABLE. The id comes first, then name and
// code as text, which the table makes NOT NULL. idDefaultCurrency is a reference, the one column
// the table lets be NULL and ties to Currencies by a foreign key. provider is an integer, 0 in
// every seeded row.
constexpr CountryField s_countryFields[] = {
    CountryField::Id(),
    CountryField::Text("name", &ClsCountry::name),
    CountryField::Text("code", &ClsCountry::code),
    CountryField::Reference("idDefaultCurrency", &ClsCountry::idDefaultCurrency),
    CountryField::Integer("provider", &ClsCountry::provider),
};

// The rows take the ids 1 to 194 in this order: addresses and the seeded regions refer to them, and the
// default currencies are the ids of the seeded currencies.
constexpr char const* s_countryCreate[] = {
    "CREATE TABLE Countries (id INTEGER PRIMARY KEY,name TEXT NOT NULL,code TEXT NOT NULL,idDefaultCurrency "
    "INTEGER NULL,provider INTEGER NOT NULL,FOREIGN KEY(idDefaultCurrency) REFERENCES Currencies(id))",
    "INSERT OR IGNORE INTO Countries (name, code, idDefaultCurrency, provider) VALUES "
    "('Afghanistan','AF', NULL , 0), ('Albania','AL', NULL , 0), ('Algeria','DZ', NULL , 0), "
    "('Andorra','AD', NULL , 0), ('Angola','AO', NULL , 0), ('Antigua and Barbuda','AG', NULL , 0), "
    "('Argentina','AR', NULL , 0), ('Armenia','AM', NULL , 0), ('Australia','AU', 3 , 0), "
    "('Austria','AT', NULL , 0), ('Azerbaijan','AZ', NULL , 0), ('Bahamas','BS', NULL , 0), "
    "('Bahrain','BH', NULL , 0), ('Bangladesh','BD', NULL , 0), ('Barbados','BB', NULL , 0), "
    "('Belarus','BY', NULL , 0), ('Belgium','BE', NULL , 0), ('Belize','BZ', NULL , 0), ('Benin','BJ', NULL , 0), "
    "('Bhutan','BT', NULL , 0), ('Bolivia','BO', NULL , 0), ('Bosnia and Herzegovina','BA', NULL , 0), "
    "('Botswana','BW', NULL , 0), ('Brazil','BR', NULL , 0), ('Brunei','BN', NULL , 0), "
    "('Bulgaria','BG', NULL , 0), ('Burkina Faso','BF', NULL , 0), ('Burundi','BI', NULL , 0), "
    "('Cambodia','KH', NULL , 0), ('Cameroon','CM', NULL , 0), ('Canada','CA', 4 , 0), "
    "('Cape Verde','CV', NULL , 0), ('Central African Republic','CF', NULL , 0), ('Chad','TD', NULL , 0), "
    "('Chile','CL', NULL , 0), ('China','CN', NULL , 0), ('Colombia','CO', NULL , 0), ('Comoros','KM', NULL , 0), "
    "('Congo','CG', NULL , 0), ('Costa Rica','CR', NULL , 0), ('Côte d’Ivoire','CI', NULL , 0), "
    "('Croatia','HR', NULL , 0), ('Cuba','CU', NULL , 0), ('Cyprus','CY', NULL , 0), "
    "('Czech Republic','CZ', NULL , 0), ('Denmark','DK', NULL , 0), ('Djibouti','DJ', NULL , 0), "
    "('Dominica','DM', NULL , 0), ('Dominican Republic','DO', NULL , 0), ('Ecuador','EC', NULL , 0), "
    "('Egypt','EG', NULL , 0), ('El Salvador','SV', NULL , 0), ('Equatorial Guinea','GQ', NULL , 0), "
    "('Eritrea','ER', NULL , 0), ('Estonia','EE', NULL , 0), ('Eswatini','SZ', NULL , 0), "
    "('Ethiopia','ET', NULL , 0), ('Fiji','FJ', NULL , 0), ('Finland','FI', NULL , 0), ('France','FR', NULL , 0), "
    "('Gabon','GA', NULL , 0), ('Gambia','GM', NULL , 0), ('Georgia','GE', NULL , 0), ('Germany','DE', NULL , 0), "
    "('Ghana','GH', NULL , 0), ('Greece','GR', NULL , 0), ('Grenada','GD', NULL , 0), "
    "('Guatemala','GT', NULL , 0), ('Guinea','GN', NULL , 0), ('Guinea-Bissau','GW', NULL , 0), "
    "('Guyana','GY', NULL , 0), ('Haiti','HT', NULL , 0), ('Honduras','HN', NULL , 0), ('Hungary','HU', NULL , 0), "
    "('Iceland','IS', NULL , 0), ('India','IN', NULL , 0), ('Indonesia','ID', NULL , 0), ('Iran','IR', NULL , 0), "
    "('Iraq','IQ', NULL , 0), ('Ireland','IE', NULL , 0), ('Israel','IL', NULL , 0), ('Italy','IT', NULL , 0), "
    "('Jamaica','JM', NULL , 0), ('Japan','JP', NULL , 0), ('Jordan','JO', NULL , 0), "
    "('Kazakhstan','KZ', NULL , 0), ('Kenya','KE', NULL , 0), ('Kiribati','KI', NULL , 0), "
    "('Kuwait','KW', NULL , 0), ('Kyrgyzstan','KG', NULL , 0), ('Laos','LA', NULL , 0), ('Latvia','LV', NULL , 0), "
    "('Lebanon','LB', NULL , 0), ('Lesotho','LS', NULL , 0), ('Liberia','LR', NULL , 0), ('Libya','LY', NULL , 0), "
    "('Liechtenstein','LI', NULL , 0), ('Lithuania','LT', NULL , 0), ('Luxembourg','LU', NULL , 0), "
    "('Madagascar','MG', NULL , 0), ('Malawi','MW', NULL , 0), ('Malaysia','MY', NULL , 0), "
    "('Maldives','MV', NULL , 0), ('Mali','ML', NULL , 0), ('Malta','MT', NULL , 0), "
    "('Marshall Islands','MH', NULL , 0), ('Mauritania','MR', NULL , 0), ('Mauritius','MU', NULL , 0), "
    "('Mexico','MX', NULL , 0), ('Micronesia','FM', NULL , 0), ('Moldova','MD', NULL , 0), "
    "('Monaco','MC', NULL , 0), ('Mongolia','MN', NULL , 0), ('Montenegro','ME', NULL , 0), "
    "('Morocco','MA', NULL , 0), ('Mozambique','MZ', NULL , 0), ('Myanmar','MM', NULL , 0), "
    "('Namibia','NA', NULL , 0), ('Nauru','NR', NULL , 0), ('Nepal','NP', NULL , 0), "
    "('Netherlands','NL', NULL , 0), ('New Zealand','NZ', 5 , 0), ('Nicaragua','NI', NULL , 0), "
    "('Niger','NE', NULL , 0), ('Nigeria','NG', NULL , 0), ('North Korea','KP', NULL , 0), "
    "('North Macedonia','MK', NULL , 0), ('Norway','NO', NULL , 0), ('Oman','OM', NULL , 0), "
    "('Pakistan','PK', NULL , 0), ('Palau','PW', NULL , 0), ('Panama','PA', NULL , 0), "
    "('Papua New Guinea','PG', NULL , 0), ('Paraguay','PY', NULL , 0), ('Peru','PE', NULL , 0), "
    "('Philippines','PH', NULL , 0), ('Poland','PL', NULL , 0), ('Portugal','PT', NULL , 0), "
    "('Qatar','QA', NULL , 0), ('Romania','RO', NULL , 0), ('Russia','RU', NULL , 0), ('Rwanda','RW', NULL , 0), "
    "('Saint Kitts and Nevis','KN', NULL , 0), ('Saint Lucia','LC', NULL , 0), "
    "('Saint Vincent and the Grenadines','VC', NULL , 0), ('Samoa','WS', NULL , 0), ('San Marino','SM', NULL , 0), "
    "('Sao Tome and Principe','ST', NULL , 0), ('Saudi Arabia','SA', NULL , 0), ('Senegal','SN', NULL , 0), "
    "('Serbia','RS', NULL , 0), ('Seychelles','SC', NULL , 0), ('Sierra Leone','SL', NULL , 0), "
    "('Singapore','SG', NULL , 0), ('Slovakia','SK', NULL , 0), ('Slovenia','SI', NULL , 0), "
    "('Solomon Islands','SB', NULL , 0), ('Somalia','SO', NULL , 0), ('South Africa','ZA', 6 , 0), "
    "('South Korea','KR', NULL , 0), ('South Sudan','SS', NULL , 0), ('Spain','ES', NULL , 0), "
    "('Sri Lanka','LK', NULL , 0), ('Sudan','SD', NULL , 0), ('Suriname','SR', NULL , 0), "
    "('Sweden','SE', NULL , 0), ('Switzerland','CH', NULL , 0), ('Syria','SY', NULL , 0), "
    "('Taiwan','TW', NULL , 0), ('Tajikistan','TJ', NULL , 0), ('Tanzania','TZ', NULL , 0), "
    "('Thailand','TH', NULL , 0), ('Timor-Leste','TL', NULL , 0), ('Togo','TG', NULL , 0), "
    "('Tonga','TO', NULL , 0), ('Trinidad and Tobago','TT', NULL , 0), ('Tunisia','TN', NULL , 0), "
    "('Turkey','TR', NULL , 0), ('Turkmenistan','TM', NULL , 0), ('Tuvalu','TV', NULL , 0), "
    "('Uganda','UG', NULL , 0), ('Ukraine','UA', NULL , 0), ('United Arab Emirates','AE', NULL , 0), "
    "('United Kingdom','GB', 2 , 0), ('United States','US', 1 , 0), ('Uruguay','UY', NULL , 0), "
    "('Uzbekistan','UZ', NULL , 0), ('Vanuatu','VU', NULL , 0), ('Vatican City','VA', NULL , 0), "
    "('Venezuela','VE', NULL , 0), ('Vietnam','VN', NULL , 0), ('Yemen','YE', NULL , 0), "
    "('Zambia','ZM', NULL , 0), ('Zimbabwe','ZW', NULL , 0)",
};

// A single step runs both statements of s_countryCreate: the table's creation, then the seed. The
// seed gives no ids, so INTEGER PRIMARY KEY hands them out in the order of the VALUES list.
// Putting a new country anywhere but at the end would move the id of each country after it, and
// with it what every address and seeded region naming that id points at. A default currency here
// is likewise a bare id, so it must follow any change to the seeded currencies.
constexpr ClsSchemaStep s_countrySchema[] = {
    { 0, 1, s_countryCreate },
};

// Each rule names a filter, the SQL it adds with the value in place of %s, and how the value is
// taken. id and provider compare as integers, while name and code go through LIKE with the
// contains kind. Filtering on provider 0 matches every seeded row.
constexpr ClsFilterRule s_countryFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "name", "name LIKE %s", ClsFilterValue::contains },
    { "code", "code LIKE %s", ClsFilterValue::contains },
    { "provider", "provider = %s", ClsFilterValue::integer },
};

// The designated initialisers must follow the member order of ClsRecordDescription, as C++
// requires. fields, schema and filters point at the constant arrays above, all with static
// storage.
constexpr ClsRecordDescription<ClsCountry> s_countryDescription {
    .table = "Countries",
    .fields = s_countryFields,
    .schema = s_countrySchema,
    .filters = s_countryFilters,
};

} // namespace

// Returns the namespace-scope constant, which lives for the whole program, so a caller may keep
// the reference.
ClsRecordDescription<ClsCountry> const& ClsCountry::Description()
{
    return s_countryDescription;
}
