// What a catalogue record that owns a child set (a price band its items, a product its songs) shares with the
// others of its kind: the comparison of the two sets, inserting and deleting the owner together with its
// items, the sync of both, and handing loaded items to their owners.
#pragma once

#include "core/dataObject.h"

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

// The owner's row and then each item, carrying the owner's new id, in one transaction: all or nothing.
template <typename Owner, typename Item>
bool InsertWithItems(Owner& owner, ClsDataObjectSet<Item>& items, long long Item::*ownerId)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    if (!database->BeginTransaction())
        return false;
    bool done = ClsRecordTable<Owner>::InsertRow(owner)
        && items.ForEach([&owner, ownerId](long long, ClsPointer<Item> const& item) {
               (*item).*ownerId = owner.id;
               return item->Insert();
           });
    if (done)
        return database->Commit();
    database->Rollback();
    return false;
}

// The owner's items (the rows of itemTable whose ownerColumn holds its id) and then its row, in one
// transaction.
template <typename Owner> bool DeleteWithItems(Owner& owner, char const* itemTable, char const* ownerColumn)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    if (!database->BeginTransaction())
        return false;
    ClsString sql;
    sql.Format("DELETE FROM %s WHERE %s = %lld", itemTable, ownerColumn, owner.id);
    if (database->ExecuteSQL(sql) && ClsRecordTable<Owner>::DeleteRow(owner))
        return database->Commit();
    database->Rollback();
    return false;
}

// The owner's row from other, then this owner's items brought in line with other's under every Sync flag.
template <typename Owner, typename Item>
bool SyncWithItems(Owner const& other, ClsDataObjectSet<Item>& mine, ClsDataObjectSet<Item> const& theirs)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    if (!database->BeginTransaction())
        return false;
    if (other.Update() && mine.Sync(theirs, syncAll))
        return database->Commit();
    database->Rollback();
    return false;
}

// Puts each loaded item into the item set of its owner in owners; an item whose owner is not there is dropped.
template <typename Owner, typename Item, typename ItemSet>
void HandItemsToOwners(ClsDataObjectSet<Owner>& owners, ClsDataObjectSet<Item> const& items, long long Item::*ownerId,
    ItemSet Owner::*ownerItems)
{
    items.ForEach([&](long long id, ClsPointer<Item> const& item) {
        if (ClsPointer<Owner>* owner = owners.Lookup((*item).*ownerId))
            ((**owner).*ownerItems).SetAt(id, item);
        return true;
    });
}
