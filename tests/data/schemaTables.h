// The real tables of the records under test, made by the records' own schema steps, and whole song rows for
// the records that name songs: the data tests build on these rather than on cut-down tables of their own, so
// they meet the columns, constraints and foreign keys the program's database has. For files an earlier
// version left: the tables as version 1 made them, and a writer that puts them in a file as that version did.
#pragma once

#include "core/storage/database.h"
#include "data/address.h"
#include "data/data.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "data/song.h"
#include "data/user.h"

#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <vector>

using ClsTableUpgrade = bool (*)(long from, long to);

// Brings the listed tables from nothing to the current version. Each version step runs them in the order of
// the start-up upgrade, whatever order the list has, so a table's rebuild meets the tables that refer to it as
// it does at start-up. False when a step fails or a listed table is not one the upgrade knows.
inline bool StepTables(std::vector<ClsTableUpgrade> const& tables)
{
    std::span<ClsUpgradeRow const> rows = DatabaseUpgradeRows();
    auto listed = [&tables](ClsTableUpgrade upgrade) {
        return std::find(tables.begin(), tables.end(), upgrade) != tables.end();
    };
    for (ClsTableUpgrade table : tables) {
        if (std::none_of(rows.begin(), rows.end(), [table](ClsUpgradeRow const& row) { return row.upgrade == table; }))
            return false;
    }
    for (long from = 0; from < s_nDatabaseVersion; from++) {
        for (ClsUpgradeRow const& row : rows) {
            if (listed(row.upgrade) && !row.upgrade(from, from + 1))
                return false;
        }
    }
    return true;
}

// The tables songs and slides live in: users (and addresses, which users refer to: foreign keys refuse every
// write to a table whose parent table is missing), slide folders, slides and songs; and with them, in the same
// steps, the tables of more.
inline bool CreateSlideAndSongTables(std::vector<ClsTableUpgrade> more = {})
{
    more.insert(more.end(),
        { &ClsAddress::Upgrade, &ClsUser::Upgrade, &ClsSlideFolder::Upgrade, &ClsSlide::Upgrade, &ClsSong::Upgrade });
    return StepTables(more);
}

// Stores the songs of the ids first to last as whole rows with no owner, titled "Song <id>", all pointing at
// the lyric slide of that id, in one statement.
inline bool InsertSongRows(long long first, long long last, long long idSlide)
{
    ClsString sql;
    sql.Format("WITH RECURSIVE n(i) AS (SELECT %lld UNION ALL SELECT i + 1 FROM n WHERE i < %lld) INSERT INTO Songs "
               "(id, idUser, filename, title, subtitle, artists, ccli, duration, key, pitchChange, capoPosition, bpm, "
               "tempoChange, idSlide) SELECT i, NULL, 'song-' || i || '.mp3', 'Song ' || i, '', '', 0, 0, '', 0, 0, 0, "
               "0, %lld FROM n",
        first, last, idSlide);
    return ClsDatabase::GetSingleton()->ExecuteSQL(sql);
}

// The same, all pointing at one new lyric slide.
inline bool InsertSongs(long long first, long long last)
{
    ClsSlide lyrics;
    lyrics.name = "Lyrics";
    return lyrics.Insert() && InsertSongRows(first, last, lyrics.id);
}

// The tables as version 1 made them, of the settings and of the tables later versions change (slides, service
// items and clients; the slide folders are new at version 2), with every table their foreign keys name. Written
// out here, not taken from the steps, so that a change to a first step cannot pass unseen by old files.
constexpr char s_version1Settings[]
    = "CREATE TABLE Settings (id INTEGER PRIMARY KEY,key TEXT NOT NULL,value TEXT NOT NULL)";
constexpr char s_version1Currencies[]
    = "CREATE TABLE Currencies (id INTEGER PRIMARY KEY,name TEXT NOT NULL,code TEXT NOT NULL,format TEXT NOT NULL)";
constexpr char s_version1Countries[]
    = "CREATE TABLE Countries (id INTEGER PRIMARY KEY,name TEXT NOT NULL,code TEXT NOT NULL,idDefaultCurrency "
      "INTEGER NULL,provider INTEGER NOT NULL,FOREIGN KEY(idDefaultCurrency) REFERENCES Currencies(id))";
constexpr char s_version1CountryRegions[]
    = "CREATE TABLE CountryRegions (id INTEGER PRIMARY KEY,idCountry INTEGER NOT NULL,name TEXT NOT NULL,code TEXT "
      "NOT NULL,provider INTEGER NOT NULL,FOREIGN KEY(idCountry) REFERENCES Countries(id))";
constexpr char s_version1Addresses[]
    = "CREATE TABLE Addresses (id INTEGER PRIMARY KEY,line1 STRING NOT NULL,line2 STRING NOT NULL,locality STRING "
      "NOT NULL,postal_code STRING NOT NULL,id_region INTEGER NULL,id_country INTEGER NOT NULL,paddleID TEXT NOT "
      "NULL,FOREIGN KEY(id_region) REFERENCES CountryRegions(id),FOREIGN KEY(id_country) REFERENCES Countries(id))";
constexpr char s_version1Users[]
    = "CREATE TABLE Users (id INTEGER PRIMARY KEY,username TEXT NOT NULL,email TEXT NOT NULL,password TEXT NOT "
      "NULL,salt TEXT NOT NULL,name TEXT NOT NULL,idAddress INTEGER NULL,stripeID TEXT NOT NULL,paddleID TEXT NOT "
      "NULL,maxClients INTEGER NOT NULL,FOREIGN KEY(idAddress) REFERENCES Addresses(id))";
constexpr char s_version1Services[] = "CREATE TABLE Services (id INTEGER PRIMARY KEY,idUser INTEGER NULL,name TEXT "
                                      "NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id))";
constexpr char s_version1Slides[]
    = "CREATE TABLE Slides (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idFolder INTEGER NULL,name TEXT NOT "
      "NULL,content TEXT NOT NULL,font TEXT NOT NULL,fontSize INTEGER NOT NULL,lines INTEGER NOT NULL,background "
      "TEXT NOT NULL,colourFrom INTEGER NOT NULL,colourTo INTEGER NOT NULL,FOREIGN KEY(idUser) REFERENCES "
      "Users(id),FOREIGN KEY(idFolder) REFERENCES SlideFolders(id))";
constexpr char s_version1Songs[]
    = "CREATE TABLE Songs (id INTEGER PRIMARY KEY,idUser INTEGER NULL,filename TEXT NOT NULL,title TEXT NOT "
      "NULL,subtitle TEXT NOT NULL,artists TEXT NOT NULL,ccli INTEGER NOT NULL,duration DOUBLE NOT NULL,key TEXT "
      "NOT NULL,pitchChange INTEGER NOT NULL,capoPosition INTEGER NOT NULL,bpm INTEGER NOT NULL,tempoChange "
      "INTEGER NOT NULL,idSlide INTEGER NOT NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idSlide) "
      "REFERENCES Slides(id))";
constexpr char s_version1ServiceItems[]
    = "CREATE TABLE ServiceItems (id INTEGER PRIMARY KEY,idService INTEGER NOT NULL,sequence INTEGER NOT NULL,idSong "
      "INTEGER NULL,idSlide INTEGER NULL,FOREIGN KEY(idService) REFERENCES Services(id),FOREIGN KEY(idSong) "
      "REFERENCES Songs(id),FOREIGN KEY(idSlide) REFERENCES Slides(id))";
constexpr char s_version1Plays[]
    = "CREATE TABLE Plays (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idSong INTEGER NOT NULL,datetime REAL NOT "
      "NULL,length REAL NOT NULL,externalScreen INTEGER NOT NULL,subscribed INTEGER NOT NULL,uploaded REAL NOT "
      "NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idSong) REFERENCES Songs(id))";
constexpr char s_version1Clients[] = "CREATE TABLE Clients (id INTEGER PRIMARY KEY,name TEXT NOT NULL,buildVersion "
                                     "INTEGER NOT NULL,databaseVersion INTEGER NOT NULL)";
// Version 2 made the folders; their table has not changed since.
constexpr char s_version2SlideFolders[]
    = "CREATE TABLE SlideFolders (id INTEGER PRIMARY KEY,idUser INTEGER NULL,idParent INTEGER NULL,name TEXT NOT "
      "NULL,FOREIGN KEY(idUser) REFERENCES Users(id),FOREIGN KEY(idParent) REFERENCES SlideFolders(id))";

// Makes the process's database file at path a file an earlier version left: closes the connection, runs the
// statements through a connection of its own with foreign keys off, as SQLite opens a file (so slides may
// name a folders table that comes later), and opens the file again the way the program does. Gives the error
// text, empty when every statement ran and the file opened.
inline std::string WriteEarlierVersion(std::string const& path, std::string const& sql)
{
    ClsDatabase* database = ClsDatabase::GetSingleton();
    if (!database->Disconnect())
        return "cannot close the database";
    sqlite3* connection = nullptr;
    std::string error;
    if (sqlite3_open(path.c_str(), &connection) != SQLITE_OK) {
        error = sqlite3_errmsg(connection);
    } else {
        char* message = nullptr;
        if (sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            error = message ? message : "failed";
        sqlite3_free(message);
    }
    sqlite3_close(connection);
    if (error.empty() && !database->Connect(path.c_str(), 30000))
        error = "cannot open the database again";
    return error;
}
