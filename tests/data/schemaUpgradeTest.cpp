// The whole schema upgrade on real files opened as the program opens "client.db": a new database reaches the
// current version with the schema of the committed snapshot of its mode (tests/data/schema/<mode>.sql), and a
// file version 1 left, holding data, reaches the same schema with its rows carried through every step. The
// sqlite3 command-line tool then checks each file on its own.
//
// After a deliberate schema change, rewrite the snapshots and review their diff:
//   PSALM_UPDATE_SCHEMA_SNAPSHOTS=1 build/asan/tests/data/dataTests --gtest_filter='Modes/NewDatabaseSchemaTest.*'
#include "data/data.h"
#include "data/service.h"
#include "data/session.h"
#include "data/settings.h"
#include "data/song.h"
#include "tests/data/schemaTables.h"
#include "tests/support/core/childProcess.h"
#include "tests/support/core/files.h"
#include "tests/support/data/recordFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One row of sqlite_master.
struct SchemaEntry {
    std::string type;
    std::string name;
    std::string table;
    std::string sql;
    bool operator==(SchemaEntry const&) const = default;
};

// The schema of the process's database in a fixed order, without SQLite's own objects (automatic indexes,
// sqlite_sequence).
std::vector<SchemaEntry> ReadSchema()
{
    std::vector<SchemaEntry> entries;
    ClsRecordset rows(ClsDatabase::GetSingleton());
    EXPECT_TRUE(rows.Prepare("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
                             "ESCAPE '\\' ORDER BY type, name"));
    while (rows.GetNextRow(true)) {
        ClsString columns[4];
        for (int i = 0; i < 4; i++)
            rows.GetColumn(i, columns[i]);
        entries.push_back(
            { std::string(columns[0]), std::string(columns[1]), std::string(columns[2]), std::string(columns[3]) });
    }
    return entries;
}

// The snapshot file's text: a header, then each entry as a comment naming it and its statement.
std::string SnapshotText(std::vector<SchemaEntry> const& entries, std::string const& mode)
{
    std::ostringstream text;
    text << "-- The schema of a new database in " << mode << " mode, as sqlite_master holds it.\n"
         << "-- Written by tests/data/schemaUpgradeTest.cpp with PSALM_UPDATE_SCHEMA_SNAPSHOTS=1; do not edit.\n";
    for (SchemaEntry const& entry : entries) {
        text << "\n-- " << entry.type << " " << entry.name;
        if (entry.table != entry.name)
            text << " on " << entry.table;
        text << "\n" << entry.sql << ";\n";
    }
    return text.str();
}

std::string SnapshotPath(std::string const& mode)
{
    return std::string(PSALM_SOURCE_DIR) + "tests/data/schema/" + mode + ".sql";
}

bool UpdatingSnapshots()
{
    char const* update = std::getenv("PSALM_UPDATE_SCHEMA_SNAPSHOTS");
    return update && std::string(update) == "1";
}

// What the sqlite3 command-line tool says of the file: "ok" from the integrity check, then one line for every
// row whose foreign key finds no row.
std::string CheckedBySqliteTool(std::string const& path)
{
    return RunCommand("sqlite3 -batch '" + path + "' 'PRAGMA integrity_check;' 'PRAGMA foreign_key_check;' 2>&1");
}

class SchemaUpgradeTest : public RecordFixture {
protected:
    // Runs the program's upgrade and gives what it traced.
    std::string Upgrade()
    {
        testing::internal::CaptureStderr();
        ClsString error = "left over";
        EXPECT_TRUE(UpgradeDatabase(error)) << error;
        EXPECT_STREQ(error, "");
        return testing::internal::GetCapturedStderr();
    }

    // The rows of the table in id order, each as its columns quoted the way SQL writes them.
    std::string Rows(std::string const& table, std::vector<std::string> const& columns)
    {
        std::string row;
        for (std::string const& column : columns)
            row += (row.empty() ? "quote(" : " || ',' || quote(") + column + ")";
        return Database().Scalar(
            "SELECT group_concat(row, ' | ') FROM (SELECT " + row + " AS row FROM " + table + " ORDER BY id)");
    }

    // The schema a new client database reaches, made in a folder of its own; the test's own database is
    // opened again afterwards.
    std::vector<SchemaEntry> NewClientSchema()
    {
        std::vector<SchemaEntry> entries;
        ResetProcessState();
        {
            TestDatabase fresh;
            EXPECT_TRUE(fresh.IsConnected());
            Upgrade();
            entries = ReadSchema();
            ResetProcessState();
        }
        EXPECT_TRUE(ClsDatabase::GetSingleton()->Connect(Database().Path().c_str(), 30000));
        return entries;
    }
};

struct ModeCase {
    char const* mode;
    bool server;
};

class NewDatabaseSchemaTest : public SchemaUpgradeTest, public testing::WithParamInterface<ModeCase> { };

TEST_P(NewDatabaseSchemaTest, ReachesTheCurrentVersionWithTheSchemaOfTheSnapshot)
{
    ClsDataObjectBase::setServer(GetParam().server);
    EXPECT_EQ(Upgrade(),
        "Upgraded to version = 1\nUpgraded to version = 2\nUpgraded to version = 3\nUpgraded to version = 4\n"
        "Upgraded to version = 5\nUpgraded to version = 6\nUpgraded to version = 7\nUpgraded to version = 8\n"
        "Upgraded to version = 9\n");
    long version = 0;
    EXPECT_TRUE(ClsSettings::GetSingleton()->Get("version", version));
    EXPECT_EQ(version, s_nDatabaseVersion);
    EXPECT_EQ(Database().Scalar("PRAGMA foreign_keys"), "1");

    std::string const path = SnapshotPath(GetParam().mode);
    std::string const schema = SnapshotText(ReadSchema(), GetParam().mode);
    if (UpdatingSnapshots()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << schema;
    }
    EXPECT_EQ(schema, ReadFile(path)) << "a deliberate change? see the top of " << __FILE__;

    ASSERT_TRUE(ClsDatabase::GetSingleton()->Disconnect());
    EXPECT_EQ(CheckedBySqliteTool(Database().Path()), "ok\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, NewDatabaseSchemaTest,
    testing::Values(ModeCase { "client", false }, ModeCase { "server", true }),
    [](testing::TestParamInfo<ModeCase> const& info) { return std::string(info.param.mode); });

// Version 1 as it left a file: the settings store, the owner, slides naming folders of a table that did not
// exist yet, songs with their lyric slides, services with items, plays, and the computer's registration.
std::string const s_version1File = std::string(s_version1Settings) + ";" + s_version1Currencies + ";"
    + s_version1Countries + ";" + s_version1CountryRegions + ";" + s_version1Addresses + ";" + s_version1Users + ";"
    + s_version1Services + ";" + s_version1Slides + ";" + s_version1Songs + ";" + s_version1ServiceItems + ";"
    + s_version1Plays + ";" + s_version1Clients + ";"
    + "INSERT INTO Settings VALUES (1, 'backgroundSmall', ''), (2, 'background', 'sky.jpg'), (3, 'colourFrom', "
      "'-16777216'), (4, 'colourTo', '255'), (5, 'version', '1'), (6, 'fadeTime', '4');"
      "INSERT INTO Users VALUES (7, 'ruth', 'ruth@example.org', 'hash', 'salt', 'Ruth', NULL, 'cus_1', 'ctm_1', 3);"
      "INSERT INTO Slides VALUES (10, 7, 3, 'Amazing Grace', 'Amazing grace\nhow sweet', 'f.ttf', 40, 2, "
      "'sky.jpg', -16777216, 255), (11, NULL, NULL, 'Welcome', 'Welcome to church', '', 0, 0, '', 0, 0), (12, 7, 5, "
      "'Notices', 'Tea after', 'inter-bold.ttf', 32, 4, '', 16711680, 65280), (13, NULL, 2, 'Benediction', 'Go in "
      "peace', '', 0, 0, '', 0, 0), (14, NULL, NULL, 'Be Thou My Vision', 'Be thou my vision', '', 0, 0, '', 0, 0);"
      "INSERT INTO Songs VALUES (20, 7, 'grace.mp3', 'Amazing Grace', 'Live', 'John Newton', 22025, 245.5, 'G', -2, "
      "1, 72, 5, 10), (21, NULL, 'vision.mp3', 'Be Thou My Vision', '', 'Irish', 0, 180.25, 'Eb', 0, 0, 0, 0, 14);"
      "INSERT INTO Services VALUES (30, 7, 'Sunday morning'), (31, NULL, 'Shared evening');"
      "INSERT INTO ServiceItems VALUES (40, 30, 0, 20, NULL), (41, 30, 1, NULL, 11), (42, 30, 2, 21, NULL), (43, "
      "31, 0, NULL, 13);"
      "INSERT INTO Plays VALUES (50, 7, 20, '2024-02-04 10:30:00', 245.5, 1, 0, ''), (51, NULL, 21, '2024-02-04 "
      "10:35:00', 90.5, 0, 1, '');"
      "INSERT INTO Clients VALUES (3, 'MacOS Computer', 3, 1);";

TEST_F(SchemaUpgradeTest, AVersionOneFileKeepsItsRowsThroughEveryStepAndEndsWithTheNewSchema)
{
    std::vector<SchemaEntry> const fresh = NewClientSchema();
    testing::internal::CaptureStderr(); // the opening check names the slides' folders, which cannot exist yet
    std::string const written = WriteEarlierVersion(Database().Path(), s_version1File);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(written, "");

    EXPECT_EQ(Upgrade(),
        "Upgraded to version = 2\nUpgraded to version = 3\nUpgraded to version = 4\n"
        "Upgraded to version = 5\nUpgraded to version = 6\nUpgraded to version = 7\nUpgraded to version = 8\n"
        "Upgraded to version = 9\n");
    EXPECT_EQ(Database().Scalar("PRAGMA foreign_keys"), "1");

    EXPECT_EQ(Rows("Settings", { "key", "value" }),
        "'backgroundSmall','' | 'background','sky.jpg' | 'colourFrom','-16777216' | 'colourTo','255' | "
        "'version','9' | 'fadeTime','4'");
    EXPECT_EQ(Rows("Users",
                  { "id", "username", "email", "password", "salt", "name", "idAddress", "stripeID", "paddleID",
                      "maxClients" }),
        "7,'ruth','ruth@example.org','hash','salt','Ruth',NULL,'cus_1','ctm_1',3");
    // Version 2 adds the six shared folders and clears every slide's folder; version 3 numbers the slides of
    // each folder by name; version 5 adds the alignment, 0.
    EXPECT_EQ(Rows("SlideFolders", { "id", "idUser", "idParent", "name" }),
        "1,NULL,NULL,'Bible Verses' | 2,NULL,NULL,'Notices' | 3,NULL,NULL,'Sermon Notes' | 4,NULL,NULL,'Song Lyrics' "
        "| 5,NULL,NULL,'Prayers' | 6,NULL,NULL,'Other'");
    EXPECT_EQ(Rows("Slides",
                  { "id", "idUser", "idFolder", "sequence", "name", "content", "font", "fontSize", "lines", "align",
                      "background", "colourFrom", "colourTo" }),
        "10,7,NULL,0,'Amazing Grace','Amazing grace\nhow sweet','f.ttf',40,2,0,'sky.jpg',-16777216,255 | "
        "11,NULL,NULL,4,'Welcome','Welcome to church','',0,0,0,'',0,0 | "
        "12,7,NULL,3,'Notices','Tea after','inter-bold.ttf',32,4,0,'',16711680,65280 | "
        "13,NULL,NULL,2,'Benediction','Go in peace','',0,0,0,'',0,0 | "
        "14,NULL,NULL,1,'Be Thou My Vision','Be thou my vision','',0,0,0,'',0,0");
    EXPECT_EQ(Rows("Songs",
                  { "id", "idUser", "filename", "title", "subtitle", "artists", "ccli", "duration", "key",
                      "pitchChange", "capoPosition", "bpm", "tempoChange", "idSlide" }),
        "20,7,'grace.mp3','Amazing Grace','Live','John Newton',22025,245.5,'G',-2,1,72,5,10 | "
        "21,NULL,'vision.mp3','Be Thou My Vision','','Irish',0,180.25,'Eb',0,0,0,0,14");
    EXPECT_EQ(Rows("Services", { "id", "idUser", "name" }), "30,7,'Sunday morning' | 31,NULL,'Shared evening'");
    // Version 3 lets items name a folder; the old items name none.
    EXPECT_EQ(Rows("ServiceItems", { "id", "idService", "sequence", "idSong", "idSlide", "idSlideFolder" }),
        "40,30,0,20,NULL,NULL | 41,30,1,NULL,11,NULL | 42,30,2,21,NULL,NULL | 43,31,0,NULL,13,NULL");
    EXPECT_EQ(
        Rows("Plays", { "id", "idUser", "idSong", "datetime", "length", "externalScreen", "subscribed", "uploaded" }),
        "50,7,20,'2024-02-04 10:30:00',245.5,1,0,'' | 51,NULL,21,'2024-02-04 10:35:00',90.5,0,1,''");
    // Version 8 gives the computer an empty identity, as it registered without one.
    EXPECT_EQ(
        Rows("Clients", { "id", "name", "buildVersion", "databaseVersion", "identity" }), "3,'MacOS Computer',3,1,''");

    // The records read the upgraded rows.
    ClsSongSet songs;
    ClsPointer<ClsSong> grace;
    ASSERT_TRUE(songs.Load(20, grace)) << songs.GetError();
    ASSERT_TRUE(grace->slide);
    EXPECT_STREQ(grace->slide->content, "Amazing grace\nhow sweet");
    ClsSession owner;
    owner.idUser = 7;
    ClsSession::SetCurrentSession(owner);
    ClsServiceSet services;
    ClsPointer<ClsService> morning;
    ASSERT_TRUE(services.Load(30, morning)) << services.GetError();
    EXPECT_EQ(morning->items.GetCount(), 3u);

    // The tables the file holds have the text a new database has, as if made afresh: no rebuild left a
    // foreign key pointing at a table's temporary name.
    std::vector<SchemaEntry> const upgraded = ReadSchema();
    std::set<std::string> tables;
    for (SchemaEntry const& entry : upgraded)
        tables.insert(entry.table);
    EXPECT_EQ(tables,
        (std::set<std::string> { "Addresses", "Clients", "Countries", "CountryRegions", "Currencies", "Plays",
            "ServiceItems", "Services", "Settings", "SlideFolders", "Slides", "Songs", "Users" }));
    std::vector<SchemaEntry> expected;
    for (SchemaEntry const& entry : fresh) {
        if (tables.count(entry.table))
            expected.push_back(entry);
    }
    EXPECT_EQ(SnapshotText(upgraded, "client"), SnapshotText(expected, "client"));

    ASSERT_TRUE(ClsDatabase::GetSingleton()->Disconnect());
    EXPECT_EQ(CheckedBySqliteTool(Database().Path()), "ok\n");
}

// Version 6 left the same tables without the index of the songs' slides (and the computers' identity): its file
// keeps every row, gains the index, and the slides still load by kind.
TEST_F(SchemaUpgradeTest, AVersionSixFileGainsTheIndexOfTheSongsSlidesWithItsRows)
{
    Upgrade();
    Database().Execute("DROP INDEX Songs_idSlide; ALTER TABLE Clients DROP COLUMN identity; "
                       "UPDATE Settings SET value = '6' WHERE key = 'version'; "
                       "INSERT INTO Slides (id, idUser, idFolder, sequence, name, content, font, fontSize, "
                       "lines, align, background, colourFrom, colourTo) VALUES (10, NULL, NULL, 0, 'Grace', "
                       "'Amazing grace', '', 0, 0, 0, '', 0, 0), (11, NULL, NULL, 1, 'Welcome', 'Welcome "
                       "to church', '', 0, 0, 0, '', 0, 0);");
    ASSERT_TRUE(InsertSongRows(20, 20, 10));
    std::string const slides = Rows("Slides", { "id", "name", "content" });
    std::string const songs = Rows("Songs", { "id", "title", "idSlide" });
    ClsSettings::Free();

    EXPECT_EQ(Upgrade(), "Upgraded to version = 7\nUpgraded to version = 8\nUpgraded to version = 9\n");
    EXPECT_EQ(Database().Scalar("SELECT sql FROM sqlite_master WHERE name = 'Songs_idSlide'"),
        "CREATE INDEX Songs_idSlide ON Songs(idSlide)");
    EXPECT_EQ(Rows("Slides", { "id", "name", "content" }), slides);
    EXPECT_EQ(Rows("Songs", { "id", "title", "idSlide" }), songs);

    ClsSlideSet songSlides(true);
    ClsSlideSet others(false);
    ClsList<long long> ids;
    ids.AddTail(10);
    ids.AddTail(11);
    ASSERT_TRUE(songSlides.Load(ids)) << songSlides.GetError();
    ASSERT_TRUE(others.Load(ids)) << others.GetError();
    EXPECT_TRUE(songSlides.Lookup(10) && !songSlides.Lookup(11));
    EXPECT_TRUE(others.Lookup(11) && !others.Lookup(10));

    ASSERT_TRUE(ClsDatabase::GetSingleton()->Disconnect());
    EXPECT_EQ(CheckedBySqliteTool(Database().Path()), "ok\n");
}

// Version 8 left the plays naming their song by a foreign key, so a song once played could never be deleted: its
// file keeps every play, and a played song then goes with its lyrics while its plays stay.
TEST_F(SchemaUpgradeTest, AVersionEightFileKeepsItsPlaysAndLetsAPlayedSongGo)
{
    Upgrade();
    Database().Execute(std::string("DROP TABLE Plays; ") + s_version1Plays
        + "; UPDATE Settings SET value = '8' WHERE key = 'version'; "
          "INSERT INTO Slides (id, idUser, idFolder, sequence, name, content, font, fontSize, lines, align, "
          "background, colourFrom, colourTo) VALUES (10, NULL, NULL, 0, '', 'Holy, holy, holy', '', 0, 0, 0, '', 0, "
          "0);");
    ASSERT_TRUE(InsertSongRows(20, 20, 10));
    Database().Execute("INSERT INTO Plays VALUES (50, NULL, 20, '2024-02-04 10:30:00', 245.5, 1, 0, ''), (51, NULL, "
                       "20, '2024-02-11 10:30:00', 12.0, 0, 1, '')");
    std::vector<std::string> const columns { "id", "idUser", "idSong", "datetime", "length", "externalScreen",
        "subscribed", "uploaded" };
    std::string const plays = Rows("Plays", columns);
    ClsSettings::Free();

    EXPECT_EQ(Upgrade(), "Upgraded to version = 9\n");
    EXPECT_EQ(Rows("Plays", columns), plays);
    EXPECT_EQ(Database().Scalar("SELECT group_concat(\"table\") FROM pragma_foreign_key_list('Plays')"), "Users");

    ClsSongSet songs;
    ClsPointer<ClsSong> holy;
    ASSERT_TRUE(songs.Load(20, holy)) << songs.GetError();
    EXPECT_TRUE(holy->Delete());
    EXPECT_EQ(Database().Scalar("SELECT (SELECT COUNT(*) FROM Songs) || ',' || (SELECT COUNT(*) FROM Slides)"), "0,0");
    EXPECT_EQ(Rows("Plays", columns), plays);

    ASSERT_TRUE(ClsDatabase::GetSingleton()->Disconnect());
    EXPECT_EQ(CheckedBySqliteTool(Database().Path()), "ok\n");
}

} // namespace
