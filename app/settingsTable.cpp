/*
 * Forwards each table entry to the settings store's singleton. Get seeds the value with the
 * default, so a missing key returns it; a refused Set or Unset is traced, not reported.
 */
#include "app/settingsTable.h"

#include "core/base/trace.h"
#include "data/settings.h"

template <typename T> T ClsSetting<T>::Get() const
{
    T value = missing;
    ClsSettings::GetSingleton()->Get(key, value);
    return value;
}

template <typename T> bool ClsSetting<T>::Find(T& value) const
{
    return ClsSettings::GetSingleton()->Get(key, value);
}

template <typename T> void ClsSetting<T>::Set(T const& value) const
{
    if (!ClsSettings::GetSingleton()->Set(key, value))
        Trace("Failed to store the setting %s\n", key);
}

template <typename T> void ClsSetting<T>::Unset() const
{
    if (!ClsSettings::GetSingleton()->Unset(key))
        Trace("Failed to remove the setting %s\n", key);
}

// Only these four types are defined; the header declares them extern.
template struct ClsSetting<long>;
template struct ClsSetting<double>;
template struct ClsSetting<ClsString>;
template struct ClsSetting<colourRGB>;
