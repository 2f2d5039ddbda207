// ClsSettings, the program's key-value configuration store: every setting lives in memory as a ClsVariant
// under its name and is mirrored at once into the table "Settings" of the local database. Display, audio,
// sign-in and server-supplied values all live here; the schema upgrade keeps its version number here too.
// One store serves the whole program, on the message-loop thread only.
#pragma once

#include "core/base/colourPacking.h"
#include "core/base/map.h"
#include "core/base/string2.h"
#include "core/formats/variant.h"
#include "core/system/datetime.h"

// The background gradient a new database starts with.
constexpr colourRGB defaultBackgroundColourFrom { 0x33, 0x29, 0x66 };
constexpr colourRGB defaultBackgroundColourTo { 0x1A, 0x14, 0x33 };

class ClsSettings : public ClsMap<ClsString, ClsVariant> {
public:
    // Created and loaded on the first call; a failed load leaves the store empty or partly filled, so readers
    // fall back to their defaults.
    static ClsSettings* GetSingleton();
    // Deletes the store; the next GetSingleton loads a new one from the database of that moment.
    static void Free();

    // Creates the table when it is missing and reads every row as a string variant; of two rows with one
    // key, the later read wins. False when the table cannot be created or read.
    [[nodiscard]] bool Load();
    // The table's schema step: 0 -> 1 creates it and seeds the background keys; other steps do nothing.
    [[nodiscard]] static bool Upgrade(long from, long to);

    // True when the key is present; otherwise the value is left untouched, so callers preset their default.
    // Stored texts read as numbers in the "C" locale whatever the operator's.
    bool Get(ClsString const& key, ClsVariant& value) const;
    bool Get(ClsString const& key, ClsString& value) const;
    bool Get(ClsString const& key, long& value) const;
    bool Get(ClsString const& key, double& value) const;
    bool Get(ClsString const& key, colourRGB& value) const;
    bool Get(ClsString const& key, ClsDateTime& value) const;

    // True when the table was written; on failure memory keeps the old value. The table holds the variant's
    // text form ("%ld", "%lf" with a decimal point, strings as they are); memory keeps the variant's type.
    [[nodiscard]] bool Set(ClsString const& key, ClsVariant const& value);
    [[nodiscard]] bool Set(ClsString const& key, ClsString const& value);
    // A literal text would otherwise be ambiguous between the text and the variant setter.
    [[nodiscard]] bool Set(ClsString const& key, char const* value) { return Set(key, ClsString(value)); }
    [[nodiscard]] bool Set(ClsString const& key, long const& value);
    [[nodiscard]] bool Set(ClsString const& key, double const& value);
    [[nodiscard]] bool Set(ClsString const& key, colourRGB const& value);
    [[nodiscard]] bool Set(ClsString const& key, ClsDateTime const& value);
    // Every key of the map in one transaction, as the server's settings reply brings them: either all are
    // written and then take effect in memory, or none is (false, memory and table unchanged).
    [[nodiscard]] bool Set(ClsMap<ClsString, ClsVariant> const& values);

    // True also when the key is absent (no statement then); on failure the key stays.
    [[nodiscard]] bool Unset(ClsString const& key);

private:
    ClsSettings() = default;

    // The UPDATE of a key memory holds (every row of it), else the INSERT of one row.
    bool Write(ClsString const& key, ClsVariant const& value);

    static ClsSettings* s_pSingleton;
};

// The settings the server publishes to its clients.
bool shouldShareSetting(ClsString const& key);
// The text of a setting of the store; empty when absent.
ClsString SettingText(ClsString const& key);
// A setting that is a positive number: a limit of the server, where a value that is absent, no number, 0 or less
// leaves the default.
long PositiveSetting(ClsString const& key, long fallback);
// The same for a size in MiB, in bytes; one too large to count in bytes stands for no bound.
unsigned long long MegabytesSetting(ClsString const& key, long fallbackMb);
