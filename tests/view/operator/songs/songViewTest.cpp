// The song detail: its rows in each mode, the edits stored at once, the sliders resting on whole values, and the
// temporary mode of the playing list, which changes only the playing copy and the audio and never stores a
// temporary value; "Play Song" with the audio missing, and deleting.
#include "view/operator/songs/songView.h"
#include "data/play.h"
#include "tests/support/view/libraryFixture.h"
#include "view/operator/slides/slideEditView.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// The key line the player sends its displays.
struct KeyWatch : ClsCorePlayerDisplayTarget {
    // Keeps only the key and the pitch as one line, such as "G 2" for key G at pitch 2, so a test
    // can compare what the displays last heard with one string; the capo is dropped.
    void keyChanged(ClsString const& key, int pitch, int capo) override
    {
        (void)capo;
        line = std::string(key) + " " + std::to_string(pitch);
    }
    std::string line;
};

class SongViewTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Starts the live side on top of the library fixture; the tests that add a song to the
        // playing list and press Return rely on it.
        StartLive();
    }
    void TearDown() override
    {
        // Frees every detail that Detail made, because those details sit on no stack that would
        // free them. It also detaches the key watch, because the player holds a pointer to m_key
        // once a test has called AddDisplay. Both happen inside Run and before the library fixture
        // tears down.
        Run([&] {
            for (ClsPointer<ClsSongView>& view : m_views)
                view->Free();
            m_views.clear();
            ClsCorePlayer::GetSingleton()->RemoveDisplay(&m_key);
        });
        LibraryTest::TearDown();
    }

    // The Songs tab's first song opened with a click, as the operator does; null when no detail opened.
    ClsSongView* OpenFirstSongOfTheTab()
    {
        ShowTab(kSongsTab);
        // Reloads the list first so that songs the test stored just before show as rows.
        Run([&] { Root().GetPrepare().GetSongs().ReloadAll(); });
        // Section 1, row 0 is the first song, since section 0 holds only the "Import New Song..."
        // row.
        if (!ClickRow(Root().GetPrepare().GetSongs(), 1, 0))
            return nullptr;
        return TopOf<ClsSongView>(TabStack(kSongsTab));
    }
    // The Songs tab's first song opened and its Delete answered Yes, as the operator does; false when no detail
    // opened.
    bool DeleteFirstSongOfTheTab()
    {
        ClsSongView* detail = OpenFirstSongOfTheTab();
        // Section 5, row 0 is the Delete row of a library-mode detail ("5.0 11 Delete").
        if (!detail || !ClickRow(*detail, 5, 0))
            return false;
        Press("Yes");
        // Lets the delete, the pop and the list reload finish before the caller looks.
        Settle();
        return true;
    }
    // A detail of the song object, not on any stack.
    ClsSongView& Detail(ClsPointer<ClsSong> const& song, bool temporary)
    {
        return *Run([&] {
            // The view stays owned by m_views, so the returned reference stays valid until
            // TearDown frees it.
            m_views.emplace_back(new ClsSongView);
            m_views.back()->Init(song, temporary);
            return m_views.back().Get();
        });
    }
    // The song as stored.
    ClsSong Stored(long long id)
    {
        return Run([&] {
            ClsSongSet songs;
            ClsPointer<ClsSong> found;
            // Loads a fresh object from the store on each call, so the test sees what was saved
            // rather than the edited object in memory. If nothing is found, a default ClsSong
            // comes back and the expectation has already failed.
            EXPECT_TRUE(songs.Load(id, found));
            return found ? ClsSong(*found) : ClsSong();
        });
    }
    // Moves the row's slider to the value, as the operator's drag ends there; what the row then shows.
    std::string Slide(ClsSongView& detail, unsigned long section, unsigned long row, double value)
    {
        return Run([&] {
            ClsPointer<ClsTableRowView> shown;
            EXPECT_TRUE(detail.GetRow(section, row, shown));
            ClsPointer<ClsTableSliderRowView> slider(shown);
            // Setting the value and then reporting the change to the detail stands in for the end
            // of a drag.
            slider->SetValue(value);
            detail.OnRowChanged(section, row);
            char rest[32];
            // "%g" prints the value the slider was left at, so rounding shows. For example, 1.4
            // comes back as " at 1".
            std::snprintf(rest, sizeof rest, " at %g", slider->GetValue());
            return std::string(slider->GetText()) + rest;
        });
    }
    // Types the text into the edit row, as a change reported by the field.
    void Edit(ClsSongView& detail, unsigned long section, unsigned long row, char const* text)
    {
        Run([&] {
            ClsPointer<ClsTableRowView> shown;
            // ASSERT_TRUE returns from the lambda only, so a missing row skips the typing but not
            // the caller.
            ASSERT_TRUE(detail.GetRow(section, row, shown));
            ClsPointer<ClsTableEditRowView>(shown)->SetEditText(text);
            detail.OnRowChanged(section, row);
        });
    }
    std::string EditText(ClsSongView& detail, unsigned long section, unsigned long row)
    {
        return Run([&] {
            ClsPointer<ClsTableRowView> shown;
            EXPECT_TRUE(detail.GetRow(section, row, shown));
            return std::string(ClsPointer<ClsTableEditRowView>(shown)->GetEditText());
        });
    }
    ClsPointer<ClsSong> KeyedSong(char const* title = "Grace")
    {
        ClsPointer<ClsSong> song = StoreSong(title, "Grace verse");
        Run([&] {
            // The tests build on these values: "+2 [A]", "-5%", the key line "G 2" and a time
            // ratio of 1/0.95.
            song->key = "G";
            song->pitchChange = 2;
            song->tempoChange = -5;
            song->ccli = 77;
            // Update writes the four fields to the store, so Stored sees them.
            ASSERT_TRUE(song->Update());
        });
        return song;
    }

    // Every detail made by Detail, kept here until TearDown frees them.
    std::vector<ClsPointer<ClsSongView>> m_views;
    KeyWatch m_key;
};

TEST_F(SongViewTest, EachModeShowsItsRowsAndFooter)
{
    ClsPointer<ClsSong> const song = KeyedSong();
    ClsSongView& library = Detail(song, false);
    // Each line reads "section.row index text". Library mode has six sections: Play Song, Lyrics,
    // the four text fields, key, bpm and Delete.
    EXPECT_EQ(Lines(library),
        (Texts { "0.0 1 Play Song", "1.0 2 Lyrics >", "2.0 3 Title", "2.1 4 Subtitle", "2.2 5 Artists", "2.3 6 CCLI #",
            "3.0 7 Key", "3.1 8 +2 [A]", "4.0 9 Bpm", "4.1 10 -5%", "5.0 11 Delete" }));
    EXPECT_EQ(Footers(library), Texts { " " });
    EXPECT_EQ(Run([&] { return std::string(library.GetTitle()); }), "Grace");
    EXPECT_EQ(EditText(library, 2, 0), "Grace");
    EXPECT_EQ(EditText(library, 2, 3), "77");
    // KeyedSong sets no bpm, so the field is empty.
    EXPECT_EQ(EditText(library, 4, 0), "") << "no bpm";

    ClsSongView& temporary = Detail(song, true);
    // Temporary mode drops Play Song and Delete, so each section moves up by one, from Title at
    // 2.0 to 1.0. The index column still starts at 2.
    EXPECT_EQ(Lines(temporary),
        (Texts { "0.0 2 Lyrics >", "1.0 3 Title", "1.1 4 Subtitle", "1.2 5 Artists", "1.3 6 CCLI #", "2.0 7 Key",
            "2.1 8 +2 [A]", "3.0 9 Bpm", "3.1 10 -5%" }));
    EXPECT_EQ(Footers(temporary),
        Texts { "Changes made here are temporary. To make permanent changes please use the main 'Songs' view." });
}

TEST_F(SongViewTest, LibraryEditsAreStoredAndTheSlidersRestOnWholeValues)
{
    ClsPointer<ClsSong> const song = KeyedSong();
    ClsSongView& detail = Detail(song, false);
    // 1.4 rests on the whole value 1, and G raised by 1 is G#. Then -2.5 rests on -3, and G
    // lowered by 3 is E. Each value is stored at once.
    EXPECT_EQ(Slide(detail, 3, 1, 1.4), "+1 [G#] at 1");
    EXPECT_EQ(Stored(song->id).pitchChange, 1);
    EXPECT_EQ(Slide(detail, 3, 1, -2.5), "-3 [E] at -3");
    EXPECT_EQ(Stored(song->id).pitchChange, -3);
    EXPECT_EQ(Slide(detail, 4, 1, 10.2), "+10% at 10");
    Edit(detail, 4, 0, "120");
    // With the bpm set to 120, the tempo slider shows the result instead of a percentage: 120 ×
    // 1.1 = 132.
    EXPECT_EQ(Slide(detail, 4, 1, 10), "132 at 10") << "relabelled by the bpm";
    Edit(detail, 4, 0, "fast");
    // "fast" is not a number, so the stored bpm stays at 120.
    EXPECT_EQ(Stored(song->id).bpm, 120) << "no number, no change";
    Edit(detail, 3, 0, "F");
    // With the key now F, -3 reads as D.
    EXPECT_EQ(Slide(detail, 3, 1, -3), "-3 [D] at -3") << "relabelled by the key";
    Edit(detail, 2, 0, "Amazing Grace");
    Edit(detail, 2, 3, "12345");
    // "none" is not a number, so the ccli keeps 12345, as checked below.
    Edit(detail, 2, 3, "none");
    ClsSong const stored = Stored(song->id);
    EXPECT_STREQ(stored.title, "Amazing Grace");
    EXPECT_EQ(stored.ccli, 12345);
    EXPECT_STREQ(stored.key, "F");
    EXPECT_EQ(stored.tempoChange, 10);
    EXPECT_EQ(Run([&] { return std::string(detail.GetTitle()); }), "Amazing Grace");
    // No edit opened a modal.
    EXPECT_EQ(TopModal().kind, "");
}

TEST_F(SongViewTest, TemporaryChangesReachOnlyThePlayingCopyAndTheAudioAndAreNeverStored)
{
    ClsPointer<ClsSong> const stored = KeyedSong();
    ASSERT_TRUE(AddSong(stored));
    Run([&] { ClsCorePlayer::GetSingleton()->AddDisplay(&m_key); });
    Do("Return");
    // Gives the player time to take the song.
    Tick(200);
    ClsPointer<ClsSong> const playing = Run([] { return ClsCorePlayer::GetSingleton()->currentSong(); });
    ASSERT_TRUE(playing);
    // The playing copy belongs to the list, so changes to it cannot reach stored by sharing.
    ASSERT_NE(playing.Get(), stored.Get()) << "the list plays a copy of its own";
    EXPECT_EQ(m_key.line, "G 2");
    // The song plays at its own stored tempo change, -5 %.
    auto ratio = [&] { return Run([] { return ClsMultiPlayer::GetSingleton()->GetTimeRatio(); }); };

    struct Case {
        char const* name;
        bool players; // the player's own song object, or another copy of the same song
        unsigned long section, row;
        double value;
        char const* label;
        char const* keyLine; // as the displays last heard it
        double ratio;
    } const cases[] = {
        { "another copy's pitch", false, 2, 1, 3, "+3 [A#] at 3", "G 2", 1.0 / 0.95 },
        { "another copy's tempo", false, 3, 1, 20, "+20% at 20", "G 2", 1.0 / 0.95 },
        { "the player's pitch", true, 2, 1, -1, "-1 [F#] at -1", "G -1", 1.0 / 0.95 },
        { "the player's tempo", true, 3, 1, 10, "+10% at 10", "G -1", 1.0 / 1.1 },
    };
    // A third object with the stored values, belonging to neither the player nor the store.
    ClsPointer<ClsSong> const other = Run([&] {
        ClsPointer<ClsSong> copy(new ClsSong(*stored));
        return copy;
    });
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run in order on new details, so the player's tempo case still sees the -1
        // pitch set by the case before it.
        ClsSongView& detail = Detail(c.players ? playing : other, true);
        EXPECT_EQ(Slide(detail, c.section, c.row, c.value), c.label);
        EXPECT_EQ(m_key.line, c.keyLine);
        EXPECT_DOUBLE_EQ(ratio(), c.ratio);
        ClsSong const kept = Stored(stored->id);
        // In every case the stored pitch and tempo stay at 2 and -5.
        EXPECT_EQ(kept.pitchChange, 2);
        EXPECT_EQ(kept.tempoChange, -5);
    }
    // Packs both of the copy's changes into one number: pitch 3 × 100 + tempo 20 = 320.
    EXPECT_EQ(Run([&] { return other->pitchChange * 100 + other->tempoChange; }), 320) << "the copy changed";

    // A title typed during the service is stored, with the pitch and tempo as they were stored.
    ClsSongView& detail = Detail(playing, true);
    // Typing a title in temporary mode stores it, but the stored pitch and tempo keep their stored
    // values, not the playing copy's -1 and 10.
    Edit(detail, 1, 0, "Grace (Live)");
    ClsSong const after = Stored(stored->id);
    EXPECT_STREQ(after.title, "Grace (Live)");
    EXPECT_EQ(after.pitchChange, 2);
    EXPECT_EQ(after.tempoChange, -5);
    EXPECT_EQ(Run([&] { return playing->pitchChange; }), -1) << "the playing copy keeps its change";
    Do("Escape");
}

TEST_F(SongViewTest, PlaySongWithoutItsAudioSaysSoAndDeletingAsksFirst)
{
    ClsPointer<ClsSong> const song = StoreSong("Grace", "Grace verse");
    // Removes the song's cached audio, so Play Song finds it missing.
    std::filesystem::remove(File("cache/Grace.mp3"));
    ClsStackView& stack = TabStack(kSongsTab);
    ClsSongView* detail = OpenFirstSongOfTheTab();
    ASSERT_NE(detail, nullptr);

    // Section 0, row 0 is Play Song.
    ASSERT_TRUE(ClickRow(*detail, 0, 0));
    ScreenModal modal = TopModal();
    EXPECT_EQ(modal.title, "Error");
    EXPECT_EQ(modal.message, "Some songs files are missing. Please download again from PsalmLantern store.");
    Press("OK");
    Settle();
    // The list stays empty after the error, so nothing went live.
    EXPECT_TRUE(Run([&] { return List().GetItems().IsEmpty(); })) << "nothing went live";

    ASSERT_TRUE(ClickRow(*detail, 5, 0));
    modal = TopModal();
    EXPECT_EQ(modal.title, "Delete Song");
    EXPECT_EQ(modal.message, "Are you sure you want to delete the \"Grace\" song?");
    EXPECT_EQ(modal.buttons, (Texts { "Yes", "No" }));
    EXPECT_EQ(modal.defaultButton, "Yes");
    Press("No");
    Settle();
    // The tab root plus the detail: "No" kept the detail open.
    EXPECT_EQ(Depth(stack), 2u);
    ASSERT_TRUE(ClickRow(*detail, 5, 0));
    Press("Yes");
    Settle();
    EXPECT_EQ(Depth(stack), 1u) << "popped";
    // The songs list shows only its import row.
    EXPECT_EQ(Lines(Root().GetPrepare().GetSongs()), Texts { "0.0 1 Import New Song..." }) << "and the list reloaded";
    // Counts every song left in the store, which must be zero.
    EXPECT_EQ(Run([] {
        ClsSongList songs;
        EXPECT_TRUE(songs.Load(ClsString(), "id"));
        return songs.GetCount();
    }),
        0u);
}

// As a signed-in church: a song played once (in no service) and stopped is deleted with its lyrics, which would
// otherwise stand as a nameless loose slide, and the play stays for the report.
TEST_F(SongViewTest, APlayedSongIsDeletedWithItsLyricsAndItsPlayStays)
{
    // A signed-in church, so the play of the song is recorded.
    SignIn();
    ClsPointer<ClsSong> const song = StoreSong("Holy Holy Holy", "Holy, holy, holy");
    ASSERT_TRUE(AddSong(song));
    // Plays the song live, lets it run, then leaves with Escape until it is stopped.
    DoAll({ "Return", "tick 300", "Escape", "Escape", "Escape", "Escape" });
    auto plays = [&] {
        return Run([] {
            ClsPlayList list;
            EXPECT_TRUE(list.Load(ClsString(), ClsString()));
            std::string songs;
            for (ClsPointer<ClsPlay> const& play : list)
                songs += std::to_string(play->idSong) + " ";
            return songs;
        });
    };
    std::string const played = std::to_string(song->id) + " ";
    ASSERT_EQ(plays(), played);

    ClsStackView& stack = TabStack(kSongsTab);
    ASSERT_TRUE(DeleteFirstSongOfTheTab());
    EXPECT_EQ(TopModal().kind, "") << TopModal().message;
    EXPECT_EQ(Depth(stack), 1u) << "popped";
    EXPECT_EQ(Lines(Root().GetPrepare().GetSongs()), Texts { "0.0 1 Import New Song..." });
    EXPECT_EQ(Run([] {
        ClsSlideList loose(false);
        // Loose slides are those with no folder. Together with all lyrics slides, the count must
        // be zero after the delete.
        EXPECT_TRUE(loose.Load("idFolder IS NULL", "id"));
        ClsSlideSet lyrics(true);
        EXPECT_TRUE(lyrics.Load(ClsString()));
        return loose.GetCount() + lyrics.GetCount();
    }),
        0u)
        << "no slide left behind";
    // The recorded play survives the delete.
    EXPECT_EQ(plays(), played);
}

// A song a service holds stays, and the refusal says where it is used.
TEST_F(SongViewTest, ASongAServiceHoldsIsRefusedWithTheServicesName)
{
    ClsPointer<ClsSong> const song = StoreSong("Grace", "Grace verse");
    // A service holds the song, so the delete must be refused.
    StoreService("Sunday morning", { Item(song->id) });
    ClsStackView& stack = TabStack(kSongsTab);
    ASSERT_TRUE(DeleteFirstSongOfTheTab());
    ScreenModal const modal = TopModal();
    EXPECT_EQ(modal.title, "Error");
    EXPECT_EQ(modal.message,
        "Failed to delete song. It is used in the service \"Sunday morning\": remove it from that service first.");
    Press("OK");
    Settle();
    // The refusal keeps the detail on the tab's stack.
    EXPECT_EQ(Depth(stack), 2u) << "the detail stays";
    EXPECT_STREQ(Stored(song->id).title, "Grace");
}

TEST_F(SongViewTest, TheDeleteQuestionAnswersEscapeAndReturnWithNo)
{
    StoreSong("Grace", "Grace verse");
    ClsSongView* detail = OpenFirstSongOfTheTab();
    ASSERT_NE(detail, nullptr);
    // The first lambda raises the delete question again. The second reports whether the song is
    // still stored, which means one song remains.
    ExpectDeleteQuestionKeys([&] { ASSERT_TRUE(ClickRow(*detail, 5, 0)); },
        [&] {
            return Run([] {
                ClsSongList songs;
                EXPECT_TRUE(songs.Load(ClsString(), "id"));
                return songs.GetCount();
            }) == 1u;
        });
}

TEST_F(SongViewTest, TheLyricsRowOpensTheSongsSlideInTheSlideEditor)
{
    ClsPointer<ClsSong> const song = StoreSong("Grace", "Grace verse");
    ClsStackView& stack = TabStack(kSongsTab);
    ClsSongView* detail = OpenFirstSongOfTheTab();
    ASSERT_NE(detail, nullptr);
    // Section 1, row 0 is the Lyrics row in library mode.
    ASSERT_TRUE(ClickRow(*detail, 1, 0));
    EXPECT_NE(TopOf<ClsSlideEditView>(stack), nullptr);
}

TEST_F(SongViewTest, ThePlayingListsInformationIconOpensTheTemporaryDetailOverTheLeftColumn)
{
    ASSERT_TRUE(AddSong(KeyedSong()));
    auto const [x, y] = IconCentre(0, 1);
    Click(x, y);
    Settle();
    // The detail opens on the root stack, over the left column, not on the Songs tab's stack.
    ClsStackView& stack = *Run([&] { return &Root().GetStack(); });
    ClsSongView* detail = TopOf<ClsSongView>(stack);
    ASSERT_NE(detail, nullptr);
    Run([&] {
        EXPECT_TRUE(detail->IsTemporary());
        // The detail edits the song object held by the list's first item, not a stored copy.
        EXPECT_EQ(detail->GetSong().Get(), List().GetItems().GetHead()->data.song.Get()) << "the list's own copy";
        // The top entry is marked as a popup.
        EXPECT_TRUE(stack.GetStack().GetTail()->data.popup);
    });
    // Popping leaves only the root view.
    Pop(stack);
    EXPECT_EQ(Depth(stack), 1u);
}

} // namespace
