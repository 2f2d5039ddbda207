// The JSON value of the framework. Every record reads itself from a ClsJson and writes itself into one, and
// the CreateJson/RetrieveJson functions below fix how record fields (ids, dates, intervals) travel in JSON;
// core/formats/jsonPrinter.h and core/formats/jsonParser.h turn values into text and back.
#pragma once

#include "core/base/array.h"
#include "core/base/map.h"
#include "core/base/relocatable.h"
#include "core/base/string2.h"
#include "core/formats/nodePool.h"

#include <cstdint>

class ClsJson;
// The members of a JSON object, defined below ClsJson: their nodes come from the parse-tree pool.
template <> struct ClsMapNode<ClsString, ClsJson>;

class ClsDate;
class ClsTime;
class ClsDateTime;
class ClsDateInterval;

class ClsJson {
public:
    enum Type : uint32_t {
        jsonString = 0,
        jsonInteger = 1,
        jsonReal = 2,
        jsonObject = 3,
        jsonArray = 4,
        jsonBoolean = 5,
        jsonNull = 6,
    };

    ClsJson();
    ClsJson(char const* text);
    ClsJson(ClsString const& text);
    ClsJson(ClsString&& text);
    // A literal such as 5 would otherwise be ambiguous between the integer, real and boolean forms.
    ClsJson(int value);
    ClsJson(long value);
    ClsJson(long long value);
    ClsJson(double value);
    ClsJson(bool value);
    // Null for a null date, date-time or interval; a time is always written.
    ClsJson(ClsDate const& date);
    ClsJson(ClsTime const& time);
    ClsJson(ClsDateTime const& dateTime);
    ClsJson(ClsDateInterval const& interval);
    ClsJson(ClsJson const& other);
    // The source is left null.
    ClsJson(ClsJson&& other) noexcept;
    virtual ~ClsJson();

    ClsJson& operator=(ClsJson const& other);
    // An exchange: the source receives the old content of this value, which its own destruction then frees.
    ClsJson& operator=(ClsJson&& other) noexcept;

    // The one shared null value that the const lookups hand out; never written.
    static ClsJson const& NullValue();

    Type GetType() const { return m_type; }
    // Clears the content of the current type when the type changes; the same type keeps its content.
    void ChangeType(Type type);
    void SetNull() { ChangeType(jsonNull); }
    // Elements of an array, 0 for every other type.
    unsigned long GetCount() const;
    // Makes the value an array of count elements; new ones are null.
    void SetCount(unsigned long count);
    // Makes the value an object and hands out its members.
    ClsMap<ClsString, ClsJson>& GetMap();
    // The members of an object for reading; a value of another type has none and is left as it is.
    ClsMap<ClsString, ClsJson> const& GetMap() const;

    // Conversions never fail: what cannot be read gives 0, 0.0 or false.
    long long GetInteger() const;
    double GetReal() const;
    bool GetBoolean() const;
    // A string as it is (escaped for JSON when asked, without quotes); other types as text, objects and
    // arrays as compact JSON.
    ClsString GetString(bool escape = false) const;

    // The const lookups never insert: a missing member, a member of a non-object and an index past the end
    // all give NullValue().
    ClsJson const& operator[](ClsString const& name) const;
    ClsJson const& GetObject(ClsString const& name) const;
    ClsJson const& operator[](unsigned long index) const;
    // Makes the value an object and inserts the member as null when it is missing.
    ClsJson& operator[](ClsString const& name);
    // Makes the value an array and grows it with nulls to hold the index.
    ClsJson& operator[](unsigned long index);
    // Sets the member by exchange: the value passed in receives the member's previous content.
    void AddObject(ClsString const& name, ClsJson&& value);

    bool operator==(ClsJson const& other) const;
    bool operator!=(ClsJson const& other) const;

private:
    friend class ClsJsonPrinter;
    friend class ClsJsonParser;

    // The containers live in the pool behind pointers, which keeps a value, and so every node of a tree, small.
    struct Members : ClsMap<ClsString, ClsJson>, ClsPooled { };
    struct Elements : ClsArray<ClsJson>, ClsPooled { };

    void CopyContent(ClsJson const& other);
    bool EqualContent(ClsJson const& other) const;
    bool HasValidType() const;
    // Destroys the content of the current type and leaves the value null.
    void ClearContent();
    void SetText(ClsString const& text);
    // The member map, made on first use.
    Members& MakeMembers();
    // A value that never had members reads as a fresh, empty map.
    ClsMap<ClsString, ClsJson> const& GetMembers() const;
    // Makes the value an array and hands out its elements.
    ClsArray<ClsJson>& MakeElements();
    // No elements for any other type.
    ClsArray<ClsJson> const& GetElements() const;

    Type m_type = jsonNull;
    bool m_bBoolean = false; // false unless the type is boolean
    // The content of the current type, which ChangeType alone switches; all zero for the other types.
    union {
        long long m_nInteger = 0;
        double m_dReal;
        ClsPooledText m_string;
        Elements* m_pElements; // owned; null until the array has an element
    };
    // Owned. Once made it stays with the value through changes of type, as a map held inline would: an emptied
    // map keeps its bucket table, and with it the order a later set of members is visited in.
    Members* m_pMembers = nullptr;
};

// A value holds only pointers and counts (its members and elements live on the heap), so arrays of values
// may move them bytewise.
template <> struct ClsRelocatable<ClsJson> : std::true_type {
};

// ClsMapNode's own layout (ClsMap builds it as an aggregate, so the pooled allocation functions are its own
// rather than a base's); reading a record list makes thousands of these, one per member.
template <> struct ClsMapNode<ClsString, ClsJson> {
    ClsString key;
    ClsJson value;
    ClsMapNode* prev;
    ClsMapNode* next;
    uint64_t hash;
    size_t bucket;

    static void* operator new(size_t bytes, std::nothrow_t const&) noexcept { return ClsNodePool::Allocate(bytes); }
    static void operator delete(void* node, size_t bytes) noexcept { ClsNodePool::Release(node, bytes); }
};

ClsJson CreateJsonString(ClsString const& value);
ClsJson CreateJsonInteger(long value);
// An id of 0 (no record) is written as null.
ClsJson CreateJsonId(long long id);
ClsJson CreateJsonReal(double value);
// Both give null: the value becomes an object or an array with its first member or element.
ClsJson CreateJsonObject();
ClsJson CreateJsonArray();
ClsJson CreateJsonBoolean(bool value);
// "%Y-%m-%d", null for a null date.
ClsJson CreateJsonDate(ClsDate const& date);
// "%H:%M:%SZ"; the Z is a literal, no conversion to UTC takes place.
ClsJson CreateJsonTime(ClsTime const& time);
// "%Y-%m-%dT%H:%M:%SZ", null for a null date-time.
ClsJson CreateJsonDateTime(ClsDateTime const& dateTime);
// "%04hu-%02hu-%02hu" of years, months and days, null for a zero interval.
ClsJson CreateJsonDateInterval(ClsDateInterval const& interval);

// The Retrieve functions never fail: a null value (which is what a missing member reads as) resets the field
// to its empty value, and a value of another type is converted.
void RetrieveJsonString(ClsString& target, ClsJson const& value);
void RetrieveJsonInteger(long& target, ClsJson const& value);
void RetrieveJsonId(long long& target, ClsJson const& value);
void RetrieveJsonReal(double& target, ClsJson const& value);
void RetrieveJsonBoolean(bool& target, ClsJson const& value);
void RetrieveJsonDate(ClsDate& target, ClsJson const& value);
void RetrieveJsonTime(ClsTime& target, ClsJson const& value);
// A number is taken as the internal day number, anything else as text.
void RetrieveJsonDateTime(ClsDateTime& target, ClsJson const& value);
void RetrieveJsonDateInterval(ClsDateInterval& target, ClsJson const& value);
