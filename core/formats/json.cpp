/*
 * Implements ClsJson, a tagged value in which m_type decides which union member is live. Strings
 * are constructed into the union by placement new and destroyed by hand. Arrays live on the heap
 * and are freed when the type changes; the members map is kept across type changes and deleted
 * only by the destructor. ChangeType is the one place a type changes, and it clears the old
 * content first, so every writing access passes through it. Const readers convert between scalar
 * types and answer a missing member or element with a shared null. The Create and Retrieve
 * functions carry record fields, dates and times among them, to and from these values.
 */
#include "core/formats/json.h"

#include "core/base/numberText.h"
#include "core/base/trace.h"
#include "core/base/utilities.h"
#include "core/formats/jsonPrinter.h"
#include "core/system/date.h"
#include "core/system/dateinterval.h"
#include "core/system/datetime.h"
#include "core/system/time2.h"

#include <cstdlib>
#include <cstring>
#include <utility>

// Not defaulted: g++ deletes a defaulted constructor of a class whose union holds a class type.
ClsJson::ClsJson()
{
}

ClsJson::ClsJson(char const* text)
    : m_type(jsonString)
    , m_string(text)
{
}

ClsJson::ClsJson(ClsString const& text)
    : m_type(jsonString)
    , m_string(text)
{
}

ClsJson::ClsJson(ClsString&& text)
    : m_type(jsonString)
    , m_string(text)
{
}

// The int goes through the long constructor and is stored as jsonInteger.
ClsJson::ClsJson(int value)
    : ClsJson(static_cast<long>(value))
{
}

ClsJson::ClsJson(long value)
    : m_type(jsonInteger)
    , m_nInteger(value)
{
}

ClsJson::ClsJson(long long value)
    : m_type(jsonInteger)
    , m_nInteger(value)
{
}

ClsJson::ClsJson(double value)
    : m_type(jsonReal)
    , m_dReal(value)
{
}

ClsJson::ClsJson(bool value)
    : m_type(jsonBoolean)
    , m_bBoolean(value)
{
}

// A null date leaves a JSON null rather than an empty text.
ClsJson::ClsJson(ClsDate const& date)
{
    if (!date.IsNull())
        SetText(date.Format("%Y-%m-%d"));
}

// A time has no null check; it is always written, with a "Z" suffix.
ClsJson::ClsJson(ClsTime const& time)
    : m_type(jsonString)
    , m_string(time.Format("%H:%M:%SZ"))
{
}

ClsJson::ClsJson(ClsDateTime const& dateTime)
{
    if (!dateTime.IsNull())
        SetText(dateTime.Format("%Y-%m-%dT%H:%M:%SZ"));
}

ClsJson::ClsJson(ClsDateInterval const& interval)
{
    if (!interval.IsNull())
        SetText(interval.GetString());
}

// The value starts null, then takes the other's type and then its content, the order CopyContent
// expects.
ClsJson::ClsJson(ClsJson const& other)
{
    ChangeType(other.m_type);
    CopyContent(other);
}

// Move construction swaps with a freshly constructed value, so the source is left holding what a
// default value holds.
ClsJson::ClsJson(ClsJson&& other) noexcept
{
    *this = std::move(other);
}

ClsJson::~ClsJson()
{
    // ClearContent frees a string or the elements; the members map survives that and is deleted
    // only here.
    ClearContent();
    delete m_pMembers;
}

ClsJson& ClsJson::operator=(ClsJson const& other)
{
    if (this == &other)
        return *this;
    // The source may live inside this value's own tree, which changing the type or emptying the members
    // would destroy before it is read; a copy taken first keeps it.
    bool holdsContent = (m_type == jsonObject && GetMembers().GetCount() > 0) || GetElements().GetCount() > 0;
    // A value without members or elements cannot contain the source, so the source is copied
    // directly.
    if (holdsContent) {
        ClsJson copy(other);
        ChangeType(copy.m_type);
        CopyContent(copy);
    } else {
        ChangeType(other.m_type);
        CopyContent(other);
    }
    return *this;
}

ClsJson& ClsJson::operator=(ClsJson&& other) noexcept
{
    // Every byte of both is exchanged, the virtual table pointer among them, which is sound for what
    // ClsRelocatable vouches for and both being plain values.
    SwapRelocatable(*this, other);
    return *this;
}

// Expects this value to have the other's type already, with empty content.
void ClsJson::CopyContent(ClsJson const& other)
{
    switch (m_type) {
    case jsonString:
        m_string = other.m_string;
        break;
    case jsonInteger:
        m_nInteger = other.m_nInteger;
        break;
    case jsonReal:
        m_dReal = other.m_dReal;
        break;
    case jsonObject:
        // An empty source object leaves this map emptied, not freed.
        if (other.m_pMembers)
            MakeMembers() = *other.m_pMembers;
        else if (m_pMembers)
            m_pMembers->RemoveAll();
        break;
    case jsonArray:
        // An empty source array allocates no storage here.
        if (other.GetElements().GetCount() > 0)
            MakeElements() = other.GetElements();
        break;
    case jsonBoolean:
        m_bBoolean = other.m_bBoolean;
        break;
    case jsonNull:
        break;
    }
}

ClsJson const& ClsJson::NullValue()
{
    // Const lookups hand out a reference to this one immutable null for anything missing.
    static ClsJson const s_null;
    return s_null;
}

void ClsJson::ChangeType(Type type)
{
    // With the same type the content is kept, so a setter of that type overwrites it in place.
    if (type == m_type)
        return;
    ClearContent();
    m_type = type;
    // A string's ClsPooledText must be constructed in the union before any assignment to it; the
    // other types need no construction.
    if (type == jsonString)
        new (&m_string) ClsPooledText;
}

void ClsJson::ClearContent()
{
    switch (m_type) {
    case jsonString:
        m_string.~ClsPooledText();
        break;
    case jsonObject:
        if (m_pMembers)
            m_pMembers->RemoveAll();
        break;
    case jsonArray:
        delete m_pElements;
        break;
    default:
        break;
    }
    // The integer and the boolean are zeroed, so a later type reads them as a fresh value does.
    m_nInteger = 0;
    m_bBoolean = false;
    m_type = jsonNull;
}

void ClsJson::SetText(ClsString const& text)
{
    ChangeType(jsonString);
    m_string = ClsPooledText(text);
}

unsigned long ClsJson::GetCount() const
{
    // Zero for anything but an array with elements, objects included.
    return GetElements().GetCount();
}

void ClsJson::SetCount(unsigned long count)
{
    // A value of any other type is cleared into an array: SetCount(0) on a string gives an empty
    // array.
    ChangeType(jsonArray);
    // An array of no elements needs no storage.
    if (count > 0 || m_pElements)
        MakeElements().SetSize(count);
}

ClsMap<ClsString, ClsJson>& ClsJson::GetMap()
{
    // The writing access turns the value into an object, discarding other content, and makes sure
    // the map exists.
    ChangeType(jsonObject);
    return MakeMembers();
}

ClsMap<ClsString, ClsJson> const& ClsJson::GetMap() const
{
    return GetMembers();
}

ClsJson::Members& ClsJson::MakeMembers()
{
    if (!m_pMembers)
        m_pMembers = new Members;
    return *m_pMembers;
}

ClsMap<ClsString, ClsJson> const& ClsJson::GetMembers() const
{
    if (m_pMembers)
        return *m_pMembers;
    // One per thread: even a const walk counts itself in the map.
    static thread_local ClsMap<ClsString, ClsJson> const s_none;
    return s_none;
}

ClsArray<ClsJson>& ClsJson::MakeElements()
{
    // Turns the value into an array first, so calling it on an object empties the members.
    ChangeType(jsonArray);
    if (!m_pElements)
        m_pElements = new Elements;
    return *m_pElements;
}

ClsArray<ClsJson> const& ClsJson::GetElements() const
{
    // Anything else gets one shared empty array.
    if (m_type == jsonArray && m_pElements)
        return *m_pElements;
    static ClsArray<ClsJson> const s_none;
    return s_none;
}

long long ClsJson::GetInteger() const
{
    switch (m_type) {
    case jsonString:
        // strtoll reads what "%lld" reads, and saturates where sscanf's overflow is undefined.
        return strtoll(m_string, nullptr, 10);
    case jsonInteger:
        return m_nInteger;
    case jsonReal:
        // Saturates: 1e30 gives the largest long long instead of an undefined cast.
        return TruncateSaturating<long long>(m_dReal);
    case jsonBoolean:
        return m_bBoolean ? 1 : 0;
    default:
        return 0;
    }
}

double ClsJson::GetReal() const
{
    switch (m_type) {
    case jsonString: {
        double value = 0;
        ScanDouble(m_string, value);
        return value;
    }
    case jsonInteger:
        return static_cast<double>(m_nInteger);
    case jsonReal:
        return m_dReal;
    case jsonBoolean:
        return m_bBoolean ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

bool ClsJson::GetBoolean() const
{
    switch (m_type) {
    case jsonString:
        // Only the exact text "true" counts: "1" and "TRUE" are false.
        return strcmp(m_string, "true") == 0;
    case jsonInteger:
        return m_nInteger != 0;
    case jsonReal:
        return m_dReal != 0.0;
    case jsonBoolean:
        return m_bBoolean;
    default:
        return false;
    }
}

ClsString ClsJson::GetString(bool escape) const
{
    switch (m_type) {
    case jsonString:
        // Escaping is for callers that put the text inside JSON themselves.
        return escape ? JsonEscape(m_string.ToString()) : m_string.ToString();
    case jsonInteger:
        return ClsString(m_nInteger);
    case jsonReal:
        return FormatSixDecimals(m_dReal);
    case jsonBoolean:
        return ClsString(m_bBoolean ? "true" : "false");
    case jsonNull:
        return ClsString("null");
    case jsonObject:
    case jsonArray:
        // Objects and arrays give their compact JSON text.
        return ClsJsonPrinter::CompactText(*this);
    }
    return ClsString();
}

ClsJson const& ClsJson::operator[](ClsString const& name) const
{
    // A non-object, or a name that is not there, gives the shared null and leaves this value
    // unchanged.
    if (m_type != jsonObject)
        return NullValue();
    ClsJson const* member = GetMembers().Lookup(name);
    return member ? *member : NullValue();
}

ClsJson const& ClsJson::GetObject(ClsString const& name) const
{
    return (*this)[name];
}

ClsJson const& ClsJson::operator[](unsigned long index) const
{
    ClsArray<ClsJson> const& elements = GetElements();
    // An index past the end, or a value that is not an array, gives the shared null.
    if (index >= elements.GetCount())
        return NullValue();
    return elements[index];
}

ClsJson& ClsJson::operator[](ClsString const& name)
{
    // On first use of a name a null member is added, and any other type is turned into an object:
    // value["a"] on an integer discards the integer.
    ChangeType(jsonObject);
    ClsMap<ClsString, ClsJson>& members = MakeMembers();
    if (ClsJson* member = members.Lookup(name))
        return *member;
    // The new member is looked up again so the reference points where the map stores it.
    members.SetAt(name, ClsJson());
    if (ClsJson* member = members.Lookup(name))
        return *member;
    // Out of memory: the caller still needs somewhere to write, and it must not be a shared value.
    static thread_local ClsJson s_lost;
    // Reset on every use, so an earlier write to the fallback does not show through.
    s_lost.SetNull();
    return s_lost;
}

ClsJson& ClsJson::operator[](unsigned long index)
{
    ClsArray<ClsJson>& elements = MakeElements();
    // Writing past the end grows the array to index + 1: index 5 on three elements gives six.
    if (index >= elements.GetCount())
        elements.SetSize(index + 1);
    return elements[index];
}

// The member is added or replaced. The move swaps, so an old member's content ends up in value.
void ClsJson::AddObject(ClsString const& name, ClsJson&& value)
{
    (*this)[name] = std::move(value);
}

// Expects both values to have the same type.
bool ClsJson::EqualContent(ClsJson const& other) const
{
    switch (m_type) {
    case jsonString:
        return m_string == other.m_string;
    case jsonInteger:
        return m_nInteger == other.m_nInteger;
    case jsonReal:
        // Reals compare exactly, so NaN never equals itself.
        return m_dReal == other.m_dReal;
    case jsonBoolean:
        return m_bBoolean == other.m_bBoolean;
    case jsonNull:
        return true;
    case jsonObject:
        // Counts are compared first; then every member must be found in the other with an equal
        // value, whatever the order of members.
        if (GetMembers().GetCount() != other.GetMembers().GetCount())
            return false;
        // The read-only walk: a comparison that stops at the first difference must not leave this map
        // refusing to grow.
        return GetMembers().ForEach([&other](ClsString const& name, ClsJson const& value) {
            ClsJson const* match = other.GetMembers().Lookup(name);
            return match && *match == value;
        });
    case jsonArray: {
        ClsArray<ClsJson> const& elements = GetElements();
        ClsArray<ClsJson> const& otherElements = other.GetElements();
        unsigned long count = elements.GetCount();
        if (count != otherElements.GetCount())
            return false;
        for (unsigned long i = 0; i < count; i++) {
            if (elements[i] != otherElements[i])
                return false;
        }
        return true;
    }
    }
    return false;
}

bool ClsJson::HasValidType() const
{
    // A type above jsonNull is no known type and is reported.
    if (m_type <= jsonNull)
        return true;
    Assert("false", __FILE__, __LINE__);
    return false;
}

// A value of no known type is unequal to everything, and not unequal either.
bool ClsJson::operator==(ClsJson const& other) const
{
    return m_type == other.m_type && HasValidType() && EqualContent(other);
}

bool ClsJson::operator!=(ClsJson const& other) const
{
    // A value of unknown type compares unequal only when the types differ.
    return m_type != other.m_type || (HasValidType() && !EqualContent(other));
}

ClsJson CreateJsonString(ClsString const& value)
{
    return ClsJson(value);
}

ClsJson CreateJsonInteger(long value)
{
    return ClsJson(value);
}

ClsJson CreateJsonId(long long id)
{
    // An id of 0 stands for none and is written as null.
    return id == 0 ? ClsJson() : ClsJson(id);
}

ClsJson CreateJsonReal(double value)
{
    return ClsJson(value);
}

ClsJson CreateJsonObject()
{
    // Both start as null; the value becomes an object or an array on the first write through
    // operator[] or SetCount.
    return ClsJson();
}

ClsJson CreateJsonArray()
{
    return ClsJson();
}

ClsJson CreateJsonBoolean(bool value)
{
    return ClsJson(value);
}

ClsJson CreateJsonDate(ClsDate const& date)
{
    return ClsJson(date);
}

ClsJson CreateJsonTime(ClsTime const& time)
{
    return ClsJson(time);
}

ClsJson CreateJsonDateTime(ClsDateTime const& dateTime)
{
    return ClsJson(dateTime);
}

ClsJson CreateJsonDateInterval(ClsDateInterval const& interval)
{
    return ClsJson(interval);
}

void RetrieveJsonString(ClsString& target, ClsJson const& value)
{
    // Null frees the target; any other type gives its text, so a number becomes its digits.
    if (value.GetType() == ClsJson::jsonNull)
        target.Free();
    else
        target = value.GetString(false);
}

void RetrieveJsonInteger(long& target, ClsJson const& value)
{
    // Null gives 0; other types convert through GetInteger.
    target = value.GetType() == ClsJson::jsonNull ? 0 : value.GetInteger();
}

void RetrieveJsonId(long long& target, ClsJson const& value)
{
    target = value.GetType() == ClsJson::jsonNull ? 0 : value.GetInteger();
}

void RetrieveJsonReal(double& target, ClsJson const& value)
{
    target = value.GetType() == ClsJson::jsonNull ? 0.0 : value.GetReal();
}

void RetrieveJsonBoolean(bool& target, ClsJson const& value)
{
    target = value.GetType() == ClsJson::jsonNull ? false : value.GetBoolean();
}

void RetrieveJsonDate(ClsDate& target, ClsJson const& value)
{
    if (value.GetType() == ClsJson::jsonNull)
        target.Reset();
    else
        target.SetString(value.GetString(false));
}

void RetrieveJsonTime(ClsTime& target, ClsJson const& value)
{
    if (value.GetType() == ClsJson::jsonNull)
        target.Reset();
    else
        target.SetString(value.GetString(false));
}

void RetrieveJsonDateTime(ClsDateTime& target, ClsJson const& value)
{
    switch (value.GetType()) {
    case ClsJson::jsonNull:
        target.Reset();
        break;
    // Numbers go to SetInternal as reals; anything else is read as text.
    case ClsJson::jsonInteger:
    case ClsJson::jsonReal:
        target.SetInternal(value.GetReal());
        break;
    default:
        target.SetString(value.GetString(false));
        break;
    }
}

void RetrieveJsonDateInterval(ClsDateInterval& target, ClsJson const& value)
{
    if (value.GetType() == ClsJson::jsonNull)
        target.Reset();
    else
        target.SetString(value.GetString(false));
}
