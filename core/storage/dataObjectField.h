// How a record class describes itself once: its fields (column, JSON key, member, kind, flags), its table,
// its schema steps, its filter rules and the transaction forms of its writes. The generic record code of
// core/storage/dataObjectTable.h derives the SQL texts, binding, row reading, JSON, comparison and filter from it.
#pragma once

#include "core/storage/dataObjectFilter.h"

#include <span>

class ClsString;
class ClsDate;
class ClsDateTime;
class ClsDateInterval;
class ClsJson;
class ClsJsonPrinter;
template <typename T> class ClsDataObject;
template <typename T> class ClsPointer;
template <typename K, typename V> class ClsMap;

// What a field holds and so how it is bound, read, compared and written to JSON.
enum class ClsFieldKind : unsigned char {
    id, // the record's own primary key; 0 (not stored yet) binds as NULL, below 0 writes JSON null
    reference, // the id of another row; 0 (none) is stored as NULL and written to JSON as null
    requiredReference, // the id of another row, stored as a number even when 0; JSON null for 0
    integer, // long, an INTEGER column
    real, // double, a REAL column
    boolean, // bool, 0 or 1
    text, // ClsString, TEXT
    date, // ClsDate, TEXT of its string form
    dateTime, // ClsDateTime, the text of its string form (in a column declared REAL)
    interval, // ClsDateInterval, TEXT
};

enum ClsFieldFlag : unsigned {
    fieldNotUpdated = 1, // written by INSERT only (an owner that never changes)
    fieldNotCompared = 2, // left out of operator!=
    fieldEncrypted = 4, // in server mode bound through encrypt(?) and read through decrypt(column)
    fieldClientJsonOnly = 8, // in server mode neither read from nor written to JSON
    fieldNullWhenEmpty = 16, // a null date or date-time is stored as NULL rather than as the empty text
    fieldJsonReadOnly = 32, // read from JSON but never written to it: a secret only its sender may hold
};

template <typename T> struct ClsRecordField {
    union Member {
        long long T::*id;
        long T::*integer;
        double T::*real;
        bool T::*boolean;
        ClsString T::*text;
        ClsDate T::*date;
        ClsDateTime T::*dateTime;
        ClsDateInterval T::*interval;
    };

    ClsFieldKind kind;
    char const* column; // null: not stored
    char const* key; // null: not in JSON
    unsigned flags;
    Member member;
    // A text's most characters (code points) that a request may give it; 0 for any number. The server refuses
    // more, where one account's long texts would slow every search that runs over them.
    unsigned long longest = 0;

    // The column and the JSON key share a name unless Key() says otherwise.
    static constexpr ClsRecordField Id()
    {
        return { ClsFieldKind::id, "id", "id", 0, { .id = &ClsDataObject<T>::id } };
    }
    static constexpr ClsRecordField Reference(char const* column, long long T::*member)
    {
        return { ClsFieldKind::reference, column, column, 0, { .id = member } };
    }
    static constexpr ClsRecordField RequiredReference(char const* column, long long T::*member)
    {
        return { ClsFieldKind::requiredReference, column, column, 0, { .id = member } };
    }
    static constexpr ClsRecordField Integer(char const* column, long T::*member)
    {
        return { ClsFieldKind::integer, column, column, 0, { .integer = member } };
    }
    static constexpr ClsRecordField Real(char const* column, double T::*member)
    {
        return { ClsFieldKind::real, column, column, 0, { .real = member } };
    }
    static constexpr ClsRecordField Boolean(char const* column, bool T::*member)
    {
        return { ClsFieldKind::boolean, column, column, 0, { .boolean = member } };
    }
    static constexpr ClsRecordField Text(char const* column, ClsString T::*member)
    {
        return { ClsFieldKind::text, column, column, 0, { .text = member } };
    }
    static constexpr ClsRecordField Date(char const* column, ClsDate T::*member)
    {
        return { ClsFieldKind::date, column, column, 0, { .date = member } };
    }
    static constexpr ClsRecordField DateTime(char const* column, ClsDateTime T::*member)
    {
        return { ClsFieldKind::dateTime, column, column, 0, { .dateTime = member } };
    }
    static constexpr ClsRecordField Interval(char const* column, ClsDateInterval T::*member)
    {
        return { ClsFieldKind::interval, column, column, 0, { .interval = member } };
    }

    // A JSON key other than the column name; null keeps the field out of JSON.
    constexpr ClsRecordField Key(char const* jsonKey) const
    {
        ClsRecordField field = *this;
        field.key = jsonKey;
        return field;
    }
    // Keeps the field out of the table: it lives in memory and JSON only.
    constexpr ClsRecordField NoColumn() const
    {
        ClsRecordField field = *this;
        field.column = nullptr;
        return field;
    }
    constexpr ClsRecordField Flags(unsigned added) const
    {
        ClsRecordField field = *this;
        field.flags |= added;
        return field;
    }
    constexpr ClsRecordField AtMost(unsigned long characters) const
    {
        ClsRecordField field = *this;
        field.longest = characters;
        return field;
    }

    bool Has(ClsFieldFlag flag) const { return (flags & flag) != 0; }
};

// One schema step of a table: the statements run, in order, for the step from one version to the next.
struct ClsSchemaStep {
    long from;
    long to;
    std::span<char const* const> statements;
};

// Whether a write opens a transaction of its own (nesting inside a caller's).
enum class ClsWriteForm : unsigned char { plain, ownTransaction };

// The child records a record owns and writes with itself: the member of its JSON that carries them, the
// column by which their rows name their owner, and their operations, which core/storage/ownedItems.h makes
// (OwnedItems) for an id-keyed set or an ordered list. An entry without a key: the record owns none.
template <typename T> struct ClsOwnedItems {
    char const* key = nullptr;
    char const* (*itemTable)() = nullptr;
    char const* ownerColumn = nullptr;
    char const* order = nullptr; // ORDER BY of a list's load; null for the rows' own order
    void (*orphan)(long long itemId) = nullptr; // told of a loaded item whose owner was not loaded
    bool (*differ)(T const& a, T const& b) = nullptr;
    ClsJson (*toJson)(T& owner) = nullptr;
    // What toJson's array prints, written straight to the printer.
    void (*writeJson)(T& owner, ClsJsonPrinter& out) = nullptr;
    void (*fromJson)(T& owner, ClsJson const& array) = nullptr;
    // Gives the owner the other owner's items, their records shared.
    void (*assign)(T& owner, T const& from) = nullptr;
    // Gives each item the owner's id, whatever the item carried: the items an owner writes are its own, so an
    // item read from outside can neither join nor move into another owner's rows. Insert, update and sync give it
    // first.
    void (*adopt)(T const& owner) = nullptr;
    // Gives each item the owner's id and stores it; no transaction of its own.
    bool (*insert)(T& owner) = nullptr;
    // Rewrites (once they carry the owner's id), or deletes, each item in the collection's order, stopping at the
    // first that fails; no transaction of their own.
    bool (*update)(T const& owner) = nullptr;
    bool (*remove)(T const& owner) = nullptr;
    // Set by Written: the owner's insert, update and delete write the items one by one with it, and a failure's
    // text names the step and the record ("Failed to update order item").
    char const* noun = nullptr;
    // Brings the stored items of mine in line with the other's items, once they carry the other's id.
    bool (*sync)(T& mine, T const& other) = nullptr;
    // Loads the items the WHERE text selects and hands each to its owner among owners.
    bool (*load)(
        ClsOwnedItems const& entry, ClsMap<long long, ClsPointer<T>>& owners, ClsString const& where, ClsString& error)
        = nullptr;

    constexpr ClsOwnedItems Order(char const* text) const
    {
        ClsOwnedItems entry = *this;
        entry.order = text;
        return entry;
    }
    constexpr ClsOwnedItems Orphans(void (*report)(long long itemId)) const
    {
        ClsOwnedItems entry = *this;
        entry.orphan = report;
        return entry;
    }
    // For items that are written only with their owner, each of them, as records a payment are.
    constexpr ClsOwnedItems Written(char const* ownerNoun) const
    {
        ClsOwnedItems entry = *this;
        entry.noun = ownerNoun;
        return entry;
    }
};

template <typename T> struct ClsRecordDescription {
    char const* table;
    // In this order the columns appear in INSERT, UPDATE and SELECT; the id comes first.
    std::span<ClsRecordField<T> const> fields;
    std::span<ClsSchemaStep const> schema;
    std::span<ClsFilterRule const> filters;
    ClsFilterUnknown unknownFilter = ClsFilterUnknown::refuse;
    ClsWriteForm insert = ClsWriteForm::plain;
    ClsWriteForm remove = ClsWriteForm::plain;
    // Whether Sync(T const&) wraps the other record's Update() in a transaction of its own.
    bool syncInTransaction = true;
    // Whether a new record takes its id from ClsDatabase::GenerateId; without, SQLite chooses it.
    bool generateIds = true;
    ClsOwnedItems<T> items {};
};
