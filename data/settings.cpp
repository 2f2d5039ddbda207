/*
 * Keeps the program's settings in one lazily created map, mirrored into the table Settings of the
 * local database. GetSingleton builds and loads the store on first use, and Upgrade seeds it
 * through the same Set calls. Each Set writes the table before memory, so memory changes only once
 * the table has taken the value. The typed Get and Set overloads all go through the variant forms,
 * so every value is stored as text. The free functions at the end read server limits from this
 * store.
 */
#include "data/settings.h"

#include "core/storage/database.h"
#include "core/storage/recordset.h"

namespace {

// IF NOT EXISTS lets both Load and the 0 -> 1 upgrade run this statement on a database that
// already has the table.
constexpr char const* s_createTable
    = "CREATE TABLE IF NOT EXISTS Settings (id INTEGER PRIMARY KEY,key TEXT NOT NULL,value TEXT NOT NULL)";

// Tested in this order.
constexpr char const* s_sharedKeys[] = {
    "news",
    "minimum_version",
    "latest_version",
    "mode",
    "maintenance_message",
    "downloads_enabled",
    "new_registrations_enabled",
    "versionWarn",
    "versionQuit",
    "changeCutoff",
    "allowRegister",
    "data_host",
    "email_address_support",
};

} // namespace

ClsSettings* ClsSettings::s_pSingleton = nullptr;

ClsSettings* ClsSettings::GetSingleton()
{
    if (!s_pSingleton) {
        s_pSingleton = new ClsSettings;
        // A table that cannot be read leaves keys absent, so readers fall back to their defaults; the
        // database has traced why.
        (void)s_pSingleton->Load();
    }
    return s_pSingleton;
}

void ClsSettings::Free()
{
    delete s_pSingleton;
    s_pSingleton = nullptr;
}

bool ClsSettings::Load()
{
    if (!ClsDatabase::GetSingleton()->ExecuteSQL(s_createTable))
        return false;
    ClsRecordset rows;
    if (!rows.Prepare("SELECT key, value FROM Settings"))
        return false;
    while (rows.GetNextRow(true)) {
        ClsString key;
        ClsString text;
        rows.GetColumn(0, key);
        rows.GetColumn(1, text);
        // Each value enters memory as a string variant, so a numeric Get converts that text when
        // it is read.
        SetAt(key, ClsVariant(text));
    }
    // A statement still open after the walk means an error, not the last row, ended it.
    return !rows.IsOpen();
}

bool ClsSettings::Upgrade(long from, long to)
{
    // Only the 0 -> 1 step has work; any other pair of versions reports success so the upgrade
    // goes on.
    if (from != 0 || to != 1)
        return true;
    if (!ClsDatabase::GetSingleton()->ExecuteSQL(s_createTable))
        return false;
    // Getting the store here, once the table exists, loads whatever rows it holds, so each Set
    // below chooses UPDATE or INSERT by what memory already has.
    ClsSettings* settings = GetSingleton();
    return settings->Set("backgroundSmall", ClsString()) && settings->Set("background", ClsString())
        && settings->Set("colourFrom", defaultBackgroundColourFrom)
        && settings->Set("colourTo", defaultBackgroundColourTo);
}

bool ClsSettings::Get(ClsString const& key, ClsVariant& value) const
{
    ClsVariant const* stored = Lookup(key);
    if (!stored)
        return false;
    value = *stored;
    return true;
}

bool ClsSettings::Get(ClsString const& key, ClsString& value) const
{
    ClsVariant const* stored = Lookup(key);
    if (!stored)
        return false;
    value = stored->GetString();
    return true;
}

bool ClsSettings::Get(ClsString const& key, long& value) const
{
    ClsVariant const* stored = Lookup(key);
    if (!stored)
        return false;
    value = stored->GetInteger();
    return true;
}

bool ClsSettings::Get(ClsString const& key, double& value) const
{
    ClsVariant const* stored = Lookup(key);
    if (!stored)
        return false;
    value = stored->GetDouble();
    return true;
}

bool ClsSettings::Get(ClsString const& key, colourRGB& value) const
{
    // A colour is kept packed into one long, so the numeric Get reads it and longtoRGB unpacks it.
    long packed = 0;
    if (!Get(key, packed))
        return false;
    longtoRGB(packed, value);
    return true;
}

bool ClsSettings::Get(ClsString const& key, ClsDateTime& value) const
{
    ClsString text;
    if (!Get(key, text))
        return false;
    value.SetString(text);
    return true;
}

bool ClsSettings::Write(ClsString const& key, ClsVariant const& value)
{
    // The table always receives the text form of the variant, whatever its type.
    ClsString const& text = value.GetString();
    ClsRecordset statement;
    if (Lookup(key)) {
        return statement.PrepareCached("UPDATE Settings SET value = ? WHERE key = ?") && statement.Bind(0, text)
            && statement.Bind(1, key) && statement.Execute(true);
    }
    return statement.PrepareCached("INSERT INTO Settings(key, value) VALUES(?, ?)") && statement.Bind(0, key)
        && statement.Bind(1, text) && statement.Execute(true);
}

bool ClsSettings::Set(ClsString const& key, ClsVariant const& value)
{
    if (!Write(key, value))
        return false;
    return SetAt(key, value);
}

bool ClsSettings::Set(ClsString const& key, ClsString const& value)
{
    return Set(key, ClsVariant(value));
}

bool ClsSettings::Set(ClsString const& key, long const& value)
{
    return Set(key, ClsVariant(value));
}

bool ClsSettings::Set(ClsString const& key, double const& value)
{
    return Set(key, ClsVariant(value));
}

bool ClsSettings::Set(ClsString const& key, colourRGB const& value)
{
    long packed = 0;
    // RGBtoLong packs the colour into one long, the form the colour Get reads back.
    RGBtoLong(value, packed);
    return Set(key, packed);
}

bool ClsSettings::Set(ClsString const& key, ClsDateTime const& value)
{
    return Set(key, value.GetString());
}

bool ClsSettings::Set(ClsMap<ClsString, ClsVariant> const& values)
{
    bool written = ClsDatabase::GetSingleton()->InTransaction([&] {
        return values.ForEach([this](ClsString const& key, ClsVariant const& value) { return Write(key, value); });
    });
    if (!written)
        return false;
    // This runs only after the whole transaction has succeeded.
    values.ForEach([this](ClsString const& key, ClsVariant const& value) { return SetAt(key, value); });
    return true;
}

bool ClsSettings::Unset(ClsString const& key)
{
    if (!Lookup(key))
        return true;
    ClsRecordset statement;
    if (!statement.PrepareCached("DELETE FROM Settings WHERE key = ?") || !statement.Bind(0, key)
        || !statement.Execute(true))
        return false;
    // The row is deleted before the key leaves memory, so a failed delete keeps both.
    return RemoveKey(key);
}

bool shouldShareSetting(ClsString const& key)
{
    // The key must equal one entry whole; there is no prefix or pattern match.
    for (char const* shared : s_sharedKeys) {
        if (key == shared)
            return true;
    }
    return false;
}

ClsString SettingText(ClsString const& key)
{
    ClsString value;
    // The result of Get is ignored, because an absent key leaves the value as constructed, which
    // is empty.
    ClsSettings::GetSingleton()->Get(key, value);
    return value;
}

long PositiveSetting(ClsString const& key, long fallback)
{
    long value = 0;
    // A stored "12" gives 12; a stored "0" or "-5" and an absent key each give the fallback.
    return ClsSettings::GetSingleton()->Get(key, value) && value > 0 ? value : fallback;
}

unsigned long long MegabytesSetting(ClsString const& key, long fallbackMb)
{
    // PositiveSetting only returns its positive value or the fallback, so with a positive fallback
    // the cast never turns a negative number into a huge one.
    auto const megabytes = static_cast<unsigned long long>(PositiveSetting(key, fallbackMb));
    // ~0ULL >> 20 is the largest number of MiB whose byte count still fits; 5 gives 5 << 20 =
    // 5242880 bytes, and anything larger gives ~0ULL, read as no bound.
    return megabytes > (~0ULL >> 20) ? ~0ULL : megabytes << 20;
}
