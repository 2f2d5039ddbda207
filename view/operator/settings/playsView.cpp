/*
 * Shows a "Plays" table that stays empty. The plays over 30 seconds long are loaded newest first,
 * but no rows are made from them.
 */
#include "view/operator/settings/playsView.h"

#include "core/base/trace.h"
#include "data/play.h"

ClsPlaysView::~ClsPlaysView()
{
    ClsTableView::Free();
}

bool ClsPlaysView::Init()
{
    SetTitle("Plays");
    ReloadAll();
    return ClsTableView::Init();
}

bool ClsPlaysView::ReloadAll()
{
    RemoveAllRows();
    // The list scopes the load to the signed-in user.
    ClsPlayList plays;
    // A failed load is only traced, and the table still finishes.
    if (!plays.Load("length > 30.0", "datetime DESC"))
        Trace("Failed to load the plays\n");
    return FinishedRows();
}
