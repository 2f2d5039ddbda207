// ClsVariant, the loosely typed value: every setting of the settings store is one, and property lists load
// into trees of them. Any variant reads as any type, and a comparison reads the right-hand side as the type
// of the left-hand one.
#pragma once

#include "core/base/array.h"
#include "core/base/hashKey.h"
#include "core/base/map.h"
#include "core/base/relocatable.h"
#include "core/base/string2.h"
#include "core/system/datetime.h"

#include <cstdint>

class ClsVariant;

// Every field is a heap pointer, a count or a plain value, so arrays of variants may move them bytewise.
template <> struct ClsRelocatable<ClsVariant> : std::true_type {
};

// The integer reading of the key: keys that read as the same number share a bucket, so a map keyed by texts
// that do not begin with a number keeps all its entries in bucket 0, visited newest first.
template <> uint64_t HashKey<ClsVariant>(ClsVariant const& key);

class ClsVariant {
public:
    enum Type : int32_t {
        variantNull = 0,
        variantInteger = 1,
        variantDouble = 2,
        variantBool = 3,
        variantString = 4,
        variantDateTime = 5,
        variantArray = 6,
        variantMap = 7,
        variantError = 8,
    };

    ClsVariant() = default;
    // A literal such as 5 would otherwise be ambiguous between the integer, double and boolean forms.
    ClsVariant(int value);
    ClsVariant(long value);
    ClsVariant(double value);
    ClsVariant(bool value);
    ClsVariant(char const* value);
    ClsVariant(ClsString const& value);
    ClsVariant(ClsDateTime const& value);
    // A map of one entry, the text as its key.
    ClsVariant(ClsString key, ClsVariant const& value);
    ClsVariant(ClsVariant const& other) = default;
    // Scalars are copied; the text, the elements and the entries are exchanged with the source.
    ClsVariant(ClsVariant&& other) noexcept;
    ~ClsVariant() = default;

    ClsVariant& operator=(ClsVariant const& other);
    ClsVariant& operator=(ClsVariant&& other) noexcept;

    Type GetType() const { return m_type; }

    // A setter changes the type and its own field; the other fields keep what they held.
    void SetInteger(long value);
    void SetDouble(double value);
    void SetBool(bool value);
    void SetString(ClsString const& value);
    void SetDateTime(ClsDateTime value);
    // Midnight of that date; a null date makes the variant null.
    void SetDate(ClsDate date);
    void SetError(ClsString const& text);
    void SetNull() { m_type = variantNull; }

    // A variant of another kind first drops its elements (entries) and becomes an array (a map). False when
    // memory ran out.
    bool AddArray(ClsVariant const& value);
    bool AddArray(ClsVariant&& value);
    // Adds the entry or replaces the value of an equal key.
    bool AddMap(ClsVariant const& key, ClsVariant const& value);
    bool AddMap(ClsVariant const& key, ClsVariant&& value);
    // Only on a map; refused, with a report, while the map is being walked.
    bool RemoveMap(ClsVariant const& key);

    // The conversions never fail: what does not read gives 0, 0.0, false or the null date-time.
    long GetInteger() const;
    double GetDouble() const;
    bool GetBool() const;
    ClsDateTime GetDateTime() const;
    // The text of an error; a shared empty text for every other type.
    ClsString const& GetError() const;
    // Writes the text form into the variant's own string field and returns it; it stays there afterwards.
    ClsString const& GetString() const;

    // The elements of an array. Any other variant gets a view rebuilt in its element field: one copy of
    // itself, or nothing when null; its type does not change and writes through the view are lost at the
    // next view call.
    ClsArray<ClsVariant>& GetArray();
    ClsArray<ClsVariant> const& GetArray() const;
    // The entries of a map. Any other variant gets the view of one entry, true mapped to a copy of itself,
    // or none when null; as with GetArray, the type does not change.
    ClsMap<ClsVariant, ClsVariant>& GetMap();
    ClsMap<ClsVariant, ClsVariant> const& GetMap() const;
    // Past the end: a shared null variant.
    ClsVariant const& GetArrayItem(unsigned long index) const;
    // Past the end the element field first grows with null variants to hold the index.
    ClsVariant& GetArrayItem(unsigned long index);
    // A missing key gives a shared null variant; nothing is inserted.
    ClsVariant const& GetMapItem(ClsVariant const& key) const;
    ClsVariant& GetMapItem(ClsVariant const& key);

    // By the type of the left-hand side. A null or error equals only a null and is smaller than anything
    // else; arrays compare over the positions both have, so a prefix equals the longer array; a map
    // compares false to everything, itself included.
    bool operator==(ClsVariant const& other) const;
    bool operator!=(ClsVariant const& other) const;
    bool operator<(ClsVariant const& other) const;
    bool operator>(ClsVariant const& other) const;

private:
    // A copy of the value alone: the view fields of a variant that is not an array or a map are left out,
    // so views of views do not nest ever deeper.
    ClsVariant ValueCopy() const;
    void RebuildArrayView() const;
    void RebuildMapView() const;
    void BecomeArray();
    void BecomeMap();
    // Reads other with the getter of this variant's scalar type; false for the other types.
    template <typename Compare> bool CompareScalar(ClsVariant const& other, Compare compare) const;

    Type m_type = variantNull;
    long m_nInteger = 0;
    double m_dDouble = 0.0;
    bool m_bBool = false;
    // The views and the text cache are rewritten by const readers.
    mutable ClsString m_string;
    ClsDateTime m_dateTime;
    mutable ClsArray<ClsVariant> m_array;
    mutable ClsMap<ClsVariant, ClsVariant> m_map;
};
