// ClsDataObjectBase, the root of every stored record class (through ClsDataObject<T>): the permission
// questions, persistence and JSON conversion each record answers, its error text, and the process-wide
// switch between the two roles the record classes are written for, the desktop client and the server.
// Below it the record template and the collections of records, the set, list and array templates, which
// every record of data/ and its loads and synchronisations stand on.
#pragma once

#include "core/base/array.h"
#include "core/base/httpParameter.h"
#include "core/base/list.h"
#include "core/base/map.h"
#include "core/base/pointer.h"
#include "core/base/string2.h"
#include "core/base/trace.h"
#include "core/formats/json.h"
#include "core/formats/jsonParser.h"
#include "core/storage/dataObjectField.h"
#include "core/storage/dataObjectSync.h"
#include "core/storage/dataObjectTable.h"
#include "core/storage/database.h"
#include "core/storage/loadBound.h"
#include "core/storage/sqlText.h"

#include <type_traits>
#include <utility>

class ClsDataObjectBase {
public:
    ClsDataObjectBase() = default;
    // An error belongs to the operation that failed on that record, so a copy starts without one.
    ClsDataObjectBase(ClsDataObjectBase const&) { }
    ClsDataObjectBase& operator=(ClsDataObjectBase const&) { return *this; }
    virtual ~ClsDataObjectBase() = default;

    // Each asks canChange() through the virtual table, so a record that only overrides canChange() answers
    // all three the same way.
    virtual bool canInsert() { return canChange(); }
    virtual bool canUpdate() { return canChange(); }
    virtual bool canDelete() { return canChange(); }
    // A client may change every record; on the server each record decides for itself.
    virtual bool canChange() { return !isServer(); }

    // Every record class has its own; reaching one of these means a record class lacks it, which is
    // reported and answered with false.
    [[nodiscard]] virtual bool Insert()
    {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    [[nodiscard]] virtual bool Update() const
    {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    [[nodiscard]] virtual bool Delete()
    {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    [[nodiscard]] virtual bool FromJson(ClsJson const&)
    {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    virtual bool ToJson(ClsJson&)
    {
        Assert("false", __FILE__, __LINE__);
        return false;
    }

    // The last error of a record operation, for the caller to show; empty in a new record.
    ClsString const& GetError() const { return m_strError; }

    // Server mode is set once by a server build, before any record is used, and read from any thread
    // without a lock. This program never sets it, so it always runs as a client.
    static bool isServer() { return s_isServer; }
    static void setServer(bool server) { s_isServer = server; }

protected:
    // Const operations (Update() const, a validation) report their failures here too.
    mutable ClsString m_strError;

private:
    static bool s_isServer;
};

// ---- The record template and the collections of records ----
//
// Each record class T derives from ClsDataObject<T> and describes itself once with a static
// `ClsRecordDescription<T> const& Description()` (core/storage/dataObjectField.h): the template derives every
// operation from that, and a record whose operation is irregular overrides just that one.

template <typename T> class ClsDataObject : public ClsDataObjectBase {
public:
    using Table = ClsRecordTable<T>;

    // A plain record stores itself without a transaction of its own, so that a caller's transaction covers
    // it; a description may ask for one. A record that owns items stores them with itself, all or nothing.
    [[nodiscard]] bool Insert() override
    {
        if (Items().noun)
            return InTransaction([this] { return InsertWithItems(); });
        if (Items().insert)
            return InTransaction([this] { return Table::InsertRow(Self()) && Items().insert(Self()); });
        if (T::Description().insert == ClsWriteForm::plain)
            return Table::InsertRow(Self());
        return InTransaction([this] { return Table::InsertRow(Self()); });
    }
    // A record whose items are written with it (ClsOwnedItems::Written) rewrites them too, all or nothing; false
    // at once for id 0.
    [[nodiscard]] bool Update() const override
    {
        if (Items().noun)
            return this->id != 0 && InTransaction([this] { return UpdateWithItems(); });
        return Table::UpdateRow(Self());
    }
    // Owned items go first, every row that names this record as its owner (or, for items written with it, each
    // item it holds), in the same transaction.
    [[nodiscard]] bool Delete() override
    {
        if (Items().noun)
            return InTransaction([this] { return DeleteWithItems(); });
        if (Items().ownerColumn)
            return InTransaction([this] { return DeleteItemRows() && Table::DeleteRow(Self()); });
        if (T::Description().remove == ClsWriteForm::plain)
            return Table::DeleteRow(Self());
        return InTransaction([this] { return Table::DeleteRow(Self()); });
    }
    // A missing key resets its field, so a record read from JSON holds nothing of what it held before. Owned
    // items that do not read leave none, and the owner still reads.
    [[nodiscard]] bool FromJson(ClsJson const& json) override
    {
        Table::FromJson(Self(), json);
        if (Items().fromJson)
            Items().fromJson(Self(), json[Items().key]);
        return true;
    }
    bool ToJson(ClsJson& json) override
    {
        Table::ToJson(Self(), json);
        if (Items().toJson)
            json.AddObject(Items().key, Items().toJson(Self()));
        return true;
    }
    // The text of ToJson's object written straight to the printer, for a class that keeps this ToJson.
    void WriteJson(ClsJsonPrinter& out)
    {
        auto writeItems = [this, &out] {
            if (Items().writeJson)
                Items().writeJson(Self(), out);
            else
                out.Value(Items().toJson(Self()));
        };
        Table::WriteJson(Self(), Items().toJson ? Items().key : nullptr, writeItems, out);
    }

    virtual bool canSync() { return canUpdate(); }
    // Rewrites the stored row from other, which carries the same id, when the two differ; this record's
    // fields in memory stay as they were. Equal records write nothing. Owned items are brought in line
    // with the other's in the same transaction.
    [[nodiscard]] virtual bool Sync(T const& other)
    {
        if (!(Self() != other))
            return true;
        if (Items().sync)
            return InTransaction([this, &other] { return other.Update() && Items().sync(Self(), other); });
        if (!T::Description().syncInTransaction)
            return other.Update();
        return InTransaction([&other] { return other.Update(); });
    }

    // True when the id or any compared field differs, or the owned items do.
    bool operator!=(T const& other) const
    {
        return Table::Differ(Self(), other) || (Items().differ && Items().differ(Self(), other));
    }

    [[nodiscard]] static bool Upgrade(long from, long to) { return Table::Upgrade(from, to); }
    static bool ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where)
    {
        return Table::Filter(parameters, where);
    }

    long long id = 0; // 0 until stored; below 0 a temporary id that GenerateId replaces

protected:
    T& Self() { return static_cast<T&>(*this); }
    T const& Self() const { return static_cast<T const&>(*this); }
    static ClsOwnedItems<T> const& Items() { return T::Description().items; }
    // The rows of the owned items that name this record as their owner; no transaction of its own.
    [[nodiscard]] bool DeleteItemRows() const
    {
        ClsString sql;
        sql.Format("DELETE FROM %s WHERE %s = %lld", Items().itemTable(), Items().ownerColumn, this->id);
        return ClsDatabase::GetSingleton()->ExecuteSQL(sql);
    }

    // The row, then each item with the record's id in the collection's order, for a record whose items are
    // written with it; no transaction of its own. A failure's text names its step: "Failed to generate <noun> id",
    // "Failed to insert <noun>" or "Failed to insert <noun> item".
    [[nodiscard]] bool InsertWithItems()
    {
        ClsRowStep failed = ClsRowStep::none;
        if (!Table::InsertRow(Self(), &failed))
            return failed == ClsRowStep::id ? Failed("generate", " id") : Failed("insert", "");
        return Items().insert(Self()) || Failed("insert", " item");
    }
    // The row, then each item; "Failed to update <noun>" or "Failed to update <noun> item".
    [[nodiscard]] bool UpdateWithItems() const
    {
        if (!Table::UpdateRow(Self()))
            return Failed("update", "");
        return Items().update(Self()) || Failed("update", " item");
    }
    // Each item, then the row; "Failed to delete <noun> item" or "Failed to delete <noun>".
    [[nodiscard]] bool DeleteWithItems() const
    {
        if (!Items().remove(Self()))
            return Failed("delete", " item");
        return Table::DeleteRow(Self()) || Failed("delete", "");
    }
    bool Failed(char const* step, char const* part) const
    {
        m_strError.Format("Failed to %s %s%s", step, Items().noun, part);
        return false;
    }

    // ClsDatabase::InTransaction on the process's connection, short for the records' many multi-step writes.
    template <typename Steps> [[nodiscard]] static bool InTransaction(Steps&& steps)
    {
        return ClsDatabase::GetSingleton()->InTransaction(std::forward<Steps>(steps));
    }
};

// Whether the class writes its JSON as the record template does, rather than through a ToJson of its own.
template <typename T>
constexpr bool s_writesTemplateJson = std::is_same_v<decltype(&T::ToJson), bool (ClsDataObject<T>::*)(ClsJson&)>;

// The record's JSON written to the printer: straight from its fields when its class writes it as the template
// does, otherwise through the class's ToJson. False when the record cannot write itself.
template <typename T> bool WriteRecordJson(T& record, ClsJsonPrinter& out)
{
    if constexpr (s_writesTemplateJson<T>) {
        record.WriteJson(out);
        return true;
    } else {
        ClsJson json;
        if (!record.ToJson(json))
            return false;
        out.Value(json);
        return true;
    }
}

// Loads with one query the items of the owners the WHERE text selects (every item when it is empty) and
// hands each to its owner among owners; true at once for records that own none, and for owners whose load went
// past its ClsLoadBound: their caller refuses them whole, and the query would read the items of every owner the
// text selects, however many the bound left unread. The items count against the owners' bytes, and stop past
// them. False, with the load's message in error, when the items do not load.
template <typename T>
[[nodiscard]] bool LoadOwnedItems(ClsMap<long long, ClsPointer<T>>& owners, ClsString const& where, ClsString& error)
{
    ClsOwnedItems<T> const& items = T::Description().items;
    ClsLoadBound<T> const* bound = ClsLoadBound<T>::Current();
    ClsLoadBytes* const bytes = LoadBytesOf<T>();
    if (!items.load || (bound && bound->PastRows()) || (bytes && bytes->PastBytes()))
        return true;
    ClsString itemsWhere;
    if (where.HasContent())
        itemsWhere.Format("%s IN (SELECT id FROM %s WHERE %s)", items.ownerColumn, T::Description().table,
            static_cast<char const*>(where));
    ClsLoadBytes::ItemsScope counted(bytes);
    return items.load(items, owners, itemsWhere, error);
}

// Records of one class keyed by id. Loads add to the set; only FromJson(ClsJson) empties it first.
template <typename T> class ClsDataObjectSet : public ClsMap<long long, ClsPointer<T>> {
public:
    using Record = T;
    using Records = ClsMap<long long, ClsPointer<T>>;

    // The rows of the record's table that match the WHERE text (every row when it is empty), each stored
    // under its id, with their owned items. A set whose loads are scoped overrides this.
    [[nodiscard]] virtual bool Load(ClsString const& where)
    {
        return AddRows(where) && LoadOwnedItems(*this, where, m_strError);
    }
    // True with record sharing the one record of that id. "Not Found" when there is none.
    [[nodiscard]] virtual bool Load(long long id, ClsPointer<T>& record);
    // True at once, without a query, for an empty list.
    [[nodiscard]] virtual bool Load(ClsList<long long> const& ids);
    // The record's filter, then this set's; "Bad Request" when either refuses.
    [[nodiscard]] virtual bool Load(ClsList<ClsHttpParameter> const& parameters);
    // Loads the ids the other set holds; true at once when it is empty.
    [[nodiscard]] virtual bool Load(ClsDataObjectSet const& other);
    // A hook for sets that filter on more than their record does; may add conditions, false refuses.
    virtual bool ProcessFilterParameters(ClsList<ClsHttpParameter> const&, ClsString&) { return true; }
    // The permission check of Sync, deleting at most five records; no side effects.
    virtual bool CanSync(ClsDataObjectSet const& other, int flags)
    {
        return ClsRecordSync<T>::CanSync(AsRecords(*this), AsRecords(other), flags, true);
    }
    // Brings the stored rows in line with other under the Sync flags (core/storage/dataObjectSync.h).
    [[nodiscard]] virtual bool Sync(ClsDataObjectSet const& other, int flags)
    {
        return ClsRecordSync<T>::Sync(AsRecords(*this), AsRecords(other), flags);
    }

    // Empties the set and reads a JSON array of records. Records without an id get distinct temporary ids,
    // so that they do not replace one another and a Sync inserts every one of them. A record that fails
    // empties the set: false.
    [[nodiscard]] bool FromJson(ClsJson const& json);
    // One record object or an array of them, added to what the set holds; records without an id are
    // dropped. False when the text does not parse or a record fails.
    [[nodiscard]] bool FromJson(ClsString const& text);
    // A JSON array of the set's records in map order; null when a record fails to write itself.
    ClsJson ToJson();

    ClsString const& GetError() const { return m_strError; }

protected:
    bool AddRows(ClsString const& where)
    {
        return ClsRecordTable<T>::Load(
            where, ClsString(), [this](ClsPointer<T> const& record) { this->SetAt(record->id, record); }, m_strError);
    }
    // For a set whose load replaces what it held: afterwards it holds just this load's rows. A load that
    // fails leaves it as it was.
    bool ReplaceRows(ClsString const& where)
    {
        ClsList<ClsPointer<T>> rows;
        if (!ClsRecordTable<T>::Load(
                where, ClsString(), [&rows](ClsPointer<T> const& record) { rows.AddTail(record); }, m_strError))
            return false;
        this->RemoveAll();
        for (ClsPointer<T> const& record : rows)
            this->SetAt(record->id, record);
        return true;
    }
    static Records const& AsRecords(ClsDataObjectSet const& set) { return set; }

    ClsString m_strError; // "Not Found", "Bad Request", or the message of a failed load
};

template <typename T> bool ClsDataObjectSet<T>::Load(long long id, ClsPointer<T>& record)
{
    if (!Load(SqlIdEquals(id)))
        return false;
    if (this->GetCount() > 1) {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    // The one record may be one the set held before the load rather than the one asked for.
    ClsPointer<T> const* found = this->Lookup(id);
    if (!found) {
        m_strError = "Not Found";
        return false;
    }
    record = *found;
    return true;
}

template <typename T> bool ClsDataObjectSet<T>::Load(ClsList<long long> const& ids)
{
    if (ids.IsEmpty())
        return true;
    ClsSqlIdList list;
    for (long long id : ids)
        list.Add(id);
    return Load(list.Condition());
}

template <typename T> bool ClsDataObjectSet<T>::Load(ClsList<ClsHttpParameter> const& parameters)
{
    ClsString where;
    if (!T::ProcessFilterParameters(parameters, where) || !ProcessFilterParameters(parameters, where)) {
        m_strError = "Bad Request";
        return false;
    }
    return Load(where);
}

template <typename T> bool ClsDataObjectSet<T>::Load(ClsDataObjectSet const& other)
{
    if (other.IsEmpty())
        return true;
    ClsSqlIdList list;
    other.ForEach([&list](long long, ClsPointer<T> const& record) {
        list.Add(record->id);
        return true;
    });
    return Load(list.Condition());
}

template <typename T> bool ClsDataObjectSet<T>::FromJson(ClsJson const& json)
{
    this->RemoveAll();
    unsigned long count = json.GetCount();
    for (unsigned long i = 0; i < count; i++) {
        ClsPointer<T> record(new T);
        if (!record->FromJson(json[i])) {
            this->RemoveAll();
            return false;
        }
        if (record->id <= 0)
            record->id = ClsDatabase::GetSingleton()->GetTempId();
        this->SetAt(record->id, record);
    }
    return true;
}

template <typename T> bool ClsDataObjectSet<T>::FromJson(ClsString const& text)
{
    ClsJson json;
    ClsString error;
    if (!ClsJsonParser().Parse(text, json, error))
        return false;
    auto add = [this](ClsJson const& element) {
        ClsPointer<T> record(new T);
        if (!record->FromJson(element))
            return false;
        if (record->id != 0)
            this->SetAt(record->id, record);
        return true;
    };
    if (json.GetType() != ClsJson::jsonArray)
        return add(json);
    unsigned long count = json.GetCount();
    for (unsigned long i = 0; i < count; i++) {
        if (!add(json[i]))
            return false;
    }
    return true;
}

template <typename T> ClsJson ClsDataObjectSet<T>::ToJson()
{
    ClsJson array;
    array.SetCount(this->GetCount());
    unsigned long index = 0;
    bool written
        = this->ForEach([&](long long, ClsPointer<T> const& record) { return record->ToJson(array[index++]); });
    if (!written)
        return ClsJson();
    return array;
}

// Records of one class in order: the order of the load's ORDER BY, or of appending.
template <typename T> class ClsDataObjectList : public ClsList<ClsPointer<T>> {
public:
    using Records = ClsList<ClsPointer<T>>;

    // Appends the rows matching the WHERE text in the ORDER BY text's order, with their owned items; the list
    // is not emptied first.
    [[nodiscard]] virtual bool Load(ClsString const& where, ClsString const& order)
    {
        if (!T::Description().items.load)
            return AddRows(where, order);
        ClsMap<long long, ClsPointer<T>> loaded; // to find each item's owner
        bool const listed = ClsRecordTable<T>::Load(
            where, order,
            [this, &loaded](ClsPointer<T> const& record) {
                this->AddTail(record);
                loaded.SetAt(record->id, record);
            },
            m_strError);
        return listed && LoadOwnedItems(loaded, where, m_strError);
    }
    [[nodiscard]] virtual bool Load(long long id, ClsPointer<T>& record);
    [[nodiscard]] virtual bool Load(ClsList<ClsHttpParameter> const& parameters);
    [[nodiscard]] virtual bool Load(ClsDataObjectList const& other);
    virtual bool ProcessFilterParameters(ClsList<ClsHttpParameter> const&, ClsString&) { return true; }
    virtual bool CanSync(ClsDataObjectList const& other, int flags)
    {
        return ClsRecordSync<T>::CanSync(AsRecords(*this), AsRecords(other), flags, true);
    }
    // As the set's; the order of the records is a field of theirs, compared and written like any other.
    [[nodiscard]] virtual bool Sync(ClsDataObjectList const& other, int flags)
    {
        return ClsRecordSync<T>::Sync(AsRecords(*this), AsRecords(other), flags);
    }

    ClsString const& GetError() const { return m_strError; }

protected:
    bool AddRows(ClsString const& where, ClsString const& order)
    {
        return ClsRecordTable<T>::Load(
            where, order, [this](ClsPointer<T> const& record) { this->AddTail(record); }, m_strError);
    }
    // As the set's ReplaceRows: the list holds just this load's rows, or what it held when the load fails.
    bool ReplaceRows(ClsString const& where, ClsString const& order)
    {
        ClsList<ClsPointer<T>> rows;
        if (!ClsRecordTable<T>::Load(
                where, order, [&rows](ClsPointer<T> const& record) { rows.AddTail(record); }, m_strError))
            return false;
        this->RemoveAll();
        for (ClsPointer<T> const& record : rows)
            this->AddTail(record);
        return true;
    }
    static Records const& AsRecords(ClsDataObjectList const& list) { return list; }

    ClsString m_strError;
};

template <typename T> bool ClsDataObjectList<T>::Load(long long id, ClsPointer<T>& record)
{
    if (!Load(SqlIdEquals(id), ClsString()))
        return false;
    if (this->GetCount() > 1) {
        Assert("false", __FILE__, __LINE__);
        return false;
    }
    if (this->IsEmpty() || this->GetHead()->data->id != id) {
        m_strError = "Not Found";
        return false;
    }
    record = this->GetHead()->data;
    return true;
}

template <typename T> bool ClsDataObjectList<T>::Load(ClsList<ClsHttpParameter> const& parameters)
{
    ClsString where;
    if (!T::ProcessFilterParameters(parameters, where) || !ProcessFilterParameters(parameters, where)) {
        m_strError = "Bad Request";
        return false;
    }
    return Load(where, ClsString());
}

template <typename T> bool ClsDataObjectList<T>::Load(ClsDataObjectList const& other)
{
    if (other.IsEmpty())
        return true;
    ClsSqlIdList list;
    for (ClsPointer<T> const& record : other)
        list.Add(record->id);
    return Load(list.Condition(), ClsString());
}

// Records of one class by position. It has no error text: a failed load is traced.
template <typename T> class ClsDataObjectArray : public ClsArray<ClsPointer<T>> {
public:
    using Records = ClsArray<ClsPointer<T>>;

    [[nodiscard]] virtual bool Load(ClsString const& where, ClsString const& order)
    {
        ClsString error;
        bool loaded = ClsRecordTable<T>::Load(
            where, order, [this](ClsPointer<T> const& record) { this->Add(record); }, error);
        if (!loaded)
            Trace("Error: %s\n", static_cast<char const*>(error));
        return loaded;
    }
    // As the list's with every flag, and no limit on the number of deletions.
    virtual bool CanSync(ClsDataObjectArray const& other)
    {
        return ClsRecordSync<T>::CanSync(AsRecords(*this), AsRecords(other), syncAll, false);
    }
    [[nodiscard]] virtual bool Sync(ClsDataObjectArray const& other)
    {
        return ClsRecordSync<T>::Sync(AsRecords(*this), AsRecords(other), syncAll);
    }

protected:
    static Records const& AsRecords(ClsDataObjectArray const& array) { return array; }
};
