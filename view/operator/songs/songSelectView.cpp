/*
 * The song picker. ReloadAll lists the library by id, with an import row only while no song is
 * loaded. OnRowSelected hands the clicked song, or a newly imported one, to m_pTarget and returns
 * its answer.
 */
#include "view/operator/songs/songSelectView.h"

#include "core/base/trace.h"
#include "view/operator/rows.h"
#include "view/operator/songs/songImport.h"
#include "view/operator/songs/songSelectRowView.h"

namespace {

enum SongSelectRow { kImportSongRow = 1, kPickSongRow = 2 };

} // namespace

bool ClsSongSelectView::Init()
{
    SetTitle("Select a song");
    ReloadAll();
    return ClsTableView::Init();
}

void ClsSongSelectView::ReloadAll()
{
    RemoveAllRows();
    if (!m_songs.Load(ClsString(), "id"))
        Trace("Error: Failed to load the songs: %s\n", static_cast<char const*>(m_songs.GetError()));
    // The import row appears only when the list holds no song.
    if (m_songs.IsEmpty())
        AddRow(TextRow(kImportSongRow, "Add your own songs here..."));
    for (ClsPointer<ClsSong> const& song : m_songs) {
        ClsPointer<ClsSongSelectRowView> row = TextRow<ClsSongSelectRowView>(kPickSongRow, song->title, song->subtitle);
        row->m_pSong = song;
        AddRow(row);
    }
    FinishedRows();
}

bool ClsSongSelectView::OnRowSelected(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    // Without a listener nothing is imported or handed over.
    if (!GetRow(section, row, shown) || !m_pTarget)
        return false;
    if (shown->m_nTag == kPickSongRow) {
        ClsPointer<ClsSongSelectRowView> const picked(shown);
        return picked && m_pTarget->OnSongClicked(picked->m_pSong);
    }
    ClsPointer<ClsSong> song;
    // Any other tag, or a cancelled or failed import, hands nothing over.
    if (shown->m_nTag != kImportSongRow || !ImportSong(song))
        return false;
    // Reloaded before handing over, so the picker lists the new song if it stays up.
    ReloadAll();
    return m_pTarget->OnSongClicked(song);
}
