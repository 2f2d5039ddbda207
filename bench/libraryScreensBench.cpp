#include "bench/freshDatabase.h"
#include "bench/require.h"
#include "core/base/directories.h"
#include "data/data.h"
#include "data/service.h"
#include "data/slide.h"
#include "data/song.h"
#include "gui/tables/tableTextRowView.h"
#include "gui/tables/tableView.h"
#include "tests/support/gui/treeFrames.h"
#include "view/operator/services/serviceView.h"
#include "view/operator/songs/songListView.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>

// The library screens on a large library. (1) The songs list of 5,000 songs, each with a lyrics slide of 2 KB,
// from Init to its first frame (the left column, 400 × 1080): the load of every song with its slide, a row each,
// the layout and the frame. Beside it its two peers: the sqlite3 C API reading the same columns (the songs joined
// with their slides, in the list's order) and the table's own rebuild of the same 5,000 rows from strings at hand,
// laid out and drawn. (2) A 40-item service editor's ReloadAll (20 songs and 20 slides, each loaded by itself as
// the editor builds it, the slides with their thumbnails), beside one sqlite3 query of the 40 items with their
// records.
namespace {

constexpr int s_nLibraryWidth = 400;
constexpr int s_nLibraryHeight = 1080;
constexpr int s_nLibrarySongs = 5000;
constexpr int s_nServiceItems = 40;

// About 2 KB of lyrics in pages of four lines.
ClsString LibraryLyrics(int song)
{
    ClsString text;
    for (int line = 0; text.Length() < 2048; line++) {
        if (line > 0)
            text += line % 4 == 0 ? "\n\n" : "\n";
        text += ClsString("Praise to the Lord, the Almighty, the King of creation ")
            + ClsString((long long)(song + line));
    }
    return text;
}

// The program's database with the library, and a service of songs and slides from it.
class LibraryData {
public:
    LibraryData()
    {
        g_directoryResource = PSALM_RESOURCE_DIR;
        ClsView::s_font_name = "inter-regular.ttf";
        ClsView::s_bold_font_name = "inter-bold.ttf";
        g_directoryContent = m_database.Folder().Path().c_str();
        ClsString error;
        Require(UpgradeDatabase(error), "upgrade client.db");
        ClsDatabase& database = *ClsDatabase::GetSingleton();
        Require(database.BeginTransaction(), "begin");
        service = ClsPointer<ClsService>(new ClsService);
        service->name = "Sunday";
        for (int s = 0; s < s_nLibrarySongs; s++) {
            ClsPointer<ClsSong> song(new ClsSong);
            song->title = ClsString("Song ") + ClsString((long long)((s * 7919) % s_nLibrarySongs));
            song->subtitle = s % 3 ? "Live" : "";
            song->artists = "Choir";
            song->filename = "song.mp3";
            song->slide = ClsPointer<ClsSlide>(new ClsSlide);
            song->slide->SetText(LibraryLyrics(s));
            Require(song->Insert(), "insert a song");
            if (s < s_nServiceItems / 2) {
                ClsPointer<ClsServiceItem> item(new ClsServiceItem);
                item->idSong = song->id;
                service->items.AddTail(item);
                ClsPointer<ClsSlide> slide(new ClsSlide);
                slide->name = ClsString("Notice ") + ClsString((long long)s);
                slide->SetText("Welcome to the service\n\nCoffee after the service");
                Require(slide->Insert(), "insert a slide");
                ClsPointer<ClsServiceItem> shown(new ClsServiceItem);
                shown->idSlide = slide->id;
                service->items.AddTail(shown);
            }
        }
        Require(service->Insert(), "insert the service");
        Require(database.Commit(), "commit");
    }

    std::string Path() const { return m_database.Folder().File("client.db"); }

    ClsPointer<ClsService> service;

private:
    FreshDatabase m_database;
};

// The screen in a root of the left column's size, its first frame drawn as a render thread draws it.
template <typename Screen> void DrawFirstFrame(Screen& screen, ClsSurface const& surface)
{
    ClsPointer<ClsView> root(new ClsView);
    root->SetSize(s_nLibraryWidth, s_nLibraryHeight, 0, animationEaseOut, 1.2);
    root->AddChild(ClsPointer<ClsView>::NotOwning(&screen));
    screen.SetSize(s_nLibraryWidth, s_nLibraryHeight, 0, animationEaseOut, 1.2);
    TreeFrames frames(TreeFrames::BuildFrom(*root, s_nLibraryWidth, s_nLibraryHeight));
    frames.Draw(surface, ClsRect(0, 0, s_nLibraryWidth, s_nLibraryHeight));
    root->RemoveAllChilds();
}

void BM_SongsListInitToFirstFrame(benchmark::State& state)
{
    LibraryData library;
    ClsSurface surface;
    Require(surface.Alloc(s_nLibraryWidth, s_nLibraryHeight, 1, 0), "the frame to draw into");
    for (auto _ : state) {
        ClsSongListView list;
        list.Init();
        DrawFirstFrame(list, surface);
        list.Free();
        benchmark::ClobberMemory();
    }
    state.counters["songs"] = double(s_nLibrarySongs);
}
BENCHMARK(BM_SongsListInitToFirstFrame)->Unit(benchmark::kMillisecond);

// The same columns read through the C API, every value taken as the program's recordset takes it.
void ReadAll(sqlite3* connection, char const* sql)
{
    sqlite3_stmt* statement = nullptr;
    Require(sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) == SQLITE_OK, "prepare");
    size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); c++) {
            if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                bytes += std::string(reinterpret_cast<char const*>(sqlite3_column_text(statement, c))).size();
            else
                bytes += size_t(sqlite3_column_int64(statement, c));
        }
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(bytes);
}

void BM_SongsSqlitePeer(benchmark::State& state)
{
    LibraryData library;
    std::string const path = library.Path();
    sqlite3* connection = nullptr;
    Require(sqlite3_open(path.c_str(), &connection) == SQLITE_OK, "open");
    for (auto _ : state)
        ReadAll(connection,
            "SELECT Songs.*, Slides.* FROM Songs LEFT JOIN Slides ON Slides.id = Songs.idSlide "
            "ORDER BY Songs.title, Songs.subtitle, Songs.id");
    sqlite3_close(connection);
}
BENCHMARK(BM_SongsSqlitePeer)->Unit(benchmark::kMillisecond);

void BM_SongsTableRebuildPeer(benchmark::State& state)
{
    LibraryData library;
    std::vector<std::pair<ClsString, ClsString>> texts;
    for (int s = 0; s < s_nLibrarySongs; s++)
        texts.emplace_back(ClsString("Song ") + ClsString((long long)s), s % 3 ? "Live" : "");
    ClsSurface surface;
    Require(surface.Alloc(s_nLibraryWidth, s_nLibraryHeight, 1, 0), "the frame to draw into");
    for (auto _ : state) {
        ClsTableView table;
        table.SetTitle("Songs");
        table.RemoveAllRows();
        table.AddSection();
        for (auto const& [title, subtitle] : texts) {
            ClsPointer<ClsTableTextRowView> row(new ClsTableTextRowView);
            row->SetText(title);
            row->SetDetailText(subtitle);
            row->SetIcon(1);
            row->SetSelectable(true);
            table.AddRow(row);
        }
        table.FinishedRows();
        table.Init();
        DrawFirstFrame(table, surface);
        table.Free();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SongsTableRebuildPeer)->Unit(benchmark::kMillisecond);

void BM_ServiceEditorReloadAll(benchmark::State& state)
{
    LibraryData library;
    ClsPointer<ClsServiceView> editor(new ClsServiceView);
    editor->Init(library.service);
    editor->SetSize(s_nLibraryWidth, s_nLibraryHeight, 0, animationEaseOut, 1.2);
    for (auto _ : state) {
        editor->ReloadAll();
        benchmark::ClobberMemory();
    }
    editor->Free();
    state.counters["items"] = double(s_nServiceItems);
}
BENCHMARK(BM_ServiceEditorReloadAll)->Unit(benchmark::kMicrosecond);

void BM_ServiceItemsSqlitePeer(benchmark::State& state)
{
    LibraryData library;
    sqlite3* connection = nullptr;
    Require(sqlite3_open(library.Path().c_str(), &connection) == SQLITE_OK, "open");
    std::string const sql = "SELECT ServiceItems.*, Songs.*, Slides.* FROM ServiceItems "
                            "LEFT JOIN Songs ON Songs.id = ServiceItems.idSong "
                            "LEFT JOIN Slides ON Slides.id = ServiceItems.idSlide WHERE ServiceItems.idService = "
        + std::to_string(library.service->id) + " ORDER BY ServiceItems.sequence";
    for (auto _ : state)
        ReadAll(connection, sql.c_str());
    sqlite3_close(connection);
}
BENCHMARK(BM_ServiceItemsSqlitePeer)->Unit(benchmark::kMicrosecond);

} // namespace
