/*
 * Loads the songs, slides and slide folders that a service's items name, with one load per kind,
 * and then gives each item the record it shows. An item counts as one kind by precedence, both
 * when loading and when looking up: a song first, then a slide, then a folder.
 */
#include "data/serviceItemRecords.h"

#include "core/base/trace.h"

namespace {

template <typename Set> void LoadItemRecords(Set& set, ClsList<long long> const& ids, char const* what)
{
    // A failed load is only traced, and the constructor goes on with the other kinds.
    if (!set.Load(ids))
        Trace("Failed to load the service's %s: %s\n", what, static_cast<char const*>(set.GetError()));
}

template <typename T> ClsPointer<T> ItemRecord(ClsDataObjectSet<T> const& set, long long id)
{
    // Id 0 means the item names nothing of this kind and is not looked up. An id that was not
    // loaded also gives an empty pointer.
    ClsPointer<T> const* found = id != 0 ? set.Lookup(id) : nullptr;
    return found ? *found : ClsPointer<T>();
}

} // namespace

ClsServiceItemRecords::ClsServiceItemRecords(ClsList<ClsPointer<ClsServiceItem>> const& items)
{
    ClsList<long long> songIds;
    ClsList<long long> slideIds;
    ClsList<long long> folderIds;
    for (ClsPointer<ClsServiceItem> const& item : items) {
        if (item->idSong != 0)
            songIds.AddTail(item->idSong);
        else if (item->idSlide != 0)
            slideIds.AddTail(item->idSlide);
        else if (item->idSlideFolder != 0)
            folderIds.AddTail(item->idSlideFolder);
    }
    LoadItemRecords(m_songs, songIds, "songs");
    LoadItemRecords(m_slides, slideIds, "slides");
    LoadItemRecords(m_folders, folderIds, "slide folders");
}

ClsPointer<ClsSong> ClsServiceItemRecords::Song(ClsServiceItem const& item) const
{
    return ItemRecord(m_songs, item.idSong);
}

ClsPointer<ClsSlide> ClsServiceItemRecords::Slide(ClsServiceItem const& item) const
{
    // A song item gets no slide even when idSlide is set, because the constructor never loaded
    // that slide.
    return item.idSong != 0 ? ClsPointer<ClsSlide>() : ItemRecord(m_slides, item.idSlide);
}

ClsPointer<ClsSlideFolder> ClsServiceItemRecords::Folder(ClsServiceItem const& item) const
{
    return item.idSong != 0 || item.idSlide != 0 ? ClsPointer<ClsSlideFolder>()
                                                 : ItemRecord(m_folders, item.idSlideFolder);
}
