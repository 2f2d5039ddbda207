/*
 * Implements ClsVariant as a type tag beside one field per kind rather than a union: a setter
 * changes the tag and writes its own field, and every reader switches on the tag and converts to
 * the kind asked for. Arrays answer scalar reads by reducing over their elements: a sum, any true
 * element, the latest date-time or a comma-joined text. Variants of other kinds answer GetArray
 * and GetMap with views rebuilt from ValueCopy in the mutable container fields. Comparisons read
 * the right-hand side through the getter of the left-hand type, via CompareScalar or the element
 * helpers at the top. Move assignment exchanges the heap-owning fields through a temporary.
 */
#include "core/formats/variant.h"

#include "core/base/numberText.h"
#include "core/base/trace.h"
#include "core/base/utilities.h"

#include <climits>
#include <functional>
#include <utility>

namespace {

// The fields of "%hd-%hu-%huT%hu:%hu:%hu.%huZ" in order; scanning stops at the first field or separator that
// does not match, and the fields not reached stay 0. Each field wraps to 16 bits as sscanf's would, and the
// milliseconds are read but not used.
ClsDateTime ScanDateTime(char const* text)
{
    static char const s_separators[] = { '-', '-', 'T', ':', ':', '.', 'Z' };
    long fields[7] = {};
    char const* p = text;
    for (size_t i = 0; i < 7; i++) {
        // Each field must be followed by its own separator for scanning to go on: "12-3" keeps 12
        // and 3, because the 3 is stored before the missing '-' stops the loop, and leaves every
        // later field 0.
        if (!ScanLong(p, fields[i], &p) || *p != s_separators[i])
            break;
        p++;
    }
    return ClsDateTime(static_cast<short>(fields[0]), static_cast<unsigned short>(fields[1]),
        static_cast<unsigned short>(fields[2]), static_cast<unsigned short>(fields[3]),
        static_cast<unsigned short>(fields[4]), static_cast<unsigned short>(fields[5]));
}

using Elements = ClsArray<ClsVariant>;

// Arrays compare over the positions both have: running out is neither a difference nor an order.
bool ElementsEqual(Elements const& left, Elements const& right)
{
    for (size_t i = 0; i < left.GetCount() && i < right.GetCount(); i++) {
        if (!(left[i] == right[i]))
            return false;
    }
    return true;
}

bool ElementsDiffer(Elements const& left, Elements const& right)
{
    for (size_t i = 0; i < left.GetCount() && i < right.GetCount(); i++) {
        if (left[i] != right[i])
            return true;
    }
    return false;
}

bool ElementsLess(Elements const& left, Elements const& right)
{
    // The first position where one element is less or greater decides; positions where neither
    // holds, such as two maps, are passed over, and a tie over the shared length gives false.
    for (size_t i = 0; i < left.GetCount() && i < right.GetCount(); i++) {
        if (left[i] < right[i])
            return true;
        if (left[i] > right[i])
            return false;
    }
    return false;
}

bool ElementsGreater(Elements const& left, Elements const& right)
{
    for (size_t i = 0; i < left.GetCount() && i < right.GetCount(); i++) {
        if (left[i] > right[i])
            return true;
        if (left[i] < right[i])
            return false;
    }
    return false;
}

} // namespace

template <> uint64_t HashKey<ClsVariant>(ClsVariant const& key)
{
    // The long converts to 64 bits modulo 2^64, so a key reading as -1 hashes to the largest
    // value.
    return static_cast<uint64_t>(key.GetInteger());
}

ClsVariant::ClsVariant(int value)
    : ClsVariant(static_cast<long>(value))
{
}

ClsVariant::ClsVariant(long value)
    : m_type(variantInteger)
    , m_nInteger(value)
{
}

ClsVariant::ClsVariant(double value)
    : m_type(variantDouble)
    , m_dDouble(value)
{
}

ClsVariant::ClsVariant(bool value)
    : m_type(variantBool)
    , m_bBool(value)
{
}

ClsVariant::ClsVariant(char const* value)
    : m_type(variantString)
    , m_string(value)
{
}

ClsVariant::ClsVariant(ClsString const& value)
    : m_type(variantString)
    , m_string(value)
{
}

ClsVariant::ClsVariant(ClsDateTime const& value)
    : m_type(variantDateTime)
    , m_dateTime(value)
{
}

ClsVariant::ClsVariant(ClsString key, ClsVariant const& value)
    : m_type(variantMap)
{
    m_map.SetAt(ClsVariant(key), value);
}

// The members start at their defaults, so the move assignment hands this variant the source's
// content and gives the source empty text, elements and entries back.
ClsVariant::ClsVariant(ClsVariant&& other) noexcept
{
    *this = std::move(other);
}

ClsVariant& ClsVariant::operator=(ClsVariant const& other)
{
    if (this == &other)
        return *this;
    // The source may lie inside this variant's own elements or entries, which the exchange below hands to
    // the copy to free; copying first keeps it readable until then.
    ClsVariant copy(other);
    return *this = std::move(copy);
}

ClsVariant& ClsVariant::operator=(ClsVariant&& other) noexcept
{
    if (this == &other)
        return *this;
    // Taking the source's content out first and letting `held` free the old content means a source that
    // lies inside this variant's own tree is freed with it, rather than left owning that tree in a cycle.
    ClsVariant held;
    // The tag and the scalars are copied, not exchanged, so the moved-from source keeps its type:
    // a moved-from array still reads as an array, now with no elements.
    held.m_type = other.m_type;
    held.m_nInteger = other.m_nInteger;
    held.m_dDouble = other.m_dDouble;
    held.m_bBool = other.m_bBool;
    held.m_dateTime = other.m_dateTime;
    std::swap(held.m_string, other.m_string);
    SwapRelocatable(held.m_array, other.m_array);
    SwapRelocatable(held.m_map, other.m_map);

    // After this exchange held carries this variant's old content and frees it on return.
    std::swap(m_type, held.m_type);
    std::swap(m_nInteger, held.m_nInteger);
    std::swap(m_dDouble, held.m_dDouble);
    std::swap(m_bBool, held.m_bBool);
    std::swap(m_dateTime, held.m_dateTime);
    std::swap(m_string, held.m_string);
    SwapRelocatable(m_array, held.m_array);
    SwapRelocatable(m_map, held.m_map);
    return *this;
}

void ClsVariant::SetInteger(long value)
{
    m_type = variantInteger;
    m_nInteger = value;
}

void ClsVariant::SetDouble(double value)
{
    m_type = variantDouble;
    m_dDouble = value;
}

void ClsVariant::SetBool(bool value)
{
    m_type = variantBool;
    m_bBool = value;
}

void ClsVariant::SetString(ClsString const& value)
{
    m_type = variantString;
    m_string = value;
}

void ClsVariant::SetDateTime(ClsDateTime value)
{
    m_type = variantDateTime;
    m_dateTime = value;
}

void ClsVariant::SetDate(ClsDate date)
{
    if (date.IsNull())
        SetNull();
    else
        SetDateTime(ClsDateTime(date, ClsTime()));
}

void ClsVariant::SetError(ClsString const& text)
{
    m_type = variantError;
    m_string = text;
}

void ClsVariant::BecomeArray()
{
    if (m_type == variantArray)
        return;
    // A variant of another kind may hold a stale view from GetArray in this field, which must not
    // become its elements.
    m_array.RemoveAll();
    m_type = variantArray;
}

void ClsVariant::BecomeMap()
{
    if (m_type == variantMap)
        return;
    // Likewise, a stale view from GetMap is dropped here.
    m_map.RemoveAll();
    m_type = variantMap;
}

bool ClsVariant::AddArray(ClsVariant const& value)
{
    // The copy is made before the move overload's BecomeArray can drop the elements the value
    // might lie among.
    return AddArray(ClsVariant(value));
}

bool ClsVariant::AddArray(ClsVariant&& value)
{
    // The value may lie among the elements that becoming an array drops.
    ClsVariant held(std::move(value));
    BecomeArray();
    // A null is appended and then assigned the held value; when the append fails, the result is
    // false and held frees the value.
    if (!m_array.Add(ClsVariant()))
        return false;
    m_array[m_array.GetCount() - 1] = std::move(held);
    return true;
}

bool ClsVariant::AddMap(ClsVariant const& key, ClsVariant const& value)
{
    return AddMap(key, ClsVariant(value));
}

bool ClsVariant::AddMap(ClsVariant const& key, ClsVariant&& value)
{
    ClsVariant held(std::move(value));
    // On a map nothing is dropped before SetAt, so the key needs no copy.
    if (m_type == variantMap)
        return m_map.SetAt(key, std::move(held));
    // The key may lie among the entries that becoming a map drops.
    ClsVariant heldKey(key);
    BecomeMap();
    return m_map.SetAt(heldKey, std::move(held));
}

bool ClsVariant::RemoveMap(ClsVariant const& key)
{
    if (m_type != variantMap)
        return false;
    return m_map.RemoveKey(key);
}

long ClsVariant::GetInteger() const
{
    switch (m_type) {
    case variantInteger:
        return m_nInteger;
    // Doubles and day numbers read as integers through a 32-bit integer.
    case variantDouble:
        return TruncateSaturating<int32_t>(m_dDouble);
    case variantBool:
        return m_bBool ? 1 : 0;
    case variantString: {
        long value = 0;
        ScanLong(m_string, value);
        return value;
    }
    case variantDateTime:
        return TruncateSaturating<int32_t>(m_dateTime.GetInternal());
    case variantArray: {
        // Summed without sign, as wrapping; a signed overflow would be undefined.
        unsigned long sum = 0;
        // For example [3, true, false] gives 3 + 1 + 0 = 4; nested arrays add their own sums and
        // maps add 0.
        for (ClsVariant const& element : m_array)
            sum += static_cast<unsigned long>(element.GetInteger());
        return static_cast<long>(sum);
    }
    default:
        return 0;
    }
}

double ClsVariant::GetDouble() const
{
    switch (m_type) {
    case variantInteger:
        return static_cast<double>(m_nInteger);
    case variantDouble:
        return m_dDouble;
    case variantBool:
        return m_bBool ? 1.0 : 0.0;
    case variantString: {
        double value = 0.0;
        ScanDouble(m_string, value);
        return value;
    }
    case variantDateTime:
        return m_dateTime.GetInternal();
    case variantArray: {
        double sum = 0.0;
        // Nested arrays add their own sums; nulls, maps and errors add 0.0.
        for (ClsVariant const& element : m_array)
            sum += element.GetDouble();
        return sum;
    }
    default:
        return 0.0;
    }
}

bool ClsVariant::GetBool() const
{
    switch (m_type) {
    case variantInteger:
        return m_nInteger != 0;
    case variantDouble:
        return m_dDouble != 0.0;
    case variantBool:
        return m_bBool;
    case variantString:
        // Only these four words decide directly; any other text is true when it has content, so
        // "0" reads as true.
        if (m_string.Compare("true", true) == 0 || m_string.Compare("yes", true) == 0)
            return true;
        if (m_string.Compare("false", true) == 0 || m_string.Compare("no", true) == 0)
            return false;
        return m_string.HasContent();
    case variantDateTime:
        // True only for an internal value above zero.
        return m_dateTime.GetInternal() > 0.0;
    case variantArray:
        for (ClsVariant const& element : m_array) {
            if (element.GetBool())
                return true;
        }
        return false;
    default:
        return false;
    }
}

ClsDateTime ClsVariant::GetDateTime() const
{
    switch (m_type) {
    case variantInteger:
        return ClsDateTime(static_cast<double>(m_nInteger));
    case variantDouble:
        return ClsDateTime(m_dDouble);
    case variantString:
        return ScanDateTime(m_string);
    case variantDateTime:
        return m_dateTime;
    case variantArray: {
        // Starts from the default date-time and takes each element that is not earlier, so an
        // empty array gives the default, and elements earlier than it never replace it.
        ClsDateTime latest;
        for (ClsVariant const& element : m_array) {
            ClsDateTime value = element.GetDateTime();
            if (value >= latest)
                latest = value;
        }
        return latest;
    }
    default:
        return ClsDateTime();
    }
}

ClsString const& ClsVariant::GetError() const
{
    static ClsString const s_noError;
    return m_type == variantError ? m_string : s_noError;
}

ClsString const& ClsVariant::GetString() const
{
    switch (m_type) {
    case variantInteger:
        // Each listed type rewrites the field on every call, so a reference kept from an earlier
        // call changes with the next; the types not listed return the field as it stands.
        m_string.Format("%ld", m_nInteger);
        break;
    case variantDouble:
        m_string = FormatSixDecimals(m_dDouble);
        break;
    case variantBool:
        m_string = m_bBool ? "TRUE" : "FALSE";
        break;
    case variantDateTime:
        // A time of zero prints the date alone.
        m_string = m_dateTime.Format(m_dateTime.GetTime().GetInternal() == 0 ? "%d/%m/%Y" : "%d/%m/%Y %H:%M:%S");
        break;
    case variantArray: {
        ClsString text;
        for (ClsVariant const& element : m_array) {
            // The comma goes before every element but the first, found by address: [1, true] gives
            // "1,TRUE".
            if (&element != m_array.begin())
                text += ",";
            text += element.GetString();
        }
        m_string = std::move(text);
        break;
    }
    case variantMap: {
        ClsString text;
        m_map.ForEach([&text](ClsVariant const& key, ClsVariant const& value) {
            // Each pair is key, colon, value: a map of true to 5 gives "TRUE:5".
            if (text.HasContent())
                text += ",";
            text += key.GetString();
            text += ":";
            text += value.GetString();
            return true;
        });
        m_string = std::move(text);
        break;
    }
    default:
        break;
    }
    return m_string;
}

ClsVariant ClsVariant::ValueCopy() const
{
    ClsVariant copy;
    copy.m_type = m_type;
    copy.m_nInteger = m_nInteger;
    copy.m_dDouble = m_dDouble;
    copy.m_bBool = m_bBool;
    copy.m_string = m_string;
    copy.m_dateTime = m_dateTime;
    if (m_type == variantArray)
        copy.m_array = m_array;
    if (m_type == variantMap)
        copy.m_map = m_map;
    return copy;
}

void ClsVariant::RebuildArrayView() const
{
    // An integer 5 gets the view [5], whose one element has empty view fields of its own.
    m_array.RemoveAll();
    if (m_type != variantNull)
        m_array.Add(ValueCopy());
}

void ClsVariant::RebuildMapView() const
{
    m_map.RemoveAll();
    if (m_type != variantNull)
        m_map.SetAt(ClsVariant(true), ValueCopy());
}

ClsArray<ClsVariant> const& ClsVariant::GetArray() const
{
    if (m_type != variantArray)
        RebuildArrayView();
    return m_array;
}

ClsArray<ClsVariant>& ClsVariant::GetArray()
{
    // The const overload rebuilds the view; the mutable field is then handed out.
    static_cast<ClsVariant const*>(this)->GetArray();
    return m_array;
}

ClsMap<ClsVariant, ClsVariant> const& ClsVariant::GetMap() const
{
    if (m_type != variantMap)
        RebuildMapView();
    return m_map;
}

ClsMap<ClsVariant, ClsVariant>& ClsVariant::GetMap()
{
    static_cast<ClsVariant const*>(this)->GetMap();
    return m_map;
}

ClsVariant const& ClsVariant::GetArrayItem(unsigned long index) const
{
    return GetArray()[index];
}

ClsVariant& ClsVariant::GetArrayItem(unsigned long index)
{
    ClsArray<ClsVariant>& elements = GetArray();
    // An index of ULONG_MAX is refused before SetSize, since index + 1 would wrap to 0.
    if (index >= elements.GetCount() && (index == ULONG_MAX || !elements.SetSize(index + 1))) {
        // No room for that many elements: the caller gets a scratch null, reset for each such call.
        Assert("elements.SetSize(index + 1)", __FILE__, __LINE__);
        static ClsVariant s_scratch;
        s_scratch = ClsVariant();
        return s_scratch;
    }
    return elements[index];
}

ClsVariant const& ClsVariant::GetMapItem(ClsVariant const& key) const
{
    static ClsVariant const s_missing;
    // A variant that is not a map looks in its view, so GetMapItem(true) on integer 5 finds a copy
    // of 5.
    ClsVariant const* value = GetMap().Lookup(key);
    return value ? *value : s_missing;
}

ClsVariant& ClsVariant::GetMapItem(ClsVariant const& key)
{
    static ClsVariant s_missing;
    ClsVariant* value = GetMap().Lookup(key);
    if (value)
        return *value;
    // A caller may have written into it after an earlier miss; a miss must still read as null.
    s_missing = ClsVariant();
    return s_missing;
}

template <typename Compare> bool ClsVariant::CompareScalar(ClsVariant const& other, Compare compare) const
{
    switch (m_type) {
    case variantInteger:
        // The right side is read with the left side's getter, so operand order matters: 5 == true
        // reads true as 1 and gives false, while true == 5 reads 5 as true and gives true.
        return compare(m_nInteger, other.GetInteger());
    case variantDouble:
        return compare(m_dDouble, other.GetDouble());
    case variantBool:
        return compare(m_bBool, other.GetBool());
    case variantString:
        return compare(m_string, other.GetString());
    case variantDateTime:
        return compare(m_dateTime, other.GetDateTime());
    default:
        return false;
    }
}

bool ClsVariant::operator==(ClsVariant const& other) const
{
    switch (m_type) {
    case variantNull:
    case variantError:
        // An error equals a null but not another error, since only a null right side matches.
        return other.m_type == variantNull;
    case variantArray:
        // A right side that is not an array is read through its view, so [5] == 5 holds.
        return ElementsEqual(m_array, other.GetArray());
    case variantMap:
        return false;
    default:
        return CompareScalar(other, std::equal_to<>());
    }
}

bool ClsVariant::operator!=(ClsVariant const& other) const
{
    switch (m_type) {
    case variantNull:
    case variantError:
        return other.m_type != variantNull;
    case variantArray:
        return ElementsDiffer(m_array, other.GetArray());
    case variantMap:
        return false;
    default:
        return CompareScalar(other, std::not_equal_to<>());
    }
}

bool ClsVariant::operator<(ClsVariant const& other) const
{
    switch (m_type) {
    case variantNull:
    case variantError:
        // A null right side gives false, so null < null is false.
        return other.m_type != variantNull;
    case variantArray:
        return ElementsLess(m_array, other.GetArray());
    case variantMap:
        return false;
    default:
        return CompareScalar(other, std::less<>());
    }
}

bool ClsVariant::operator>(ClsVariant const& other) const
{
    switch (m_type) {
    case variantArray:
        return ElementsGreater(m_array, other.GetArray());
    default:
        // Null, error and map left sides reach CompareScalar too, which gives false for them.
        return CompareScalar(other, std::greater<>());
    }
}
