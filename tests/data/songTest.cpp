/*
 * Tests songs as records: importing ID3 tags and the duration from an MP3 in the cache folder,
 * keeping the lyric slide with its song through insert, delete and the loads, turning filter
 * parameters into SQL conditions, owners' rights, copies and the schema steps. SongTest points the
 * content directory at a temporary folder that holds a cache folder. It makes its audio by writing
 * a WAV tone and encoding it with the lame tool, so those tests need lame installed. SongLoadTest
 * adds three stored songs, one of which names a slide row that is no longer there.
 */
#include "data/song.h"
#include "core/base/directories.h"
#include "data/service.h"
#include "data/session.h"
#include "tests/data/schemaTables.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/id3Writer.h"
#include "tests/support/core/mp3Files.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/core/tempFolder.h"
#include "tests/support/data/recordFixture.h"
#include "tests/support/data/serviceItems.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using id3::Encoding;

// The tables come first, then the content directory is swapped for the temporary folder; TearDown
// restores the saved directory before the base fixture tears down.
class SongTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        UseClient(3);
        ASSERT_TRUE(CreateSlideAndSongTables());
        m_savedContent = g_directoryContent;
        g_directoryContent = m_folder.Path().c_str();
        std::filesystem::create_directories(m_folder.File(std::string(cache_directory)));
    }
    void TearDown() override
    {
        g_directoryContent = m_savedContent;
        RecordFixture::TearDown();
    }

    // The bytes of an MP3 of a tone, encoded by lame; seconds are kept off whole numbers, so that encoder
    // delay and padding cannot move the count across one.
    std::string Tone(long rate, double seconds, int channels = 2)
    {
        std::string wave = m_folder.File("tone.wav");
        std::string mp3 = m_folder.File("tone.mp3");
        // The WAV holds rate times seconds sample frames: 44100 × 1.3 gives 57330, the count the
        // lame test writes out by hand.
        WriteWave(wave, rate, channels, long(rate * seconds), false);
        EXPECT_TRUE(EncodeMP3(wave, mp3)) << "lame is needed: scripts/install-deps.sh installs it";
        return ReadFile(mp3);
    }
    // gtest makes a new fixture for each test, so lame encodes the default tone at most once per
    // test.
    std::string const& Audio()
    {
        if (m_audio.empty())
            m_audio = Tone(44100, 1.3);
        return m_audio;
    }

    // A song whose file in the cache folder holds the bytes, with a new slide for its lyrics.
    ClsSong SongFile(std::string const& name, std::string const& bytes)
    {
        // The file goes under the cache folder while filename holds only its name, and the import
        // finds it there, as the lame test also shows.
        std::ofstream(m_folder.File(std::string(cache_directory) + name), std::ios::binary) << bytes;
        ClsSong song;
        song.filename = name.c_str();
        // A fresh slide gives the import somewhere to put the lyrics.
        song.slide = ClsPointer<ClsSlide>(new ClsSlide);
        return song;
    }

    std::string Count(char const* table) { return Database().Scalar(std::string("SELECT COUNT(*) FROM ") + table); }

    TempFolder m_folder;

private:
    ClsString m_savedContent;
    std::string m_audio;
};

// The song of every edge of the import: "Morning Song (Live)" and its frames, in one encoding.
std::string MorningSongTag(int version, Encoding encoding, std::string const& lyrics)
{
    // The bracketed part of the title becomes the subtitle; the comment frame must not be taken
    // for lyrics, and the picture frame and the 100 bytes of padding must be stepped over.
    return id3::Tag(version)
        .Frame("TIT2", id3::TextFrame(encoding, "Morning Song (Live)"))
        .Frame("TPE1", id3::TextFrame(encoding, "Caf\xC3\xA9 Choir"))
        .Frame("TKEY", id3::TextFrame(encoding, "G"))
        .Frame("TBPM", id3::TextFrame(encoding, "72"))
        .Frame("TXXX", id3::UserTextFrame(encoding, "CCLI Song Number", "1234567"))
        .Frame("COMM", id3::LyricsFrame(encoding, "", "a comment"))
        .Frame("USLT", id3::LyricsFrame(encoding, "", lyrics))
        .Frame("APIC", std::string("\0image/png\0\3\0\x89PNG", 16))
        .Padding(100)
        .Bytes();
}

TEST_F(SongTest, ImportReadsTheTagsOfEachVersionAndEncodingAndTheDuration)
{
    for (int version : { 3, 4 }) {
        for (Encoding encoding : { id3::latin1, id3::utf16, id3::utf16BigEndian, id3::utf8 }) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", encoding " << encoding);
            // Latin-1 lyrics stay in plain ASCII; the other encodings also carry a multi-byte
            // UTF-8 character, which must come back unchanged.
            std::string lyrics = encoding == id3::latin1 ? "Morning has broken\n\nBlackbird has spoken"
                                                         : "Morning has broken\n\n\xE2\x99\xAA spoken";
            ClsSong song = SongFile("morning.mp3", MorningSongTag(version, encoding, lyrics) + Audio());
            ASSERT_TRUE(song.readFromFile());
            // The title keeps the space that stood before the bracket.
            EXPECT_STREQ(song.title, "Morning Song ");
            EXPECT_STREQ(song.subtitle, "Live");
            EXPECT_STREQ(song.artists, "Caf\xC3\xA9 Choir");
            EXPECT_STREQ(song.key, "G");
            EXPECT_EQ(song.bpm, 72);
            EXPECT_EQ(song.ccli, 1234567);
            EXPECT_STREQ(song.slide->content, lyrics.c_str());
            // 1.3 seconds of audio count as one whole second.
            EXPECT_EQ(song.duration, 1.0);
        }
    }
}

TEST_F(SongTest, ImportReadsATagWrittenByLame)
{
    std::string wave = m_folder.File("tone.wav");
    std::string mp3 = m_folder.File(std::string(cache_directory) + "lame.mp3");
    WriteWave(wave, 44100, 2, 57330, false);
    // lame writes its own ID3v2 tag; key, tempo and the CCLI number go in as frames given through
    // --tv.
    std::string command = "lame --quiet --id3v2-only --tt 'Morning Song (Live)' --ta 'Choir' --tv TKEY=Bb --tv "
                          "TBPM=72 --tv 'TXXX=CCLI Song Number=1234567' '"
        + wave + "' '" + mp3 + "'";
    // Needs lame on the path and a shell; the file paths are put in single quotes.
    ASSERT_EQ(std::system(command.c_str()), 0);
    ClsSong song;
    song.filename = "lame.mp3";
    ASSERT_TRUE(song.readFromFile());
    EXPECT_STREQ(song.title, "Morning Song ");
    EXPECT_STREQ(song.subtitle, "Live");
    EXPECT_STREQ(song.artists, "Choir");
    EXPECT_STREQ(song.key, "Bb");
    EXPECT_EQ(song.bpm, 72);
    EXPECT_EQ(song.ccli, 1234567);
    EXPECT_EQ(song.duration, 1.0);
}

TEST_F(SongTest, Id3v1FillsOnlyWhatNoFrameFilledAndNoTagKeepsTheFields)
{
    // An ID3v1 tag alone gives the title and artist, with the title split at its bracket as a v2
    // title is, and leaves the lyrics alone.
    ClsSong v1 = SongFile("v1.mp3", Audio() + id3::Id3v1("Old Hymn (Choir)", "Old Band"));
    ASSERT_TRUE(v1.readFromFile());
    EXPECT_STREQ(v1.title, "Old Hymn ");
    EXPECT_STREQ(v1.subtitle, "Choir");
    EXPECT_STREQ(v1.artists, "Old Band");
    EXPECT_STREQ(v1.slide->content, ""); // no frame, so the slide is left as it was
    EXPECT_EQ(v1.duration, 1.0);

    // The v2 frame gives the artist, so v1's artist is not used, but v1 still fills the title that
    // no frame gave.
    ClsSong both = SongFile("both.mp3",
        id3::Tag(3).Frame("TPE1", id3::TextFrame(id3::latin1, "New Band")).Bytes() + Audio()
            + id3::Id3v1("Old Hymn", "Old Band"));
    ASSERT_TRUE(both.readFromFile());
    EXPECT_STREQ(both.title, "Old Hymn");
    EXPECT_STREQ(both.artists, "New Band");

    // With no tag at all, the preset fields and lyrics stay as they were, and the duration is
    // still read from the audio.
    ClsSong bare = SongFile("bare.mp3", Audio());
    bare.title = "Kept";
    bare.key = "D";
    bare.bpm = 90;
    bare.slide->SetText("kept lyrics");
    ASSERT_TRUE(bare.readFromFile());
    EXPECT_STREQ(bare.title, "Kept");
    EXPECT_STREQ(bare.key, "D");
    EXPECT_EQ(bare.bpm, 90);
    EXPECT_STREQ(bare.slide->content, "kept lyrics");
    EXPECT_EQ(bare.duration, 1.0);
}

TEST_F(SongTest, DurationCountsWholeSecondsAtTheFilesOwnRate)
{
    // The duration is the whole seconds, rounded down: 2.6 s gives 2 and 0.7 s in mono gives 0.
    struct Case {
        long rate;
        int channels;
        double seconds;
        double duration;
    } const cases[] = {
        { 44100, 2, 2.6, 2.0 },
        { 44100, 1, 0.7, 0.0 },
        // 91,200 samples: 1.9 s at 48 kHz, but 2.07 s if counted at 44.1 kHz.
        { 48000, 2, 1.9, 1.0 },
        { 48000, 1, 3.4, 3.0 },
    };
    for (auto const& c : cases) {
        ClsSong song = SongFile("tone.mp3", Tone(c.rate, c.seconds, c.channels));
        // Starting at -1 means a duration left unread fails the check instead of matching an
        // expected value.
        song.duration = -1;
        ASSERT_TRUE(song.readFromFile());
        EXPECT_EQ(song.duration, c.duration) << c.rate << " Hz, " << c.seconds << " s";
    }

    // A file that is not MP3 still gives its tags; the duration it cannot have is left as it was.
    ClsSong text
        = SongFile("text.mp3", id3::Tag(3).Frame("TIT2", id3::TextFrame(id3::utf8, "Words")).Bytes() + "no audio here");
    text.duration = 7;
    // The import still returns true; the audio error goes to stderr, which is captured here.
    EXPECT_NE(StderrDuring([&] { EXPECT_TRUE(text.readFromFile()); }).find("Failed to open file: "), std::string::npos);
    EXPECT_STREQ(text.title, "Words");
    EXPECT_EQ(text.duration, 7.0);
}

TEST_F(SongTest, FilesThatCannotBeReadWholeChangeNothing)
{
    ClsSong empty = SongFile("empty.mp3", "");
    ClsSong missing = SongFile("other.mp3", "");
    missing.filename = "missing.mp3";
    ClsSong folder = SongFile("x.mp3", "");
    folder.filename = "";
    // An empty file, a file that is not there and an empty filename each make readFromFile return
    // false and leave the title, duration and lyrics as they were.
    for (ClsSong* song : { &empty, &missing, &folder }) {
        song->title = "Kept";
        song->duration = 3;
        song->slide->SetText("kept");
        EXPECT_FALSE(song->readFromFile()) << song->filename;
        EXPECT_STREQ(song->title, "Kept");
        EXPECT_EQ(song->duration, 3.0);
        EXPECT_STREQ(song->slide->content, "kept");
    }
    // fileOK holds for the empty file, which exists, and fails for the missing one.
    EXPECT_TRUE(empty.fileOK());
    EXPECT_FALSE(missing.fileOK());
}

TEST_F(SongTest, HostileTagsImportWhatTheyCan)
{
    std::string title = id3::TextFrame(id3::latin1, "Title");
    std::string artist = id3::TextFrame(id3::latin1, "Artist");
    struct Case {
        char const* name;
        std::string tag;
        char const* artists;
    } const cases[] = {
        { "tag size past the file",
            id3::Tag(4).Frame("TIT2", title).Frame("TPE1", artist).StatedSize(0x0FFFFFFF).Bytes(), "Artist" },
        { "frame size past the file", id3::Tag(3).Frame("TIT2", title).Frame("TPE1", artist, 0xFFFFFFF0).Bytes(), "" },
        { "extended header past the file",
            id3::Tag(3).Extended(id3::BigEndian32(0xFFFFFFF0)).Frame("TIT2", title).Bytes(), "" },
    };
    // A tag size past the end of the file still lets its frames be read, so the artist comes
    // through; a frame size past the end loses the artist that frame held. In every case the
    // import goes on and returns true, and StderrDuring takes its diagnostics.
    for (auto const& c : cases) {
        ClsSong song = SongFile("hostile.mp3", c.tag + Audio());
        StderrDuring([&] { EXPECT_TRUE(song.readFromFile()) << c.name; });
        EXPECT_STREQ(song.artists, c.artists) << c.name;
    }
    // With the oversized tag, the title frame before the artist is kept too.
    ClsSong first = SongFile("hostile.mp3", cases[0].tag + Audio());
    StderrDuring([&] { first.readFromFile(); });
    EXPECT_STREQ(first.title, "Title");
}

TEST_F(SongTest, InsertStoresANewSlideFirstInTheSameTransaction)
{
    ClsSong song;
    song.title = "With slide";
    song.slide = ClsPointer<ClsSlide>(new ClsSlide);
    song.slide->SetText("Verse one");
    StatementLog log;
    ASSERT_TRUE(song.Insert());
    // The slide insert and the song insert share one transaction: one BEGIN and one COMMIT.
    EXPECT_EQ(log.Count("BEGIN"), 1u);
    EXPECT_EQ(log.Count("COMMIT"), 1u);
    EXPECT_NE(song.slide->id, 0);
    EXPECT_EQ(song.idSlide, song.slide->id);
    EXPECT_EQ(Database().Scalar("SELECT content FROM Slides WHERE id = " + std::to_string(song.idSlide)), "Verse one");

    // A stored slide is only pointed to.
    ClsSong second;
    // The shared slide already has an id, so this insert copies it into idSlide and writes no
    // second slide row.
    second.slide = song.slide;
    ASSERT_TRUE(second.Insert());
    EXPECT_EQ(second.idSlide, song.idSlide);
    EXPECT_EQ(Count("Slides"), "1");

    // Deleting a song keeps a slide another song names.
    ASSERT_TRUE(second.Delete());
    EXPECT_EQ(Count("Songs"), "1");
    EXPECT_EQ(Count("Slides"), "1");

    // A failing song insert takes its new slide with it.
    Database().Execute("PRAGMA foreign_keys = OFF; DROP TABLE Songs;");
    ClsSong failing;
    failing.slide = ClsPointer<ClsSlide>(new ClsSlide);
    failing.slide->SetText("Lost");
    StderrDuring([&] { EXPECT_FALSE(failing.Insert()); });
    EXPECT_EQ(Count("Slides"), "1");
}

// A song goes with its lyric slide, or neither goes: a service holding the song (or, against all sense, its lyric
// slide) keeps both, and a lyric slide another song names stays with that song.
TEST_F(SongTest, DeleteTakesTheLyricsAlongOrNothing)
{
    // Services and their items exist so that a service can hold the song or its slide.
    ASSERT_TRUE(StepTables({ &ClsService::Upgrade, &ClsServiceItem::Upgrade }));
    struct Case {
        char const* name;
        bool lyricsShared, songInService, lyricsInService;
        bool deleted;
        char const* left; // songs, slides
    } const cases[] = {
        { "its own lyrics", false, false, false, true, "0,0" },
        { "lyrics another song names", true, false, false, true, "1,1" },
        { "a song a service holds", false, true, false, false, "1,1" },
        { "lyrics a service holds", false, false, true, false, "1,1" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared from items down to slides each round, children before the rows they name.
        Database().Execute("DELETE FROM ServiceItems; DELETE FROM Services; DELETE FROM Songs; DELETE FROM Slides;");
        ClsSong song;
        song.title = "Holy, Holy, Holy";
        song.slide = ClsPointer<ClsSlide>(new ClsSlide);
        song.slide->SetText("Holy, holy, holy");
        ASSERT_TRUE(song.Insert());
        if (c.lyricsShared) {
            ClsSong other;
            other.slide = song.slide;
            ASSERT_TRUE(other.Insert());
        }
        if (c.songInService || c.lyricsInService) {
            ClsService service;
            service.name = "Trinity Sunday";
            // ServiceItemOf(0, idSlide) puts the lyric slide in the service in place of the song.
            service.items.AddTail(c.songInService ? ServiceItemOf(song.id) : ServiceItemOf(0, song.idSlide));
            ASSERT_TRUE(service.Insert()) << service.GetError();
        }

        // false means the delete was refused, and then both counts stay at 1,1; with shared lyrics
        // the song goes, but the other song and the slide stay.
        StderrDuring([&] { EXPECT_EQ(song.Delete(), c.deleted); });
        EXPECT_EQ(
            Database().Scalar("SELECT (SELECT COUNT(*) FROM Songs) || ',' || (SELECT COUNT(*) FROM Slides)"), c.left);
    }
}

// Two songs with their slides, one of them owned; the third song's slide is missing.
class SongLoadTest : public SongTest {
protected:
    void SetUp() override
    {
        SongTest::SetUp();
        Store("Morning Song", "Morning has broken", "G", 72, 111);
        Store("Evening Hymn", "Day is done", "Bb", 60, 222);
        ClsSong orphan;
        orphan.title = "Orphan";
        orphan.slide = ClsPointer<ClsSlide>(new ClsSlide);
        ASSERT_TRUE(orphan.Insert());
        // The orphan's slide row is deleted with foreign keys off, so the orphan's idSlide names
        // no row.
        Database().Execute(
            "PRAGMA foreign_keys = OFF; DELETE FROM Slides WHERE id = " + std::to_string(orphan.idSlide));
    }
    void Store(char const* title, char const* lyrics, char const* key, long bpm, long ccli)
    {
        ClsSong song;
        song.title = title;
        song.key = key;
        song.bpm = bpm;
        song.ccli = ccli;
        song.slide = ClsPointer<ClsSlide>(new ClsSlide);
        song.slide->SetText(lyrics);
        ASSERT_TRUE(song.Insert());
    }
    static std::string Titles(ClsSongList const& list)
    {
        std::string titles;
        for (ClsPointer<ClsSong> const& song : list)
            titles += std::string(titles.empty() ? "" : ",") + static_cast<char const*>(song->title);
        return titles;
    }
};

TEST_F(SongLoadTest, LoadsGiveEachSongItsSlideWhenItHasOne)
{
    ClsSongSet set;
    ASSERT_TRUE(set.Load(ClsString()));
    ASSERT_EQ(set.GetCount(), 3u);
    // The orphan has no slide; each other song's slide is the row its idSlide names.
    set.ForEach([](long long, ClsPointer<ClsSong> const& song) {
        bool orphan = song->title == "Orphan";
        EXPECT_EQ(bool(song->slide), !orphan) << song->title;
        if (!orphan && song->slide) {
            EXPECT_EQ(song->slide->id, song->idSlide);
        }
        return true;
    });

    ClsSongList list;
    // bpm > 0 leaves out the orphan, stored without a bpm, and title order puts Evening Hymn
    // first.
    ASSERT_TRUE(list.Load("bpm > 0", "title"));
    EXPECT_EQ(Titles(list), "Evening Hymn,Morning Song");
    EXPECT_STREQ(list.GetHead()->data->slide->content, "Day is done");

    // A load replaces what the list held; one that cannot run leaves it.
    ASSERT_TRUE(list.Load("title = 'Orphan'", ClsString()));
    EXPECT_EQ(Titles(list), "Orphan");
    StderrDuring([&] { EXPECT_FALSE(list.Load("nosuchcolumn = 1", ClsString())); });
    EXPECT_EQ(Titles(list), "Orphan");
}

// Songs without their lyrics would pass for songs that have none, so a load whose slides cannot be read
// fails and changes nothing.
TEST_F(SongLoadTest, ALoadWhoseSlidesCannotBeReadFailsAndKeepsWhatItHeld)
{
    ClsSongList list;
    ASSERT_TRUE(list.Load("title = 'Orphan'", ClsString()));
    // With Slides renamed aside the songs can still be read, but their slides cannot.
    Database().Execute("PRAGMA foreign_keys = OFF; ALTER TABLE Slides RENAME TO SlidesAside;");

    ClsSongSet set;
    StderrDuring([&] {
        EXPECT_FALSE(set.Load(ClsString()));
        EXPECT_FALSE(list.Load("bpm > 0", "title"));
    });
    // The set was empty and stays so, the list keeps Orphan, and both report the slides as what
    // failed.
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_STREQ(set.GetError(), "Failed to load Slides");
    EXPECT_EQ(Titles(list), "Orphan");
    EXPECT_STREQ(list.GetError(), "Failed to load Slides");

    Database().Execute("ALTER TABLE SlidesAside RENAME TO Slides;");
    // Once the table has its name back, the same set loads all three songs.
    EXPECT_TRUE(set.Load(ClsString()));
    EXPECT_EQ(set.GetCount(), 3u);
}

TEST_F(SongLoadTest, FiltersSearchTitlesLyricsAndNumbersAsLiterals)
{
    // A value wrapped in quotes is matched as it stands, with the outer quotes dropped and the
    // inner ones doubled: 'x' OR 1=1 OR 'x' becomes the literal 'x'' OR 1=1 OR ''x', which no
    // title equals. bpm, ccli and id take digits only, and lyrics are matched through a subquery
    // on slide content.
    struct Case {
        std::vector<std::pair<char const*, char const*>> parameters;
        bool accepted;
        char const* where;
        char const* titles; // found by the list, ordered by title
    } const cases[] = {
        { { { "title", "Morn" }, { "key", "G" } }, true, "title LIKE 'Morn%' AND key = 'G'", "Morning Song" },
        { { { "title", "\"Morning\"" } }, true, "title LIKE 'Morning'", "" },
        { { { "title", "\"Morning Song\"" } }, true, "title LIKE 'Morning Song'", "Morning Song" },
        { { { "title", "%Hymn" } }, true, "title LIKE '%Hymn'", "Evening Hymn" },
        { { { "lyrics", "Day" } }, true, "idSlide IN (SELECT id FROM Slides WHERE content LIKE 'Day%')",
            "Evening Hymn" },
        { { { "lyrics", "%broken" } }, true, "idSlide IN (SELECT id FROM Slides WHERE content LIKE '%broken')",
            "Morning Song" },
        { { { "bpm", "60" }, { "ccli", "222" } }, true, "bpm = 60 AND ccli = 222", "Evening Hymn" },
        // A parameter of another name ends the walk, and what came before it stays.
        { { { "key", "Bb" }, { "sort", "x" }, { "key", "G" } }, true, "key = 'Bb'", "Evening Hymn" },
        // Values never become SQL.
        { { { "title", "' OR 1=1 OR '" } }, true, "title LIKE ' OR 1=1 OR '", "" },
        { { { "title", "'x' OR 1=1 OR 'x'" } }, true, "title LIKE 'x'' OR 1=1 OR ''x'", "" },
        { { { "key", "G' OR '1'='1" } }, true, "key = 'G'' OR ''1''=''1'", "" },
        { { { "bpm", "60 OR 1=1" } }, false, "", "" },
        { { { "ccli", "abc" } }, false, "", "" },
        { { { "id", "1; DROP TABLE Songs" } }, false, "", "" },
    };
    // Each case checks the condition built and, when it is accepted, the titles that a list sorted
    // by title finds with it; a refused case is checked only by its return value.
    for (auto const& c : cases) {
        ClsList<ClsHttpParameter> parameters;
        std::string shown;
        for (auto const& [name, value] : c.parameters) {
            parameters.AddTail({ name, value });
            shown += std::string(name) + "=" + value + " ";
        }
        ClsString where;
        EXPECT_EQ(ClsSong::ProcessFilterParameters(parameters, where), c.accepted) << shown;
        if (!c.accepted)
            continue;
        EXPECT_STREQ(where, c.where) << shown;
        ClsSongList list;
        ASSERT_TRUE(list.Load(where, "title")) << shown;
        EXPECT_EQ(Titles(list), c.titles) << shown;
    }
    // Still three songs: none of the values ran as SQL.
    EXPECT_EQ(Count("Songs"), "3");
}

TEST(SongFilter, MakeFilterMatchesExactlyAPatternOrAPrefix)
{
    // With like, a bare value matches as a prefix and gains a trailing %; a value starting with %,
    // or wrapped in a matching pair of quotes, is its own pattern. Without like the match is
    // exact. A lone quote, or quotes that do not pair, stay in the value with single quotes
    // doubled, as in '''Morn"'. An empty value matches everything; an empty pair matches only the
    // empty text.
    struct Case {
        char const* value;
        bool like;
        char const* condition;
    } const cases[] = {
        { "Morn", true, "title LIKE 'Morn%'" },
        { "%Song", true, "title LIKE '%Song'" },
        { "\"Morning Song\"", true, "title LIKE 'Morning Song'" },
        { "'Morning_Song'", true, "title LIKE 'Morning_Song'" },
        { "Morn", false, "title = 'Morn'" },
        { "\"Morn\"", false, "title = 'Morn'" },
        { "'Morn\"", false, "title = '''Morn\"'" },
        { "\"", true, "title LIKE '\"%'" },
        { "", true, "title LIKE '%'" },
        { "\"\"", true, "title LIKE ''" },
    };
    for (auto const& c : cases) {
        ClsString out;
        EXPECT_TRUE(MakeFilter("title", c.value, c.like, out)) << c.value;
        EXPECT_STREQ(out, c.condition) << c.value;
    }
    ClsString out = "unchanged";
    // A value with an embedded NUL byte is refused, and out is not touched.
    EXPECT_FALSE(MakeFilter("title", ClsString("a\0b", 3), true, out));
    EXPECT_STREQ(out, "unchanged");
}

TEST_F(SongTest, OwnersMayChangeTheirSongsAlsoOnTheServer)
{
    ClsSession session;
    session.idUser = 9;
    ClsSession::SetCurrentSession(session);
    ClsSong owned;
    owned.idUser = 9;
    ClsSong shared;
    ClsSong others;
    others.idUser = 8;
    // On the client, the owner's song, a song with no owner and user 8's song may all be changed.
    EXPECT_TRUE(owned.canChange());
    EXPECT_TRUE(shared.canChange());
    EXPECT_TRUE(others.canUpdate());

    // As server, the owner's song may still be changed and deleted, but the song with no owner
    // cannot be changed and user 8's cannot be inserted.
    ClsDataObjectBase::setServer(true);
    EXPECT_TRUE(owned.canChange());
    EXPECT_TRUE(owned.canDelete());
    EXPECT_FALSE(shared.canChange());
    EXPECT_FALSE(others.canInsert());
}

TEST_F(SongTest, CopiesTakeTheStoredFieldsButNotTheSlide)
{
    ClsSong song;
    song.id = 5;
    song.title = "Title";
    song.idSlide = 6;
    song.duration = 2.5;
    song.slide = ClsPointer<ClsSlide>(new ClsSlide);
    // The copy equals the source by operator!= but holds no slide.
    ClsSong copy(song);
    EXPECT_FALSE(copy != song);
    EXPECT_FALSE(copy.slide);

    ClsSong assigned;
    ClsPointer<ClsSlide> own(new ClsSlide);
    assigned.slide = own;
    // Assignment copies the fields but keeps the target's own slide object.
    assigned = song;
    EXPECT_FALSE(assigned != song);
    EXPECT_EQ(&*assigned.slide, &*own);
}

TEST_F(SongTest, OnlyTheFirstSchemaStepCreatesTheTable)
{
    // Songs is dropped so that step one has to create it, with idSlide NOT NULL.
    Database().Execute("DROP TABLE Songs");
    EXPECT_TRUE(ClsSong::Upgrade(0, 1));
    EXPECT_NE(Database().Scalar("SELECT sql FROM sqlite_master WHERE name = 'Songs'").find("idSlide INTEGER NOT NULL"),
        std::string::npos);
    StatementLog log;
    for (long from = 1; from < 5; from++)
        EXPECT_TRUE(ClsSong::Upgrade(from, from + 1)) << from;
    // Steps two to five run no statement on the songs table.
    EXPECT_TRUE(log.Statements().empty());
}

} // namespace
