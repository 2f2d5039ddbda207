// The entry by which a record's description names the child records it owns (ClsOwnedItems, declared in
// core/storage/dataObjectField.h), made from the owner's member and the items' reference to their owner:
//     .items = OwnedItems<&ClsPriceBand::items, &ClsPriceBandItem::idPriceBand>("idPriceBand"),
// The member is an id-keyed set (a price band's items, a product's songs), compared by id and read from JSON
// with temporary ids, or an ordered list (a service's items, a feedback's fields), compared pairwise in order.
// Either way the record template stores, deletes, synchronises, compares and writes the items with their
// owner, and the owners' set and list load them with one query for all owners.
#pragma once

#include "core/storage/dataObject.h"

#include <type_traits>

namespace ownedItemsDetail {

template <typename Member> struct MemberPointer;
template <typename Owner, typename Items> struct MemberPointer<Items Owner::*> {
    using owner = Owner;
    using items = Items;
};

} // namespace ownedItemsDetail

// True when the counts differ, or an item has no item of the same id in the other set or one that differs.
template <typename Item> bool ItemSetsDiffer(ClsDataObjectSet<Item> const& mine, ClsDataObjectSet<Item> const& other)
{
    if (mine.GetCount() != other.GetCount())
        return true;
    return !mine.ForEach([&other](long long id, ClsPointer<Item> const& item) {
        ClsPointer<Item> const* theirs = other.Lookup(id);
        return theirs && !(*item != **theirs);
    });
}

// True when the lists differ in length or two children at the same position differ.
template <typename T> bool ChildrenDiffer(ClsList<ClsPointer<T>> const& a, ClsList<ClsPointer<T>> const& b)
{
    if (a.GetCount() != b.GetCount())
        return true;
    auto other = b.begin();
    for (ClsPointer<T> const& child : a) {
        if (*child != **other)
            return true;
        ++other;
    }
    return false;
}

// A JSON array of the children in list order; null when one of them fails to write itself.
template <typename T> ClsJson ChildrenToJson(ClsList<ClsPointer<T>> const& children)
{
    ClsJson array;
    array.SetCount(children.GetCount());
    unsigned long index = 0;
    for (ClsPointer<T> const& child : children) {
        if (!child->ToJson(array[index++]))
            return ClsJson();
    }
    return array;
}

// Empties the list, then reads the array's elements into new children appended in order. An element that
// fails to read empties the list again and ends the reading, so a parent never holds half a list. A value
// that is not an array leaves the list empty.
template <typename T> void ChildrenFromJson(ClsList<ClsPointer<T>>& children, ClsJson const& array)
{
    children.RemoveAll();
    if (array.GetType() != ClsJson::jsonArray)
        return;
    unsigned long count = array.GetCount();
    for (unsigned long i = 0; i < count; i++) {
        ClsPointer<T> child(new T);
        if (!child->FromJson(array[i])) {
            children.RemoveAll();
            return;
        }
        children.AddTail(child);
    }
}

// The operations of one owner's items: Items is the owner's member, OwnerId the items' reference to their
// owner, Loaded the collection the items are loaded through (by default the member's own kind).
template <auto Items, auto OwnerId, typename Loaded> class ClsOwnedItemsOf {
public:
    using Owner = typename ownedItemsDetail::MemberPointer<decltype(Items)>::owner;
    using Collection = typename ownedItemsDetail::MemberPointer<decltype(Items)>::items;
    using Item = typename ownedItemsDetail::MemberPointer<decltype(OwnerId)>::owner;
    using Entry = ClsOwnedItems<Owner>;
    static constexpr bool s_isSet = std::is_base_of_v<ClsDataObjectSet<Item>, Collection>;

    static bool Differ(Owner const& a, Owner const& b)
    {
        if constexpr (s_isSet)
            return ItemSetsDiffer(a.*Items, b.*Items);
        else
            return ChildrenDiffer(a.*Items, b.*Items);
    }

    static ClsJson ToJson(Owner& owner)
    {
        if constexpr (s_isSet)
            return (owner.*Items).ToJson();
        else
            return ChildrenToJson(owner.*Items);
    }

    static void WriteJson(Owner& owner, ClsJsonPrinter& out)
    {
        auto& items = owner.*Items;
        // No items, or items with a ToJson of their own (a failing one makes the whole array null), print
        // through the array ToJson builds.
        if (!s_writesTemplateJson<Item> || items.GetCount() == 0)
            return out.Value(ToJson(owner));
        out.OpenArray();
        if constexpr (s_isSet) {
            items.ForEach([&out](long long, ClsPointer<Item> const& item) {
                item->WriteJson(out);
                return true;
            });
        } else {
            for (ClsPointer<Item> const& item : items)
                item->WriteJson(out);
        }
        out.CloseArray();
    }

    // An owner whose items do not read keeps none, and its sync then deletes the stored ones.
    static void FromJson(Owner& owner, ClsJson const& array)
    {
        // The set's reader has emptied the set when an item failed, as ChildrenFromJson does the list.
        if constexpr (s_isSet)
            (void)(owner.*Items).FromJson(array);
        else
            ChildrenFromJson(owner.*Items, array);
    }

    static void Assign(Owner& owner, Owner const& from) { owner.*Items = from.*Items; }

    static void Adopt(Owner const& owner)
    {
        Visit(owner.*Items, [&owner](ClsPointer<Item> const& item) {
            (*item).*OwnerId = owner.id;
            return true;
        });
    }

    // Each item, carrying the owner's id, in the collection's order; stops at the first that fails.
    [[nodiscard]] static bool Insert(Owner& owner)
    {
        Adopt(owner);
        return Visit(owner.*Items, [](ClsPointer<Item> const& item) { return item->Insert(); });
    }

    [[nodiscard]] static bool Update(Owner const& owner)
    {
        Adopt(owner);
        return Visit(owner.*Items, [](ClsPointer<Item> const& item) { return item->Update(); });
    }

    [[nodiscard]] static bool Remove(Owner const& owner)
    {
        return Visit(owner.*Items, [](ClsPointer<Item> const& item) { return item->Delete(); });
    }

    [[nodiscard]] static bool Sync(Owner& mine, Owner const& other)
    {
        Adopt(other);
        return (mine.*Items).Sync(other.*Items, syncAll);
    }

    // The rows read before a failure are handed over all the same.
    [[nodiscard]] static bool Load(
        Entry const& entry, ClsMap<long long, ClsPointer<Owner>>& owners, ClsString const& where, ClsString& error)
    {
        Loaded items;
        bool loaded;
        // A set, or a list that loads by a WHERE text alone (report lines resolve their queries there),
        // takes no order.
        if constexpr (requires { items.Load(where); })
            loaded = items.Load(where);
        else
            loaded = items.Load(where, entry.order ? ClsString(entry.order) : ClsString());
        if (!loaded)
            error = items.GetError();
        Visit(items, [&](ClsPointer<Item> const& item) {
            if (ClsPointer<Owner>* owner = owners.Lookup((*item).*OwnerId))
                Add((**owner).*Items, item);
            else if (entry.orphan)
                entry.orphan(item->id);
            return true;
        });
        return loaded;
    }

private:
    // visit(item) for each item in the collection's order until it returns false.
    template <typename Records, typename Visitor> static bool Visit(Records& records, Visitor&& visit)
    {
        if constexpr (std::is_base_of_v<ClsDataObjectSet<Item>, Records>) {
            return records.ForEach([&visit](long long, ClsPointer<Item> const& item) { return visit(item); });
        } else {
            for (ClsPointer<Item> const& item : records) {
                if (!visit(item))
                    return false;
            }
            return true;
        }
    }

    static void Add(Collection& collection, ClsPointer<Item> const& item)
    {
        if constexpr (s_isSet)
            collection.SetAt(item->id, item);
        else
            collection.AddTail(item);
    }
};

// The description's entry for the items of the member Items, whose rows name their owner in ownerColumn
// (the column of OwnerId). Loaded, when given, is the collection the items load through.
template <auto Items, auto OwnerId, typename Loaded = typename ownedItemsDetail::MemberPointer<decltype(Items)>::items>
constexpr auto OwnedItems(char const* ownerColumn)
{
    using Of = ClsOwnedItemsOf<Items, OwnerId, Loaded>;
    typename Of::Entry entry;
    entry.key = "items";
    entry.itemTable = &ClsRecordTable<typename Of::Item>::Name;
    entry.ownerColumn = ownerColumn;
    entry.differ = &Of::Differ;
    entry.toJson = &Of::ToJson;
    entry.writeJson = &Of::WriteJson;
    entry.fromJson = &Of::FromJson;
    entry.assign = &Of::Assign;
    entry.adopt = &Of::Adopt;
    entry.insert = &Of::Insert;
    entry.update = &Of::Update;
    entry.remove = &Of::Remove;
    entry.sync = &Of::Sync;
    entry.load = &Of::Load;
    return entry;
}
