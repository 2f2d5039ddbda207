// The one synchronisation of stored records with another collection of the same records, shared by the
// set, list and array templates of core/storage/dataObject.h: the permission check (CanSync) and the sync itself,
// in the collection's own order, with id look-ups through hash maps.
#pragma once

#include "core/base/map.h"
#include "core/base/pointer.h"
#include "core/storage/database.h"

#include <algorithm>

// The Sync flags.
enum ClsSyncFlag : int {
    syncInsert = 1, // insert what only the other side holds
    syncUpdate = 2, // bring in line what both sides hold
    syncDelete = 4, // delete what only this side holds
    syncAll = 7,
};

template <typename T> class ClsRecordSync {
public:
    using Records = ClsMap<long long, ClsPointer<T>>;

    // Set and list CanSync refuse a sync that would delete more than this many records at once.
    static constexpr int s_nMaxDeletions = 5;

    // True when every record the flags would touch allows it: canUpdate() on both sides of a pair,
    // canDelete() on this side's own, canInsert() on the other side's new ones.
    template <typename Collection>
    static bool CanSync(Collection const& mine, Collection const& other, int flags, bool limitDeletions);

    // In one transaction: deletes this side's records the other lacks (syncDelete), brings pairs in line
    // with this side's record's Sync (syncUpdate) and inserts the other side's new records (syncInsert), in
    // the collections' own orders; the first failure rolls everything back. The collections are unchanged,
    // only the database is written.
    template <typename Collection>
    [[nodiscard]] static bool Sync(Collection const& mine, Collection const& other, int flags);

private:
    // Finds a collection's records by id: a set's own map, or a map built for a list or an array. Only a
    // built map learns the records inserted on the way, so that a later record of the other side with the
    // same id is brought in line with the one just inserted.
    class Index {
    public:
        explicit Index(Records const& records)
            : m_pRecords(&records)
        {
        }
        // A list or an array.
        template <typename Sequence>
        explicit Index(Sequence const& records)
            : m_pRecords(&m_built)
        {
            m_built.Rehash(std::max<size_t>(8, records.GetCount()));
            Walk(records, [this](ClsPointer<T> const& record) { return m_built.SetAt(record->id, record); });
        }
        Index(Index const&) = delete;
        Index& operator=(Index const&) = delete;

        ClsPointer<T> const* Find(long long id) const { return m_pRecords->Lookup(id); }
        void Learn(ClsPointer<T> const& record)
        {
            if (m_pRecords == &m_built)
                m_built.SetAt(record->id, record);
        }

    private:
        Records m_built;
        Records const* m_pRecords; // not owned: a set's map, or m_built
    };

    // Each visit(record) returns false to stop the walk; the walk then returns false.
    template <typename Visit> static bool Walk(Records const& records, Visit&& visit)
    {
        return records.ForEach([&](long long, ClsPointer<T> const& record) { return visit(record); });
    }
    // A list or an array, in its own order.
    template <typename Sequence, typename Visit> static bool Walk(Sequence const& records, Visit&& visit)
    {
        for (ClsPointer<T> const& record : records) {
            if (!visit(record))
                return false;
        }
        return true;
    }
};

template <typename T>
template <typename Collection>
bool ClsRecordSync<T>::CanSync(Collection const& mine, Collection const& other, int flags, bool limitDeletions)
{
    int deletions = 0;
    bool allowed = true;
    {
        Index theirs(other);
        allowed = Walk(mine, [&](ClsPointer<T> const& record) {
            if (theirs.Find(record->id))
                return !(flags & syncUpdate) || record->canUpdate();
            if (!(flags & syncDelete))
                return true;
            bool may = record->canDelete() && (!limitDeletions || deletions < s_nMaxDeletions);
            deletions++;
            return may;
        });
    }
    if (!allowed)
        return false;
    Index ours(mine);
    return Walk(other, [&](ClsPointer<T> const& record) {
        if (ours.Find(record->id))
            return !(flags & syncUpdate) || record->canUpdate();
        return !(flags & syncInsert) || record->canInsert();
    });
}

template <typename T>
template <typename Collection>
bool ClsRecordSync<T>::Sync(Collection const& mine, Collection const& other, int flags)
{
    return ClsDatabase::GetSingleton()->InTransaction([&] {
        if (flags & syncDelete) {
            Index theirs(other);
            if (!Walk(mine, [&](ClsPointer<T> const& record) { return theirs.Find(record->id) || record->Delete(); }))
                return false;
        }
        Index ours(mine);
        return Walk(other, [&](ClsPointer<T> const& record) {
            if (ClsPointer<T> const* stored = ours.Find(record->id))
                return !(flags & syncUpdate) || (*stored)->Sync(*record);
            if (!(flags & syncInsert))
                return true;
            if (!record->Insert())
                return false;
            ours.Learn(record);
            return true;
        });
    });
}
