// The records a service's items name, loaded one query per kind for the service editor and the playing list:
// each item finds the record of its own kind (a song before a slide before a folder), and nothing for a
// record that is gone or a song's own lyric slide.
#include "data/serviceItemRecords.h"
#include "tests/data/schemaTables.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/data/recordFixture.h"
#include "tests/support/data/serviceItems.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr long long s_itemSong = 40;
constexpr long long s_itemFolder = 2; // a seeded folder

class ServiceItemRecordsTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        ASSERT_TRUE(CreateSlideAndSongTables());
        ClsSlide lyrics;
        lyrics.name = "Lyrics";
        ASSERT_TRUE(lyrics.Insert());
        m_lyrics = lyrics.id;
        ASSERT_TRUE(InsertSongRows(s_itemSong, s_itemSong + 1, m_lyrics));
        ClsSlide welcome;
        welcome.name = "Welcome";
        ASSERT_TRUE(welcome.Insert());
        m_slide = welcome.id;
    }

    // What the records give the item: "song <title>", "slide <name>", "folder <name>", or "-".
    static std::string Found(ClsServiceItemRecords const& records, ClsServiceItem const& item)
    {
        std::string found;
        if (ClsPointer<ClsSong> const song = records.Song(item))
            found += "song " + std::string(song->title);
        if (ClsPointer<ClsSlide> const slide = records.Slide(item))
            found += "slide " + std::string(slide->name);
        if (ClsPointer<ClsSlideFolder> const folder = records.Folder(item))
            found += "folder " + std::string(folder->name);
        return found.empty() ? "-" : found;
    }

    long long m_lyrics = 0; // the songs' lyric slide
    long long m_slide = 0;
};

TEST_F(ServiceItemRecordsTest, EachItemFindsTheRecordOfItsKind)
{
    struct Case {
        char const* what;
        long long idSong, idSlide, idSlideFolder; // idSlide -1: the free slide, -2: the songs' lyrics
        char const* found;
    };
    Case const cases[] = {
        { "a song", s_itemSong, 0, 0, "song Song 40" },
        { "the other song", s_itemSong + 1, 0, 0, "song Song 41" },
        { "a slide", 0, -1, 0, "slide Welcome" },
        { "a folder", 0, 0, s_itemFolder, "folder Notices" },
        { "a pause", 0, 0, 0, "-" },
        { "a song that is gone", 99, 0, 0, "-" },
        { "a slide that is gone", 0, 99, 0, "-" },
        { "a song's own lyric slide", 0, -2, 0, "-" },
        { "a song and a slide: the song", s_itemSong, -1, 0, "song Song 40" },
        { "a slide and a folder: the slide", 0, -1, s_itemFolder, "slide Welcome" },
    };
    ClsList<ClsPointer<ClsServiceItem>> items;
    for (Case const& c : cases)
        items.AddTail(ServiceItemOf(c.idSong,
            c.idSlide == -1       ? m_slide
                : c.idSlide == -2 ? m_lyrics
                                  : c.idSlide,
            c.idSlideFolder));

    StatementLog log;
    ClsServiceItemRecords const records(items);
    EXPECT_EQ(log.Count("SELECT"), 4u) << "songs, their lyrics, slides and folders";

    size_t index = 0;
    for (ClsPointer<ClsServiceItem> const& item : items) {
        Case const& c = cases[index++];
        EXPECT_EQ(Found(records, *item), c.found) << c.what;
    }
}

} // namespace
