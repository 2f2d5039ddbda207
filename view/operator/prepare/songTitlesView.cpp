/*
 * Fills the Songs list with one selectable row per song, in the order the list was loaded, and
 * maps a selected row back to its song by walking the list to the row's index. The rows and the
 * list's order must therefore stay in step.
 */
#include "view/operator/prepare/songTitlesView.h"

#include "core/base/trace.h"
#include "gui/tables/tableTextRowView.h"
#include "view/operator/internalView.h"
#include "view/operator/live/liveView.h"

void ClsSongTitlesView::ReloadAll()
{
    m_songs.RemoveAll();
    // This uses an empty filter and orders by title, then id. A failure is only traced, and the
    // rows are still rebuilt from whatever the list holds.
    if (!m_songs.Load(ClsString(), "title, id"))
        Trace("Failed to load the songs: %s\n", static_cast<char const*>(m_songs.GetError()));
    RemoveAllRows();
    AddSection();
    for (ClsPointer<ClsSong> const& song : m_songs) {
        ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
        row->SetText(song->title);
        row->SetSelectable(true);
        AddRow(row);
    }
    FinishedRows();
}

bool ClsSongTitlesView::OnShow(bool shown)
{
    if (shown)
        ReloadAll();
    return true;
}

bool ClsSongTitlesView::OnRowSelected(unsigned long section, unsigned long row)
{
    (void)section;
    auto* node = m_songs.GetHead();
    // This steps row times from the head. A row past the end leaves node null, and the click
    // returns false.
    for (unsigned long index = 0; node && index < row; index++)
        node = node->next;
    ClsLiveView* live = ClsLiveView::GetSingleton();
    if (!node || !live || !live->AddSong(node->data))
        return false;
    // This runs only once the live screen has accepted the song: an empty view is passed to the
    // root's ShowRight.
    if (ClsInternalView* root = ClsInternalView::GetSingleton())
        root->GetLeftRight().ShowRight(ClsPointer<ClsView>());
    return true;
}
