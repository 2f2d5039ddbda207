// Records that own child records share these helpers, so that every such record treats its children alike.
// Catalogue records keep their items in an id-keyed set (a price band its items, a product its songs): the
// comparison of two sets, inserting and deleting the owner together with its items, and loading the items
// of many owners at once. Records whose children keep an order (a service's items, a feedback's
// fields, a report's lines) hold a list: comparing, writing and reading it, and handing loaded children over.
#pragma once

#include "core/storage/dataObject.h"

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

// The owner's row and then each item, carrying the owner's new id. No transaction of its own: the owner's
// Insert runs it in InTransaction, so that it stores all or nothing.
template <typename Owner, typename Item>
bool InsertWithItems(Owner& owner, ClsDataObjectSet<Item>& items, long long Item::*ownerId)
{
    return ClsRecordTable<Owner>::InsertRow(owner)
        && items.ForEach([&owner, ownerId](long long, ClsPointer<Item> const& item) {
               (*item).*ownerId = owner.id;
               return item->Insert();
           });
}

// The owner's items (the rows of itemTable whose ownerColumn holds its id) and then its row. No transaction
// of its own, as InsertWithItems.
template <typename Owner> bool DeleteWithItems(Owner& owner, char const* itemTable, char const* ownerColumn)
{
    ClsString sql;
    sql.Format("DELETE FROM %s WHERE %s = %lld", itemTable, ownerColumn, owner.id);
    return ClsDatabase::GetSingleton()->ExecuteSQL(sql) && ClsRecordTable<Owner>::DeleteRow(owner);
}

// Loads with one query the items of the owners the WHERE text selects (every item when it is empty) and puts
// each into the item set of its owner in owners; an item whose owner is not there is dropped. The items'
// ownerColumn holds their owner's id. False, with the load's message in error, when the items do not load;
// the rows read before the failure are handed over all the same.
template <typename Owner, typename Item, typename ItemSet>
bool LoadItemsOfOwners(ClsDataObjectSet<Owner>& owners, ClsString const& where, char const* ownerColumn,
    long long Item::*ownerId, ItemSet Owner::*ownerItems, ClsString& error)
{
    ClsString itemsWhere;
    if (where.HasContent())
        itemsWhere.Format("%s IN (SELECT id FROM %s WHERE %s)", ownerColumn, ClsRecordTable<Owner>::Name(),
            static_cast<char const*>(where));
    ItemSet items;
    bool const loaded = items.Load(itemsWhere);
    if (!loaded)
        error = items.GetError();
    items.ForEach([&](long long id, ClsPointer<Item> const& item) {
        if (ClsPointer<Owner>* owner = owners.Lookup((*item).*ownerId))
            ((**owner).*ownerItems).SetAt(id, item);
        return true;
    });
    return loaded;
}

// Ordered child lists.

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

// Appends each loaded child, in the order loaded, to the list (member `list`) of the parent whose id its
// reference names; a child whose parent is not among the parents is handed to orphan(child) instead.
template <typename Parent, typename List, typename Child, typename Orphan>
void AttachChildren(ClsList<ClsPointer<Child>> const& children, long long Child::*reference,
    ClsMap<long long, ClsPointer<Parent>> const& parents, List Parent::*list, Orphan&& orphan)
{
    for (ClsPointer<Child> const& child : children) {
        ClsPointer<Parent> const* parent = parents.Lookup((*child).*reference);
        if (parent)
            ((**parent).*list).AddTail(child);
        else
            orphan(child);
    }
}
