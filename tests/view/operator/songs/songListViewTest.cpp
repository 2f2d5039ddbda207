// The songs list and the song picker: the library in their orders, the import row only where it belongs, and
// the import of a chosen MP3 into "cache/" (a namesake never taken for another song's audio, nothing left
// behind by a failed import), then the new song's detail; the list reloads after the detail of a song it opened,
// listed or imported, and so never offers a song that detail deleted.
#include "view/operator/songs/songListView.h"
#include "core/storage/database.h"
#include "tests/support/view/libraryFixture.h"
#include "view/operator/rows.h"
#include "view/operator/songs/songSelectView.h"
#include "view/operator/songs/songView.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Runs the songs tab against the library harness, with a temp folder standing in for the files the
// operator picks.
class SongListViewTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        StartLive();
    }

    // The songs list is the one held by the root's prepare area, the same one the songs tab shows.
    ClsSongListView& List() { return Root().GetPrepare().GetSongs(); }
    // Songs stored straight into the database bypass the list, so tests rebuild it before reading
    // its rows.
    void Reload()
    {
        Run([&] { List().ReloadAll(); });
    }
    // The stored songs' titles and files, by id.
    Texts Stored()
    {
        // Loads every stored song in id order on the loop thread. Each entry is "title filename",
        // so checks cover both the insertion order and the file each song points to.
        return Run([&] {
            ClsSongList songs;
            EXPECT_TRUE(songs.Load(ClsString(), "id"));
            Texts stored;
            for (ClsPointer<ClsSong> const& song : songs)
                stored.push_back(std::string(song->title) + " " + std::string(song->filename));
            return stored;
        });
    }
    // What "cache/" holds, by name.
    Texts Cache()
    {
        // Sorted because directory_iterator gives no order. It throws if "cache" does not exist,
        // so it is only called once that folder is there.
        Texts names;
        for (auto const& entry : std::filesystem::directory_iterator(File("cache")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Holds the files handed to the queued file choice; these are the import sources.
    TempFolder m_chosen;
};

TEST_F(SongListViewTest, AnEmptyLibraryOffersTheImportAloneInBothScreens)
{
    // Each line shows the section and row, then more of the row's text. Here the import row is the
    // only row.
    EXPECT_EQ(Lines(List()), (Texts { "0.0 1 Import New Song..." }));
    // The songs section exists even when empty, so the import row stays in section 0.
    EXPECT_EQ(Run([&] { return List().GetSectionCount(); }), 2u) << "an empty section for the songs";
    EXPECT_EQ(Run([&] { return std::string(List().GetTitle()); }), "Songs");

    // The picker lives on the test's stack. It is set up and freed on the loop thread before it
    // goes out of scope.
    ClsSongSelectView picker;
    Run([&] { picker.Init(); });
    EXPECT_EQ(Lines(picker), (Texts { "0.0 1 Add your own songs here..." }));
    EXPECT_EQ(Run([&] { return std::string(picker.GetTitle()); }), "Select a song");
    Run([&] { picker.Free(); });
}

TEST_F(SongListViewTest, TheListOrdersByTitleSubtitleAndIdThePickerByIdWithoutAnImportRow)
{
    // Two "Grace / Acoustic" namesakes check that id breaks the tie once title and subtitle match.
    StoreSong("Joy", "", 30, "");
    StoreSong("Grace", "", 30, "Live");
    StoreSong("Grace", "", 30, "Acoustic");
    StoreSong("Grace", "", 30, "Acoustic");
    Reload();
    // The list sorts by title, then subtitle, then id. The import row comes first, in its own
    // section.
    EXPECT_EQ(Lines(List()),
        (Texts { "0.0 1 Import New Song...", "1.0 2 Grace / Acoustic >", "1.1 2 Grace / Acoustic >",
            "1.2 2 Grace / Live >", "1.3 2 Joy >" }));
    Run([&] {
        ClsPointer<ClsTableRowView> first, second;
        ASSERT_TRUE(List().GetRow(1, 0, first) && List().GetRow(1, 1, second));
        // Maps each row back to the song it shows, so the tie-break can be checked by id.
        auto idOf = [&](ClsTableRowView const& row) { return LinkedRecord(List().GetSongs(), row)->id; };
        EXPECT_LT(idOf(*first), idOf(*second)) << "namesakes by id";
    });

    ClsSongSelectView picker;
    Run([&] { picker.Init(); });
    // The picker keeps stored order and has no import row.
    EXPECT_EQ(Lines(picker),
        (Texts { "0.0 2 Joy", "0.1 2 Grace / Live", "0.2 2 Grace / Acoustic", "0.3 2 Grace / Acoustic" }));
    Run([&] { picker.Free(); });
}

TEST_F(SongListViewTest, ImportReadsTheTagsIntoANewSongAndOpensItsDetail)
{
    // The tag title "Morning Song (Live)" is split into the title "Morning Song " (with a trailing
    // space) and the subtitle "Live".
    WriteTaggedSong(m_chosen.File("Morning.MP3"), "Morning Song (Live)", "G", "72", "1234567", "Morning has broken");
    // Queues the answer to the next file choice; clicking the import row asks for it.
    m_platform.QueueChoice({ m_chosen.File("Morning.MP3") });
    ShowTab(kSongsTab);
    ASSERT_TRUE(ClickRow(List(), 0, 0));
    // The chooser is offered only the "mp3" type.
    EXPECT_EQ(m_platform.offered, Texts { "mp3" });
    // The file is copied under its own name, case kept, with identical bytes.
    EXPECT_EQ(Cache(), Texts { "Morning.MP3" });
    EXPECT_EQ(Contents(File("cache/Morning.MP3")), Contents(m_chosen.File("Morning.MP3")));
    ClsSongView* detail = TopOf<ClsSongView>(TabStack(kSongsTab));
    ASSERT_NE(detail, nullptr) << "the new song's detail";
    Run([&] {
        ClsSong const& song = *detail->GetSong();
        EXPECT_STREQ(song.title, "Morning Song ");
        EXPECT_STREQ(song.subtitle, "Live");
        EXPECT_STREQ(song.key, "G");
        EXPECT_EQ(song.bpm, 72);
        EXPECT_EQ(song.ccli, 1234567);
        EXPECT_STREQ(song.filename, "Morning.MP3");
        // Import also creates a slide from the lyrics tag and links the song to it.
        EXPECT_NE(song.idSlide, 0);
        EXPECT_STREQ(song.slide->content, "Morning has broken");
        EXPECT_FALSE(detail->IsTemporary());
    });
    // The doubled space comes from the title's trailing space before " / ".
    EXPECT_EQ(Lines(List())[1], "1.0 2 Morning Song  / Live >") << "the list was rebuilt";
}

TEST_F(SongListViewTest, ImportNeverTakesANamesakeForAnotherSongsAudioAndLeavesNothingBehindWhenItFails)
{
    // Fills "cache/" with a track01.mp3 tagged "First". The chosen files are: a byte-identical
    // copy, a different file with the same name, an empty file and a file whose insert will be
    // refused.
    std::filesystem::create_directories(File("cache"));
    WriteTaggedSong(File("cache/track01.mp3"), "First");
    std::filesystem::create_directories(m_chosen.File("same"));
    std::filesystem::create_directories(m_chosen.File("other"));
    std::filesystem::copy_file(File("cache/track01.mp3"), m_chosen.File("same/track01.mp3"));
    WriteTaggedSong(m_chosen.File("other/track01.mp3"), "Second");
    std::ofstream(m_chosen.File("empty.mp3")).flush();
    WriteTaggedSong(m_chosen.File("refused.mp3"), "Refused");

    struct Case {
        char const* name;
        std::vector<std::string> chosen; // none: cancelled
        bool refuseStore;
        char const* song; // the song stored, title and file; empty for none
        Texts cache;
        char const* message; // the message shown; empty for none
    } const cases[] = {
        { "cancelled", {}, false, "", { "track01.mp3" }, "" },
        { "same bytes", { m_chosen.File("same/track01.mp3") }, false, "First track01.mp3", { "track01.mp3" }, "" },
        { "other bytes", { m_chosen.File("other/track01.mp3") }, false, "Second track01-2.mp3",
            { "track01-2.mp3", "track01.mp3" }, "" },
        { "other bytes again", { m_chosen.File("other/track01.mp3") }, false, "Second track01-2.mp3",
            { "track01-2.mp3", "track01.mp3" }, "" },
        { "unreadable", { m_chosen.File("empty.mp3") }, false, "", { "track01-2.mp3", "track01.mp3" },
            "Failed to import song." },
        { "not stored", { m_chosen.File("refused.mp3") }, true, "", { "track01-2.mp3", "track01.mp3" },
            "Failed to import song." },
        { "not stored, namesake kept", { m_chosen.File("same/track01.mp3") }, true, "",
            { "track01-2.mp3", "track01.mp3" }, "Failed to import song." },
    };
    ShowTab(kSongsTab);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The trigger aborts every insert into Songs, so the import fails after reading the file.
        if (c.refuseStore)
            Run([] {
                ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(
                    "CREATE TRIGGER refuse BEFORE INSERT ON Songs BEGIN SELECT RAISE(ABORT, 'refused'); END"));
            });
        // The library before the click. A successful case adds exactly one song at the end.
        Texts const before = Stored();
        m_platform.QueueChoice(c.chosen);
        ASSERT_TRUE(ClickRow(List(), 0, 0));
        Texts expected = before;
        // An empty c.song means no song is expected to be added.
        if (*c.song)
            expected.push_back(c.song);
        EXPECT_EQ(Stored(), expected);
        EXPECT_EQ(Cache(), c.cache);
        ScreenModal const modal = TopModal();
        EXPECT_EQ(modal.message, c.message);
        // A failed import shows an "Error" box, which is dismissed with OK before the next case.
        if (*c.message) {
            EXPECT_EQ(modal.title, "Error");
            Press("OK");
        }
        // The detail is pushed only when a song was stored. It is popped so every case starts from
        // the list.
        EXPECT_EQ(Depth(TabStack(kSongsTab)), *c.song ? 2u : 1u) << "the new song's detail, and only then";
        if (Depth(TabStack(kSongsTab)) > 1)
            Pop(TabStack(kSongsTab));
        // Drops the trigger so the following cases can store songs.
        if (c.refuseStore)
            Run([] { ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("DROP TRIGGER refuse")); });
    }
    // Both cached files still hold the bytes of their own sources after all the cases.
    EXPECT_EQ(Contents(File("cache/track01.mp3")), Contents(m_chosen.File("same/track01.mp3")));
    EXPECT_EQ(Contents(File("cache/track01-2.mp3")), Contents(m_chosen.File("other/track01.mp3")));
}

TEST_F(SongListViewTest, TheListReloadsOnComingBackFromTheDetailOfAListedOrAnImportedSong)
{
    StoreSong("Grace", "");
    Reload();
    ShowTab(kSongsTab);
    ASSERT_TRUE(ClickRow(List(), 1, 0));
    ClsSongView* detail = TopOf<ClsSongView>(TabStack(kSongsTab));
    ASSERT_NE(detail, nullptr);
    EXPECT_STREQ(Run([&] { return std::string(detail->GetSong()->title); }).c_str(), "Grace");
    // Stored behind the list's back while the detail is shown. Only a reload on coming back can
    // show it.
    StoreSong("Added meanwhile", "");
    Pop(TabStack(kSongsTab));
    // Three rows: the import row, Grace, and the song added meanwhile.
    EXPECT_EQ(Lines(List()).size(), 3u) << "reloaded";

    WriteTaggedSong(m_chosen.File("new.mp3"), "New");
    m_platform.QueueChoice({ m_chosen.File("new.mp3") });
    ASSERT_TRUE(ClickRow(List(), 0, 0));
    ASSERT_NE(TopOf<ClsSongView>(TabStack(kSongsTab)), nullptr);
    StoreSong("Unseen", "");
    Pop(TabStack(kSongsTab));
    // Five rows: the import row, Grace, "Added meanwhile", "New" and "Unseen".
    EXPECT_EQ(Lines(List()).size(), 5u) << "reloaded after the imported song's detail too";
}

TEST_F(SongListViewTest, ASongDeletedFromItsDetailLeavesTheListHoweverItCameIn)
{
    StoreSong("Kept", "");
    WriteTaggedSong(m_chosen.File("gone.mp3"), "Gone");
    // The first pass opens a listed song and the second imports one. Both delete "Gone" from its
    // detail.
    for (bool imported : { false, true }) {
        SCOPED_TRACE(imported ? "just imported" : "listed");
        if (imported) {
            m_platform.QueueChoice({ m_chosen.File("gone.mp3") });
            ShowTab(kSongsTab);
            ASSERT_TRUE(ClickRow(List(), 0, 0));
        } else {
            StoreSong("Gone", "");
            Reload();
            ShowTab(kSongsTab);
            ASSERT_TRUE(ClickRow(List(), 1, 0));
        }
        ClsSongView* detail = TopOf<ClsSongView>(TabStack(kSongsTab));
        ASSERT_NE(detail, nullptr);
        ASSERT_EQ(Run([&] { return std::string(detail->GetSong()->title); }), "Gone");
        // Section 5, row 0 of the detail asks to delete the song; the "Delete Song" box confirms.
        ASSERT_TRUE(ClickRow(*detail, 5, 0));
        ASSERT_EQ(TopModal().title, "Delete Song");
        Press("Yes");
        Settle();
        // Deleting pops the detail, back to the list alone.
        EXPECT_EQ(Depth(TabStack(kSongsTab)), 1u);
        EXPECT_EQ(Lines(List()), (Texts { "0.0 1 Import New Song...", "1.0 2 Kept >" }));
        // Only "Kept" is left in storage, whichever way "Gone" was opened.
        EXPECT_EQ(Stored(), (Texts { "Kept Kept.mp3" }));
    }
}

} // namespace
