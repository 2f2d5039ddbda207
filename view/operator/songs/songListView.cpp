/*
 * The Songs list. ReloadAll reloads the library and rebuilds two sections: the import row, then
 * one row per song linked by index to its record. Selecting a song row, or importing a new song,
 * pushes that song's detail through OpenSong. OpenSong also marks the list for a single reload
 * when the detail is popped.
 */
#include "view/operator/songs/songListView.h"

#include "core/base/trace.h"
#include "gui/widgets/stackView.h"
#include "view/operator/rows.h"
#include "view/operator/songs/songImport.h"
#include "view/operator/songs/songView.h"

namespace {

// Row tags that OnRowSelected tells apart.
enum SongListRow { kImportNewSongRow = 1, kLibrarySongRow = 2 };

} // namespace

bool ClsSongListView::Init()
{
    SetTitle("Songs");
    ReloadAll();
    return ClsTableView::Init();
}

void ClsSongListView::ReloadAll()
{
    // Sorted by title, then subtitle, then id, so songs with equal titles keep a steady order.
    if (!m_songs.Load(ClsString(), "title, subtitle, id"))
        Trace("Error: Failed to load the songs: %s\n", static_cast<char const*>(m_songs.GetError()));
    RemoveAllRows();
    AddHeader(HeaderRow());
    AddRow(TextRow(kImportNewSongRow, "Import New Song..."));
    AddSection();
    AddHeader(HeaderRow());
    size_t index = 0;
    for (ClsPointer<ClsSong> const& song : m_songs) {
        ClsPointer<ClsTableTextRowView> row = TextRow(kLibrarySongRow, song->title, song->subtitle, kOpensScreenIcon);
        // The index is the song's position in m_songs, which LinkedRecord reads back, so m_songs
        // and the rows must always be rebuilt together.
        LinkRow(*row, index++);
        AddRow(row);
    }
    FinishedRows();
}

void ClsSongListView::OpenSong(ClsPointer<ClsSong> const& song)
{
    auto* stack = ClsStackView::Of(*this);
    // Outside a stack nothing opens and no reload is armed.
    if (!stack)
        return;
    ClsPointer<ClsSongView> detail(new ClsSongView);
    detail->Init(song, false);
    stack->PushView(detail, ClsPointer<ClsStackableView>(GetThis()));
    // The detail may rename or delete the song, a new one as much as a listed one.
    m_bReloadOnPop = true;
}

bool ClsSongListView::OnRowSelected(unsigned long section, unsigned long row)
{
    ClsPointer<ClsTableRowView> shown;
    if (!GetRow(section, row, shown))
        return true;
    if (shown->m_nTag == kLibrarySongRow) {
        ClsPointer<ClsSong> const song = LinkedRecord(m_songs, *shown);
        // A row whose record cannot be found does nothing.
        if (!song)
            return true;
        OpenSong(song);
    } else if (shown->m_nTag == kImportNewSongRow) {
        ClsPointer<ClsSong> song;
        if (ImportSong(song)) {
            // Reloaded first so the new song is already listed behind its detail.
            ReloadAll();
            OpenSong(song);
        }
    }
    return true;
}

bool ClsSongListView::OnPopView(ClsPointer<ClsStackableView> popped)
{
    (void)popped;
    if (m_bReloadOnPop) {
        ReloadAll();
        // Cleared so that a later pop of anything else does not reload again.
        m_bReloadOnPop = false;
    }
    return true;
}
