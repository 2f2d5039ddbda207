// Slides as records: their text normalised wherever it enters, the two kinds kept apart by the loads, the
// next free position of a folder, the filters, and the schema steps run on files an earlier version wrote.
#include "data/slide.h"
#include "tests/data/schemaTables.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each test starts from the slide and song tables at the current schema, with UseClient(2) applied
// after them; a failed table step is fatal in SetUp, so gtest then skips the test body.
class SlideTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        ASSERT_TRUE(CreateSlideAndSongTables());
        UseClient(2);
    }

    // Inserts a slide whose name is also its text, in the given folder and place; a slide stored
    // with folder 0 is what the filter idFolder IS NULL finds below. It uses EXPECT, since gtest's
    // ASSERT macros only compile in functions returning void.
    ClsSlide Stored(char const* name, long long idFolder = 0, long sequence = 0)
    {
        ClsSlide slide;
        slide.name = name;
        slide.idFolder = idFolder;
        slide.sequence = sequence;
        slide.SetText(name);
        EXPECT_TRUE(slide.Insert());
        return slide;
    }
    // A song row naming the slide is what makes it a song slide for the loads and for
    // NextSequence.
    static void MakeSongSlide(ClsSlide const& slide)
    {
        ClsSong song;
        song.title = slide.name;
        song.idSlide = slide.id;
        EXPECT_TRUE(song.Insert());
    }
    std::string Text(long long id)
    {
        return Database().Scalar("SELECT content FROM Slides WHERE id = " + std::to_string(id));
    }

    // Keeps the list's own order, so the expected names must follow the sort the load was given.
    static std::vector<std::string> Names(ClsSlideList const& list)
    {
        std::vector<std::string> names;
        for (ClsPointer<ClsSlide> const& slide : list)
            names.emplace_back(slide->name);
        return names;
    }
};

TEST_F(SlideTest, TextIsStoredWithLineFeedsOnlyWhereverItEnters)
{
    struct Case {
        char const* given;
        char const* stored;
    };
    // Each lone carriage return and each CR LF pair becomes one line feed: in "mixed\r\r\nends\n"
    // the first \r becomes \n and the \r\n after it another, which gives the blank line.
    Case const cases[] = {
        { "one\r\ntwo\r\n\r\nthree", "one\ntwo\n\nthree" },
        { "one\rtwo\r\rthree\r", "one\ntwo\n\nthree\n" },
        { "mixed\r\r\nends\n", "mixed\n\nends\n" },
        { "plain\n\ntext", "plain\n\ntext" },
        { "", "" },
    };
    // The same input goes in four ways: through NormaliseText itself, SetText, FromJson's "text"
    // field, and both loads of a row written without the slide's own code.
    for (Case const& c : cases) {
        EXPECT_STREQ(ClsSlide::NormaliseText(c.given), c.stored);

        ClsSlide set;
        set.SetText(c.given);
        EXPECT_STREQ(set.content, c.stored);

        ClsJson json;
        json.AddObject("text", CreateJsonString(c.given));
        ClsSlide read;
        ASSERT_TRUE(read.FromJson(json));
        EXPECT_STREQ(read.content, c.stored);

        // A row written by other means is read normalised by both loads.
        ClsSlide raw = Stored("raw");
        // Writes the given text straight into the row, so only the loads can normalise it; each
        // case adds one more slide, and the loads here go by id.
        ClsRecordset update;
        ASSERT_TRUE(update.Prepare("UPDATE Slides SET content = ? WHERE id = ?"));
        ASSERT_TRUE(update.Bind(0, c.given) && update.Bind(1, raw.id, false) && update.Execute(true));
        // false asks for free slides, and the raw slide is one because no song names it.
        ClsSlideSet slides(false);
        ClsPointer<ClsSlide> loaded;
        ASSERT_TRUE(slides.Load(raw.id, loaded));
        EXPECT_STREQ(loaded->content, c.stored);
        ClsSlideList list(false);
        ASSERT_TRUE(list.Load(SqlIdEquals(raw.id), ClsString()));
        ASSERT_EQ(list.GetCount(), 1u);
        EXPECT_STREQ(list.GetHead()->data->content, c.stored);
    }
}

TEST_F(SlideTest, LoadsHoldSongSlidesOrFreeSlidesNeverBoth)
{
    ClsSlide lyrics = Stored("Lyrics");
    ClsSlide notice = Stored("Notice");
    ClsSlide prayer = Stored("Prayer");
    // Only Lyrics becomes a song slide; Notice and Prayer stay free.
    MakeSongSlide(lyrics);

    struct Case {
        bool songSlides;
        char const* where;
        std::vector<std::string> names;
    };
    // With the free kind, name = 'Lyrics' finds nothing, because that row is of the other kind; OR
    // 1 = 1 alone would match all three rows, yet each kind returns only its own.
    Case const cases[] = {
        { false, "", { "Notice", "Prayer" } },
        { true, "", { "Lyrics" } },
        { false, "name = 'Lyrics'", {} },
        { true, "name = 'Lyrics'", { "Lyrics" } },
        // The caller's condition cannot reach past the kind.
        { false, "name = 'x' OR 1 = 1", { "Notice", "Prayer" } },
        { true, "name = 'x' OR 1 = 1", { "Lyrics" } },
    };
    for (Case const& c : cases) {
        // The list is sorted by name so its names can be compared in order; the set is checked by
        // count only.
        ClsSlideList list(c.songSlides);
        ASSERT_TRUE(list.Load(c.where, "name")) << c.where;
        EXPECT_EQ(Names(list), c.names) << c.songSlides << " " << c.where;
        ClsSlideSet set(c.songSlides);
        ASSERT_TRUE(set.Load(c.where)) << c.where;
        EXPECT_EQ(set.GetCount(), c.names.size()) << c.songSlides << " " << c.where;
    }

    // A load replaces what the set held; a failed one keeps it.
    ClsSlideSet set(false);
    ASSERT_TRUE(set.Load(SqlIdEquals(notice.id)));
    ASSERT_TRUE(set.Load(SqlIdEquals(prayer.id)));
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_TRUE(set.Lookup(prayer.id));
    // A condition SQLite cannot parse makes Load return false and set the error text, and Prayer
    // is still found afterwards.
    EXPECT_FALSE(set.Load("nonsense ="));
    EXPECT_STREQ(set.GetError(), "Failed to load Slides");
    EXPECT_TRUE(set.Lookup(prayer.id));
}

TEST_F(SlideTest, NextSequenceIsOnePastTheHighestFreeSlideOfTheFolder)
{
    // A folder with no slides starts at 0; after places 0 to 4 the next is 5, one past the
    // highest.
    EXPECT_EQ(ClsSlide::NextSequence(0), 0);
    for (long sequence = 0; sequence < 5; sequence++)
        Stored("Top", 0, sequence);
    EXPECT_EQ(ClsSlide::NextSequence(0), 5);

    // Song slides hold no place among the free ones, and each folder counts for itself.
    MakeSongSlide(Stored("Song", 0, 9));
    Stored("Notice", 2, 3);
    // If the song slide at 9 counted, folder 0 would give 10; folder 2's only slide, at 3, gives
    // 4, and folder 3 has none and gives 0.
    EXPECT_EQ(ClsSlide::NextSequence(0), 5);
    EXPECT_EQ(ClsSlide::NextSequence(2), 4);
    EXPECT_EQ(ClsSlide::NextSequence(3), 0);
}

TEST_F(SlideTest, FiltersSearchTheTextAndTakeOnlyNumbersForNumbers)
{
    Stored("Welcome", 0, 0);
    Stored("Offering", 2, 1);
    Stored("Welcome back", 2, 2);

    struct Case {
        std::vector<std::pair<char const*, char const*>> parameters;
        bool accepted;
        char const* where;
        size_t found;
    };
    // An empty folder asks for slides outside any folder, while an empty sequence is refused. Text
    // searches content by prefix, so "back" misses "Welcome back". Quotes in a value are doubled
    // inside the literal. A number with anything but digits, or a parameter slides do not know,
    // refuses the whole filter, though the condition built before it stays in where.
    Case const cases[] = {
        { { { "idFolder", "" } }, true, "idFolder IS NULL", 1 },
        { { { "idFolder", "2" } }, true, "idFolder = 2", 2 },
        { { { "name", "Welcome" }, { "idFolder", "2" } }, true, "name LIKE 'Welcome%' AND idFolder = 2", 1 },
        { { { "text", "Off" } }, true, "content LIKE 'Off%'", 1 },
        { { { "text", "back" } }, true, "content LIKE 'back%'", 0 },
        { { { "sequence", "2" } }, true, "sequence = 2", 1 },
        { { { "name", "x' OR 'a'='a" } }, true, "name LIKE 'x'' OR ''a''=''a%'", 0 },
        { { { "idFolder", "2 OR 1=1" } }, false, "", 0 },
        { { { "sequence", "" } }, false, "", 0 },
        { { { "name", "W" }, { "lyrics", "x" } }, false, "name LIKE 'W%'", 0 },
    };
    for (Case const& c : cases) {
        ClsList<ClsHttpParameter> parameters = Parameters(c.parameters);
        ClsString where;
        EXPECT_EQ(ClsSlide::ProcessFilterParameters(parameters, where), c.accepted) << c.where;
        EXPECT_STREQ(where, c.where);
        ClsSlideSet set(false);
        // Load with the parameters agrees with ProcessFilterParameters on acceptance and finds
        // nothing when the filter is refused.
        EXPECT_EQ(set.Load(parameters), c.accepted) << c.where;
        EXPECT_EQ(set.GetCount(), c.found) << c.where;
    }
}

// A file as an earlier version of the program left it: written without foreign keys, as SQLite opens a file,
// then opened again the way the program opens it.
class SlideSchemaTest : public RecordFixture {
protected:
    // Fails the test if the helper reports any error while writing the older file.
    void WriteEarlierVersion(std::string const& sql) { ASSERT_EQ(::WriteEarlierVersion(Database().Path(), sql), ""); }
    // Joins the given expression for each slide, ordered by id, with " | " between them, so one
    // string compares the whole table.
    std::string Rows(std::string const& columns)
    {
        return Database().Scalar(
            "SELECT group_concat(row, ' | ') FROM (SELECT " + columns + " AS row FROM Slides ORDER BY id)");
    }
    std::string Schema(char const* table)
    {
        return Database().Scalar(std::string("SELECT sql FROM sqlite_master WHERE name = '") + table + "'");
    }
};

// The version-1 users, slides and songs tables, plus user 7, so that slides naming idUser 7 pass
// the foreign key.
std::string const s_slidesVersion1 = std::string(s_version1Users) + ";" + s_version1Slides + ";" + s_version1Songs
    + ";INSERT INTO Users VALUES (7, 'ruth', 'ruth@example.org', '', '', 'Ruth', NULL, '', '', 3);";

TEST_F(SlideSchemaTest, StepTwoRebuildsSlidesKeepingEveryRowButItsFolder)
{
    WriteEarlierVersion(s_slidesVersion1
        + "INSERT INTO Slides VALUES (10, 7, 3, 'Lyrics', 'la\nla', 'f.ttf', 40, 2, 'sky.jpg', -16777216, 255);"
          "INSERT INTO Slides VALUES (11, NULL, NULL, 'Notice', 'Welcome', '', 0, 0, '', 0, 0);"
          "INSERT INTO Songs VALUES (1, NULL, 'a.mp3', 'A', '', '', 0, 0, '', 0, 0, 0, 0, 10);");

    // The folders table takes its step to version 2 first, because the rebuilt slides table refers
    // to it.
    ASSERT_TRUE(ClsSlideFolder::Upgrade(1, 2));
    ASSERT_TRUE(ClsSlide::Upgrade(1, 2));

    // Row 10 keeps every column but its folder, which goes from 3 to NULL; row 11 comes through
    // unchanged.
    EXPECT_EQ(Rows("quote(id) || ',' || quote(idUser) || ',' || quote(idFolder) || ',' || name || ',' || content"
                   " || ',' || font || ',' || fontSize || ',' || lines || ',' || background || ',' || colourFrom"
                   " || ',' || colourTo"),
        "10,7,NULL,Lyrics,la\nla,f.ttf,40,2,sky.jpg,-16777216,255 | 11,NULL,NULL,Notice,Welcome,,0,0,,0,0");
    // No TempSlides table is left behind, and foreign keys are on again after the step.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TempSlides'"), "0");
    EXPECT_EQ(Database().Scalar("PRAGMA foreign_keys"), "1");
    // The songs still point at the rebuilt table, not at the name it had while it was copied.
    EXPECT_NE(Schema("Songs").find("REFERENCES Slides(id)"), std::string::npos) << Schema("Songs");
    // Song 1 still names slide 10, so the foreign key check finds no broken row.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM pragma_foreign_key_check"), "0");
}

TEST_F(SlideSchemaTest, StepThreeNumbersTheSlidesOfEachFolderByNameThenId)
{
    WriteEarlierVersion(s_slidesVersion1 + s_version2SlideFolders
        + ";INSERT INTO SlideFolders (id, name) VALUES (7, 'Hymns');"
          "INSERT INTO Slides VALUES (20, 7, 7, 'Beta', 'b', 'f.ttf', 40, 2, 'sky.jpg', -1, 2);"
          "INSERT INTO Slides VALUES (21, NULL, 7, 'Alpha', 'a', '', 0, 0, '', 0, 0);"
          "INSERT INTO Slides VALUES (22, NULL, NULL, 'Gamma', 'g', '', 0, 0, '', 0, 0);"
          "INSERT INTO Slides VALUES (23, NULL, 7, 'Alpha', 'a2', '', 0, 0, '', 0, 0);"
          "INSERT INTO Slides VALUES (24, NULL, NULL, 'Delta', 'd', '', 0, 0, '', 0, 0);");

    ASSERT_TRUE(ClsSlide::Upgrade(2, 3));

    // Places count from 0 within each folder, by name and then by id: in folder 7, Alpha 21 gets
    // 0, Alpha 23 gets 1 and Beta 20 gets 2; outside any folder, Delta gets 0 and Gamma gets 1.
    EXPECT_EQ(Rows("id || ':' || quote(idFolder) || ':' || sequence || ':' || name"),
        "20:7:2:Beta | 21:7:0:Alpha | 22:NULL:1:Gamma | 23:7:1:Alpha | 24:NULL:0:Delta");
    // The other columns of row 20 survive: idUser 7, content b, font f.ttf, size 40, 2 lines,
    // background sky.jpg, and colours -1 and 2.
    EXPECT_EQ(Database().Scalar("SELECT idUser || content || font || fontSize || lines || background || colourFrom"
                                " || colourTo FROM Slides WHERE id = 20"),
        "7bf.ttf402sky.jpg-12");
    EXPECT_EQ(Database().Scalar("PRAGMA foreign_keys"), "1");
    EXPECT_NE(Schema("Songs").find("REFERENCES Slides(id)"), std::string::npos) << Schema("Songs");
}

TEST_F(SlideSchemaTest, StepFiveAddsAlignmentZeroAndTheSlidesLoadWithIt)
{
    WriteEarlierVersion(s_slidesVersion1 + s_version2SlideFolders
        + ";ALTER TABLE Slides ADD COLUMN sequence INTEGER NOT NULL DEFAULT 0;"
          "INSERT INTO Slides (id, name, content, font, fontSize, lines, background, colourFrom, colourTo, "
          "sequence) VALUES (30, 'Notice', 'Welcome', '', 0, 0, '', 0, 0, 4);");

    StatementLog log;
    ASSERT_TRUE(ClsSlide::Upgrade(3, 4));
    // The file already has its sequence column, so step four runs no statement.
    EXPECT_TRUE(log.Statements().empty());
    ASSERT_TRUE(ClsSlide::Upgrade(4, 5));

    ClsSlideSet set(false);
    ClsPointer<ClsSlide> slide;
    // Row 30 loading at all shows that the load's columns match the table after step five.
    ASSERT_TRUE(set.Load(30, slide)) << set.GetError();
    EXPECT_EQ(slide->align, 0);
    EXPECT_EQ(slide->sequence, 4);
    EXPECT_STREQ(slide->content, "Welcome");
}

TEST_F(SlideSchemaTest, AStepStopsAtItsFirstFailingStatement)
{
    // No table to rebuild.
    EXPECT_FALSE(ClsSlide::Upgrade(1, 2));
    // This fixture creates no tables, so step five also fails; step one creates the table, and a
    // second run of it then fails because the table exists.
    EXPECT_FALSE(ClsSlide::Upgrade(4, 5));
    EXPECT_TRUE(ClsSlide::Upgrade(0, 1));
    EXPECT_FALSE(ClsSlide::Upgrade(0, 1));
}

} // namespace
