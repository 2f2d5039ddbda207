/*
 * Builds the filter strings for one level of the slide tree and reads the record of a level's own
 * folder, so every slide screen selects levels and owners the same way.
 */
#include "view/operator/slides/slideTree.h"

#include "data/session.h"

ClsString SlideFolderFilter(long long idFolder)
{
    ClsString filter("idUser IS NULL");
    // Format replaces the default text. Signed in as user 7 inside folder 42, the result is
    // "idUser = 7 AND idParent = 42".
    if (long long const user = ClsSession::GetCurrentSession()->idUser)
        filter.Format("idUser = %lld", user);
    ClsString parent(" AND idParent IS NULL");
    if (idFolder != 0)
        parent.Format(" AND idParent = %lld", idFolder);
    return filter + parent;
}

ClsString SlideFilter(long long idFolder)
{
    ClsString filter("idFolder IS NULL");
    if (idFolder != 0)
        filter.Format("idFolder = %lld", idFolder);
    return filter;
}

void FindSlideFolder(long long& idFolder, ClsPointer<ClsSlideFolder>& folder)
{
    folder = ClsPointer<ClsSlideFolder>();
    if (idFolder == 0)
        return;
    ClsSlideFolderSet folders;
    ClsString where;
    where.Format("id = %lld", idFolder);
    // A failed load is treated like a missing folder and gives the top level.
    ClsPointer<ClsSlideFolder> const* found = folders.Load(where) ? folders.Lookup(idFolder) : nullptr;
    if (found)
        folder = *found;
    else
        idFolder = 0;
}

void FindSlideFolderOfAccount(long long& idFolder, ClsPointer<ClsSlideFolder>& folder)
{
    FindSlideFolder(idFolder, folder);
    // A folder owned by anyone other than SlideOwner() is dropped, as though it were gone.
    if (folder && folder->idUser != SlideOwner()) {
        idFolder = 0;
        folder = ClsPointer<ClsSlideFolder>();
    }
}

long long SlideOwner()
{
    return ClsSession::GetCurrentSession()->idUser;
}
