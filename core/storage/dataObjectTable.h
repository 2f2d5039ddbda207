// The generic record code: from a record class's description (core/storage/dataObjectField.h) it builds the SQL
// texts and does the binding, row reading, JSON, comparison, filter and schema steps. The record template and
// the collections of core/storage/dataObject.h call it; a record with an irregular operation calls the pieces it
// still shares (InsertRow, Read, ...) from its own body.
#pragma once

#include "core/base/list.h"
#include "core/base/pointer.h"
#include "core/base/string2.h"
#include "core/base/trace.h"
#include "core/formats/json.h"
#include "core/formats/jsonPrinter.h"
#include "core/storage/dataObjectField.h"
#include "core/storage/database.h"
#include "core/storage/loadBound.h"
#include "core/storage/recordset.h"
#include "core/storage/sqlText.h"
#include "core/system/date.h"
#include "core/system/dateinterval.h"
#include "core/system/datetime.h"

#include <vector>

// Runs, in order, the statements of the steps from -> to; false at the first that fails. A table that does
// not change at that step has no such step: true at once.
[[nodiscard]] bool RunSchemaSteps(std::span<ClsSchemaStep const> schema, long from, long to);

// The step at which a row write failed, for records whose messages tell the steps apart.
enum class ClsRowStep : unsigned char {
    none,
    id, // no id could be generated, or an update has none
    prepare,
    execute, // binding or running the statement
};

// False, with the step in failed when the caller asked for it.
inline bool RowFailed(ClsRowStep* failed, ClsRowStep step)
{
    if (failed)
        *failed = step;
    return false;
}

template <typename T> class ClsRecordTable {
public:
    using Field = ClsRecordField<T>;

    static ClsRecordDescription<T> const& Description() { return T::Description(); }
    static char const* Name() { return Description().table; }

    // "SELECT id, ... FROM table", without a WHERE.
    static ClsString const& SelectText() { return Text(selectText, T::isServer()); }
    static ClsString const& InsertText() { return Text(insertText, T::isServer()); }
    static ClsString const& UpdateText() { return Text(updateText, T::isServer()); }
    static ClsString const& DeleteText() { return Text(deleteText, T::isServer()); }

    // Gives the record its id (ClsDatabase::GenerateId, unless the description leaves that to SQLite) and
    // runs the INSERT; no transaction of its own. On failure, failed (when given) says at which step.
    [[nodiscard]] static bool InsertRow(T& record, ClsRowStep* failed = nullptr);
    // False for id 0; otherwise the UPDATE of every updated column by id. No transaction of its own.
    [[nodiscard]] static bool UpdateRow(T const& record, ClsRowStep* failed = nullptr);
    [[nodiscard]] static bool DeleteRow(T const& record);

    // Reads the current row of a SELECT made from SelectText() into the record.
    static void Read(ClsRecordset& rows, T& record);
    // What a loaded row holds in memory, near enough: the record and its texts. A bounded load counts it.
    static unsigned long long RowBytes(T const& record);
    // Reads the first row of SelectText() " WHERE where" into the record's stored fields. False, with the
    // record unchanged, when there is no such row or the statement fails.
    [[nodiscard]] static bool LoadRow(ClsString const& where, T& record);
    // The stored row of that id.
    [[nodiscard]] static bool LoadRow(long long id, T& record) { return LoadRow(SqlIdEquals(id), record); }
    // Runs SelectText() with " WHERE where" and " ORDER BY order" (each when not empty) and hands every row,
    // as a new record, to add(ClsPointer<T> const&); under a ClsLoadBound<T> at most one row past its bound, and
    // (there, or as the items of its records) up to the first row past its bytes. On a failing statement: error
    // "Failed to load <table>", false.
    template <typename Add>
    [[nodiscard]] static bool Load(ClsString const& where, ClsString const& order, Add&& add, ClsString& error)
    {
        return LoadSelect(SelectText(), where, order, add, error);
    }
    // As Load, from another SELECT of the same columns.
    template <typename Add>
    [[nodiscard]] static bool LoadSelect(
        ClsString const& select, ClsString const& where, ClsString const& order, Add&& add, ClsString& error);

    static void ToJson(T const& record, ClsJson& json);
    // The object ToJson builds, with one more member under itemsKey (none when null), written straight to the
    // printer without building it: writeItems() writes that member's value.
    template <typename WriteItems>
    static void WriteJson(T const& record, char const* itemsKey, WriteItems&& writeItems, ClsJsonPrinter& out);
    static void FromJson(T& record, ClsJson const& json);
    // True when any compared field differs, the id included.
    static bool Differ(T const& a, T const& b);
    // The first text field that holds more characters than its field's longest; null when none does.
    static Field const* TooLong(T const& record);
    static bool Filter(ClsList<ClsHttpParameter> const& parameters, ClsString& where)
    {
        return ApplyFilterRules(Description().filters, Description().unknownFilter, parameters, where);
    }
    // Runs the statements of the step from -> to; true at once when the table does not change there.
    [[nodiscard]] static bool Upgrade(long from, long to) { return RunSchemaSteps(Description().schema, from, to); }

private:
    enum TextKind { selectText, insertText, updateText, deleteText, textKinds };

    static bool IsStored(Field const& field) { return field.column != nullptr; }
    static bool IsUpdated(Field const& field)
    {
        return IsStored(field) && field.kind != ClsFieldKind::id && !field.Has(fieldNotUpdated);
    }
    static bool ReadFromJson(Field const& field)
    {
        return field.key != nullptr && !(field.Has(fieldClientJsonOnly) && T::isServer());
    }
    static bool WrittenToJson(Field const& field) { return ReadFromJson(field) && !field.Has(fieldJsonReadOnly); }

    static ClsString const& Text(TextKind kind, bool server);
    // server: the form whose enciphered columns go through encrypt() and decrypt().
    static ClsString Build(TextKind kind, bool server);
    [[nodiscard]] static bool Bind(ClsRecordset& statement, int index, Field const& field, T const& record);
    static void ReadColumn(ClsRecordset& rows, int index, Field const& field, T& record);
    static ClsJson FieldToJson(Field const& field, T const& record);
    // A member of ToJson's object: the field's index (-1 for itemsKey's) and its name as the printer writes it.
    struct JsonMember {
        int index;
        ClsString key;
    };
    // The members in the order ToJson's object visits them.
    static std::vector<JsonMember> const& JsonOrder(char const* itemsKey);
    static void FieldFromJson(Field const& field, T& record, ClsJson const& value);
    static bool FieldDiffers(Field const& field, T const& a, T const& b);
};

template <typename T> ClsString const& ClsRecordTable<T>::Text(TextKind kind, bool server)
{
    // Built once per class and mode: the statement cache is keyed by these texts.
    static ClsString texts[2][textKinds];
    ClsString& text = texts[server ? 1 : 0][kind];
    if (text.IsEmpty())
        text = Build(kind, server);
    return text;
}

template <typename T> ClsString ClsRecordTable<T>::Build(TextKind kind, bool server)
{
    ClsString text;
    ClsString columns;
    ClsString values;
    auto add = [](ClsString& list, ClsString const& item) {
        if (list.HasContent())
            list.Append(", ");
        list.Append(item);
    };
    for (Field const& field : Description().fields) {
        if (!IsStored(field))
            continue;
        ClsString column(field.column);
        bool const encrypted = server && field.Has(fieldEncrypted);
        switch (kind) {
        case selectText:
            add(columns, encrypted ? "decrypt(" + column + ")" : column);
            break;
        case insertText:
            add(columns, column);
            add(values, encrypted ? "encrypt(?)" : "?");
            break;
        case updateText:
            if (IsUpdated(field))
                add(columns, column + (encrypted ? " = encrypt(?)" : " = ?"));
            break;
        default:
            break;
        }
    }
    switch (kind) {
    case selectText:
        text.Format("SELECT %s FROM %s", static_cast<char const*>(columns), Name());
        break;
    case insertText:
        text.Format("INSERT INTO %s(%s) VALUES(%s)", Name(), static_cast<char const*>(columns),
            static_cast<char const*>(values));
        break;
    case updateText:
        text.Format("UPDATE %s SET %s WHERE id = ?", Name(), static_cast<char const*>(columns));
        break;
    default:
        text.Format("DELETE FROM %s WHERE id = ?", Name());
        break;
    }
    return text;
}

template <typename T>
bool ClsRecordTable<T>::Bind(ClsRecordset& statement, int index, Field const& field, T const& record)
{
    auto const& m = field.member;
    switch (field.kind) {
    case ClsFieldKind::id:
    case ClsFieldKind::reference:
        return statement.Bind(index, record.*m.id, true);
    case ClsFieldKind::requiredReference:
        return statement.Bind(index, record.*m.id, false);
    case ClsFieldKind::integer:
        return statement.Bind(index, record.*m.integer);
    case ClsFieldKind::real:
        return statement.Bind(index, record.*m.real);
    case ClsFieldKind::boolean:
        return statement.Bind(index, record.*m.boolean);
    case ClsFieldKind::text:
        return statement.Bind(index, record.*m.text);
    case ClsFieldKind::date:
        if (field.Has(fieldNullWhenEmpty) && (record.*m.date).IsNull())
            return statement.Bind(index);
        return statement.Bind(index, (record.*m.date).GetString());
    case ClsFieldKind::dateTime:
        if (field.Has(fieldNullWhenEmpty) && (record.*m.dateTime).IsNull())
            return statement.Bind(index);
        return statement.Bind(index, (record.*m.dateTime).GetString());
    case ClsFieldKind::interval:
        return statement.Bind(index, (record.*m.interval).GetString());
    }
    return false;
}

template <typename T> bool ClsRecordTable<T>::InsertRow(T& record, ClsRowStep* failed)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    bool const generated = Description().generateIds;
    if (generated) {
        // The table's id cell, shared with the database after the first id.
        static ClsPointer<long long> s_lastId;
        if (!database->GenerateId(Name(), record.id, s_lastId))
            return RowFailed(failed, ClsRowStep::id);
    } else if (record.id < 0) {
        // Without the generator there is no real id a temporary one could stand for: SQLite chooses one.
        record.id = 0;
    }
    ClsRecordset statement;
    if (!statement.PrepareCached(InsertText()))
        return RowFailed(failed, ClsRowStep::prepare);
    int index = 0;
    for (Field const& field : Description().fields) {
        if (IsStored(field) && !Bind(statement, index++, field, record))
            return RowFailed(failed, ClsRowStep::execute);
    }
    if (!statement.Execute(true))
        return RowFailed(failed, ClsRowStep::execute);
    if (!generated && record.id == 0)
        record.id = database->GetLastInsertId();
    return true;
}

template <typename T> bool ClsRecordTable<T>::UpdateRow(T const& record, ClsRowStep* failed)
{
    if (record.id == 0)
        return RowFailed(failed, ClsRowStep::id);
    // A record under a temporary id that no insert has replaced has no row to rewrite: an owner's update
    // reaches its new items before the item sync inserts them.
    if (record.id < 0 && !ClsDatabase::GetSingleton()->HasIdForTempId(record.id))
        return true;
    ClsRecordset statement;
    if (!statement.PrepareCached(UpdateText()))
        return RowFailed(failed, ClsRowStep::prepare);
    int index = 0;
    for (Field const& field : Description().fields) {
        if (IsUpdated(field) && !Bind(statement, index++, field, record))
            return RowFailed(failed, ClsRowStep::execute);
    }
    if (!statement.Bind(index, record.id, false) || !statement.Execute(true))
        return RowFailed(failed, ClsRowStep::execute);
    return true;
}

template <typename T> bool ClsRecordTable<T>::DeleteRow(T const& record)
{
    ClsRecordset statement;
    return statement.PrepareCached(DeleteText()) && statement.Bind(0, record.id, false) && statement.Execute(true);
}

template <typename T> void ClsRecordTable<T>::ReadColumn(ClsRecordset& rows, int index, Field const& field, T& record)
{
    auto const& m = field.member;
    switch (field.kind) {
    case ClsFieldKind::id:
    case ClsFieldKind::reference:
    case ClsFieldKind::requiredReference:
        rows.GetColumn(index, record.*m.id, true);
        break;
    case ClsFieldKind::integer:
        rows.GetColumn(index, record.*m.integer);
        break;
    case ClsFieldKind::real:
        rows.GetColumn(index, record.*m.real);
        break;
    case ClsFieldKind::boolean:
        rows.GetColumn(index, record.*m.boolean);
        break;
    case ClsFieldKind::text:
        rows.GetColumn(index, record.*m.text);
        break;
    case ClsFieldKind::date:
        rows.GetColumn(index, record.*m.date);
        break;
    case ClsFieldKind::dateTime:
        rows.GetColumn(index, record.*m.dateTime);
        break;
    case ClsFieldKind::interval:
        rows.GetColumn(index, record.*m.interval);
        break;
    }
}

template <typename T> void ClsRecordTable<T>::Read(ClsRecordset& rows, T& record)
{
    int index = 0;
    for (Field const& field : Description().fields) {
        if (IsStored(field))
            ReadColumn(rows, index++, field, record);
    }
}

template <typename T> unsigned long long ClsRecordTable<T>::RowBytes(T const& record)
{
    unsigned long long bytes = sizeof(T);
    for (Field const& field : Description().fields) {
        if (field.kind == ClsFieldKind::text)
            bytes += (record.*field.member.text).Length();
    }
    return bytes;
}

template <typename T> bool ClsRecordTable<T>::LoadRow(ClsString const& where, T& record)
{
    ClsRecordset rows;
    if (!rows.PrepareCached(SelectText() + " WHERE " + where) || !rows.GetNextRow(true))
        return false;
    Read(rows, record);
    return true;
}

template <typename T>
template <typename Add>
bool ClsRecordTable<T>::LoadSelect(
    ClsString const& select, ClsString const& where, ClsString const& order, Add&& add, ClsString& error)
{
    ClsString sql = select;
    if (where.HasContent())
        sql += " WHERE " + where;
    if (order.HasContent())
        sql += " ORDER BY " + order;
    ClsLoadBound<T>* const bound = ClsLoadBound<T>::Current();
    if (bound)
        sql += bound->LimitText();
    ClsLoadBytes* const bytes = LoadBytesOf<T>();
    ClsRecordset rows;
    if (!rows.PrepareCached(sql)) {
        error.Format("Failed to load %s", Name());
        return false;
    }
    while (rows.GetNextRow(true)) {
        ClsPointer<T> record(new T);
        Read(rows, *record);
        add(record);
        if (bound)
            bound->CountRow();
        if (bytes && !bytes->CountBytes(RowBytes(*record))) {
            // Its caller refuses the load whole: the rows after this one would be read for nothing.
            rows.Close();
            break;
        }
    }
    // A statement still open after the rows means the walk ended on an error, not on the last row.
    if (rows.IsOpen()) {
        error.Format("Failed to load %s", Name());
        return false;
    }
    return true;
}

template <typename T> ClsJson ClsRecordTable<T>::FieldToJson(Field const& field, T const& record)
{
    auto const& m = field.member;
    switch (field.kind) {
    case ClsFieldKind::id:
        // A temporary (negative) id means "not stored yet" to every reader, as 0 does.
        return CreateJsonId(record.*m.id > 0 ? record.*m.id : 0);
    case ClsFieldKind::reference:
    case ClsFieldKind::requiredReference:
        return CreateJsonId(record.*m.id);
    case ClsFieldKind::integer:
        return CreateJsonInteger(record.*m.integer);
    case ClsFieldKind::real:
        return CreateJsonReal(record.*m.real);
    case ClsFieldKind::boolean:
        return CreateJsonBoolean(record.*m.boolean);
    case ClsFieldKind::text:
        return CreateJsonString(record.*m.text);
    case ClsFieldKind::date:
        return CreateJsonDate(record.*m.date);
    case ClsFieldKind::dateTime:
        return CreateJsonDateTime(record.*m.dateTime);
    case ClsFieldKind::interval:
        return CreateJsonDateInterval(record.*m.interval);
    }
    return ClsJson();
}

template <typename T> void ClsRecordTable<T>::FieldFromJson(Field const& field, T& record, ClsJson const& value)
{
    auto const& m = field.member;
    switch (field.kind) {
    case ClsFieldKind::id:
    case ClsFieldKind::reference:
    case ClsFieldKind::requiredReference:
        RetrieveJsonId(record.*m.id, value);
        break;
    case ClsFieldKind::integer:
        RetrieveJsonInteger(record.*m.integer, value);
        break;
    case ClsFieldKind::real:
        RetrieveJsonReal(record.*m.real, value);
        break;
    case ClsFieldKind::boolean:
        RetrieveJsonBoolean(record.*m.boolean, value);
        break;
    case ClsFieldKind::text:
        RetrieveJsonString(record.*m.text, value);
        break;
    case ClsFieldKind::date:
        RetrieveJsonDate(record.*m.date, value);
        break;
    case ClsFieldKind::dateTime:
        RetrieveJsonDateTime(record.*m.dateTime, value);
        break;
    case ClsFieldKind::interval:
        RetrieveJsonDateInterval(record.*m.interval, value);
        break;
    }
}

template <typename T> void ClsRecordTable<T>::ToJson(T const& record, ClsJson& json)
{
    json.SetNull();
    for (Field const& field : Description().fields) {
        if (WrittenToJson(field))
            json.AddObject(field.key, FieldToJson(field, record));
    }
}

// An object visits its members in its map's order, which the keys and the order they were added in fix alone:
// an object of the same keys holding each field's index gives it once for every record of the class.
template <typename T>
std::vector<typename ClsRecordTable<T>::JsonMember> const& ClsRecordTable<T>::JsonOrder(char const* itemsKey)
{
    static std::vector<JsonMember> const order = [itemsKey] {
        ClsJson members;
        int index = 0;
        for (Field const& field : Description().fields) {
            if (WrittenToJson(field))
                members.AddObject(field.key, ClsJson(index));
            index++;
        }
        if (itemsKey)
            members.AddObject(itemsKey, ClsJson(-1));
        std::vector<JsonMember> visited;
        members.GetMap().ForEach([&visited](ClsString const& key, ClsJson const& member) {
            visited.push_back({ static_cast<int>(member.GetInteger()), ClsJsonPrinter::PrepareKey(key) });
            return true;
        });
        return visited;
    }();
    return order;
}

template <typename T>
template <typename WriteItems>
void ClsRecordTable<T>::WriteJson(T const& record, char const* itemsKey, WriteItems&& writeItems, ClsJsonPrinter& out)
{
    std::span<Field const> const fields = Description().fields;
    out.OpenObject();
    for (JsonMember const& member : JsonOrder(itemsKey)) {
        out.PreparedKey(member.key);
        if (member.index < 0) {
            writeItems();
            continue;
        }
        // Ids, numbers and texts are the bulk of a record list: written from the record's own members rather
        // than through a node each, as FieldToJson gives them.
        Field const& field = fields[member.index];
        auto const& m = field.member;
        switch (field.kind) {
        case ClsFieldKind::id:
            if (record.*m.id > 0)
                out.Integer(record.*m.id);
            else
                out.Null();
            break;
        case ClsFieldKind::reference:
        case ClsFieldKind::requiredReference:
            if (record.*m.id != 0)
                out.Integer(record.*m.id);
            else
                out.Null();
            break;
        case ClsFieldKind::integer:
            out.Integer(record.*m.integer);
            break;
        case ClsFieldKind::text:
            out.Quoted(record.*m.text);
            break;
        default:
            out.Value(FieldToJson(field, record));
            break;
        }
    }
    out.CloseObject();
}

template <typename T> void ClsRecordTable<T>::FromJson(T& record, ClsJson const& json)
{
    for (Field const& field : Description().fields) {
        if (ReadFromJson(field))
            FieldFromJson(field, record, json.GetObject(field.key));
    }
}

template <typename T> bool ClsRecordTable<T>::FieldDiffers(Field const& field, T const& a, T const& b)
{
    auto const& m = field.member;
    switch (field.kind) {
    case ClsFieldKind::id:
    case ClsFieldKind::reference:
    case ClsFieldKind::requiredReference:
        return a.*m.id != b.*m.id;
    case ClsFieldKind::integer:
        return a.*m.integer != b.*m.integer;
    case ClsFieldKind::real:
        return a.*m.real != b.*m.real;
    case ClsFieldKind::boolean:
        return a.*m.boolean != b.*m.boolean;
    case ClsFieldKind::text:
        return !(a.*m.text == b.*m.text);
    case ClsFieldKind::date:
        return !(a.*m.date == b.*m.date);
    case ClsFieldKind::dateTime:
        return !(a.*m.dateTime == b.*m.dateTime);
    case ClsFieldKind::interval:
        return !(a.*m.interval == b.*m.interval);
    }
    return false;
}

template <typename T> bool ClsRecordTable<T>::Differ(T const& a, T const& b)
{
    for (Field const& field : Description().fields) {
        if (!field.Has(fieldNotCompared) && FieldDiffers(field, a, b))
            return true;
    }
    return false;
}

template <typename T> ClsRecordField<T> const* ClsRecordTable<T>::TooLong(T const& record)
{
    for (Field const& field : Description().fields) {
        if (field.kind == ClsFieldKind::text && field.longest != 0
            && (record.*field.member.text).CodePoints() > field.longest)
            return &field;
    }
    return nullptr;
}
