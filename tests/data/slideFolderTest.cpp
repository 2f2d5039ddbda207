/*
 * Tests ClsSlideFolder records and their two collections, ClsSlideFolderList and
 * ClsSlideFolderSet, against the SlideFolders table that SetUp creates along with the song tables.
 * The cases cover the six seeded shared folders, per-client id generation, how a zero parent is
 * stored, which filter parameters become a WHERE clause, that a failed load keeps what a
 * collection held, and which schema steps act.
 */
#include "data/slideFolder.h"
#include "tests/data/schemaTables.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class SlideFolderTest : public RecordFixture {
protected:
    // If table creation fails, the test stops in setup.
    void SetUp() override
    {
        RecordFixture::SetUp();
        ASSERT_TRUE(CreateSlideAndSongTables());
    }
};

TEST_F(SlideFolderTest, ANewDatabaseHoldsTheSixSharedTopLevelFolders)
{
    char const* const names[] = { "Bible Verses", "Notices", "Sermon Notes", "Song Lyrics", "Prayers", "Other" };
    ClsSlideFolderList list;
    // An empty filter loads every folder, ordered by id.
    ASSERT_TRUE(list.Load(ClsString(), "id"));
    ASSERT_EQ(list.GetCount(), 6u);
    long long id = 1;
    for (ClsPointer<ClsSlideFolder> const& folder : list) {
        EXPECT_EQ(folder->id, id);
        EXPECT_STREQ(folder->name, names[id - 1]);
        // The seeded rows hold a NULL parent and owner, which load as 0.
        EXPECT_EQ(folder->idParent, 0);
        EXPECT_EQ(folder->idUser, 0);
        id++;
    }
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM SlideFolders WHERE idParent IS NULL AND idUser IS NULL"), "6");
}

TEST_F(SlideFolderTest, ANewFolderTakesItsIdFromTheGeneratorNotTheNextRowNumber)
{
    // With client 3, the new id carries the client number in the high 32 bits and 1 in the low
    // bits for this first folder, giving (3 << 32) + 1.
    UseClient(3);
    ClsSlideFolder folder;
    folder.name = "Christmas";
    folder.idParent = 2;
    ASSERT_TRUE(folder.Insert());
    EXPECT_EQ(folder.id, (3LL << 32) + 1);

    // Moving it to the top level stores NULL, not 0; its owner is never rewritten.
    ClsSlideFolder moved = folder;
    moved.idParent = 0;
    moved.idUser = 9;
    ASSERT_TRUE(moved.Update());
    std::string row
        = "SELECT quote(idParent) || ',' || quote(idUser) FROM SlideFolders WHERE id = " + std::to_string(folder.id);
    // quote() shows NULL as the bare word, which tells it apart from 0 or an empty string.
    EXPECT_EQ(Database().Scalar(row), "NULL,NULL");
}

TEST_F(SlideFolderTest, FiltersSelectALevelOrAPrefixAndRefuseOtherNames)
{
    ClsSlideFolder child;
    child.name = "Notices for Easter";
    child.idParent = 2;
    UseClient(1);
    ASSERT_TRUE(child.Insert());

    struct Case {
        std::initializer_list<ClsHttpParameter> parameters;
        char const* where;
        size_t found;
    };
    // Counts include the child: the top level still holds six, parent 2 holds only the child, and
    // the prefix matches both "Notices" and "Notices for Easter".
    Case const cases[] = {
        { { { "idParent", "" } }, "idParent IS NULL", 6 },
        { { { "idParent", "2" } }, "idParent = 2", 1 },
        { { { "name", "Notices" } }, "name LIKE 'Notices%'", 2 },
        { { { "name", "Notices" }, { "idParent", "" } }, "name LIKE 'Notices%' AND idParent IS NULL", 1 },
        { { { "idUser", "" } }, "", 0 },
        { { { "colour", "red" } }, "", 0 },
    };
    for (Case const& c : cases) {
        ClsList<ClsHttpParameter> parameters = Parameters(c.parameters);
        ClsString where;
        // The WHERE text is built on its own first; refused names leave it empty.
        bool accepted = ClsSlideFolder::ProcessFilterParameters(parameters, where);
        EXPECT_STREQ(where, c.where);
        ClsSlideFolderSet set;
        // Loading from the same parameters succeeds exactly when the filter was accepted; a
        // refused filter loads nothing and reports Bad Request.
        EXPECT_EQ(set.Load(parameters), accepted) << c.where;
        EXPECT_EQ(set.GetCount(), c.found) << c.where;
        if (!accepted) {
            EXPECT_STREQ(set.GetError(), "Bad Request");
        }
    }
}

TEST_F(SlideFolderTest, ALoadReplacesWhatTheSetHeldUnlessItFails)
{
    ClsSlideFolderSet set;
    // The second load replaces the first, leaving only ids 5 and 6.
    ASSERT_TRUE(set.Load("id <= 3"));
    ASSERT_TRUE(set.Load("id > 4"));
    EXPECT_EQ(set.GetCount(), 2u);
    EXPECT_TRUE(set.Lookup(5) && set.Lookup(6));

    // An unknown column makes the query fail: the error is set and the two folders from before
    // stay.
    EXPECT_FALSE(set.Load("no_such_column = 1"));
    EXPECT_STREQ(set.GetError(), "Failed to load SlideFolders");
    EXPECT_EQ(set.GetCount(), 2u);

    ClsSlideFolderList list;
    ASSERT_TRUE(list.Load("id <= 3", "id DESC"));
    ASSERT_TRUE(list.Load("id > 4", "id DESC"));
    ASSERT_EQ(list.GetCount(), 2u);
    // The order text is applied, so descending by id puts 6 at the head.
    EXPECT_EQ(list.GetHead()->data->id, 6);
    // An order by an unknown column fails and keeps the list as it was.
    EXPECT_FALSE(list.Load(ClsString(), "nothing"));
    EXPECT_EQ(list.GetCount(), 2u);
}

TEST_F(SlideFolderTest, OnlyTheStepToVersionTwoDoesAnything)
{
    // Every step except 1 to 2 succeeds without touching the six seeded rows.
    for (long from : { 0L, 2L, 3L, 4L })
        EXPECT_TRUE(ClsSlideFolder::Upgrade(from, from + 1)) << from;
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM SlideFolders"), "6");
    // The table exists already: the step that creates it fails.
    EXPECT_FALSE(ClsSlideFolder::Upgrade(1, 2));
}

} // namespace
