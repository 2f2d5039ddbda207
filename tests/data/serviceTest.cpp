// Services with their items: stored, rewritten and deleted together, loaded for the signed-in user (or, on
// the list, the unowned ones when nobody is), compared item by item, exchanged as JSON and synchronised.
#include "data/service.h"
#include "tests/data/accountFixture.h"
#include "tests/data/schemaTables.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/data/serviceItems.h"

#include "core/formats/jsonPrinter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace {

// Song ids the fixture seeds through InsertSongs. The expected stored-item strings spell 40 and 41
// out literally, as in "0:40/-/-", so changing these means changing those strings too.
constexpr long long s_song = 40;
constexpr long long s_otherSong = 41;
// The expected strings "2:-/-/2" and the idSlideFolder filter value "2" repeat this id literally.
constexpr long long s_folder = 2; // a seeded folder

// Gives each test two stored users, the schema with two songs and one slide, and a session signed
// in as the first user, whose services the loads return.
class ServiceTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        m_user = StoreUser("planner");
        m_other = StoreUser("other");
        ASSERT_TRUE(StepTables({ &ClsSlideFolder::Upgrade, &ClsSlide::Upgrade, &ClsSong::Upgrade, &ClsService::Upgrade,
            &ClsServiceItem::Upgrade }));
        ASSERT_TRUE(InsertSongs(s_song, s_otherSong));
        ClsSlide slide;
        slide.name = "Welcome";
        ASSERT_TRUE(slide.Insert());
        m_slide = slide.id;
        // Loads only see the signed-in user's services, so services made with Morning() are
        // visible by default.
        SignIn(m_user);
    }

    // A service of the user with a song, a slide and a folder.
    ClsService Morning(long long idUser)
    {
        ClsService service;
        service.idUser = idUser;
        service.name = "Sunday morning";
        // ServiceItemOf takes song, slide and folder ids in that order, with 0 for none. These
        // three items are stored as "0:40/-/- 1:-/<slide>/- 2:-/-/2".
        service.items.AddTail(ServiceItemOf(s_song, 0, 0));
        service.items.AddTail(ServiceItemOf(0, m_slide, 0));
        service.items.AddTail(ServiceItemOf(0, 0, s_folder));
        return service;
    }

    // "sequence:song/slide/folder ..." of the stored items of the service, in sequence order.
    std::string StoredItems(long long idService)
    {
        // Each item becomes "sequence:song/slide/folder", with '-' for NULL through ifnull. The
        // inner ORDER BY fixes the order that group_concat joins them in. A song item at sequence
        // 0 gives "0:40/-/-".
        return Database().Scalar("SELECT group_concat(item, ' ') FROM (SELECT sequence || ':' || "
                                 "ifnull(idSong, '-') || '/' || ifnull(idSlide, '-') || '/' || "
                                 "ifnull(idSlideFolder, '-') AS item FROM ServiceItems WHERE idService = "
            + std::to_string(idService) + " ORDER BY sequence)");
    }

    // Returns a null pointer when the set cannot load the id, so callers can ASSERT_TRUE on the
    // result.
    static ClsPointer<ClsService> Reload(long long id)
    {
        ClsServiceSet set;
        ClsPointer<ClsService> service;
        return set.Load(id, service) ? service : ClsPointer<ClsService>();
    }

    ClsService Morning() { return Morning(m_user); }

    long long m_user = 0;
    long long m_other = 0;
    long long m_slide = 0;
};

TEST_F(ServiceTest, InsertStoresTheItemsNumberedAfreshUnderTheNewService)
{
    ClsService service = Morning();
    // A sequence set by hand to 9 still comes out as 0, so Insert numbers the items from 0 by list
    // position.
    service.items.GetHead()->data->sequence = 9;
    ASSERT_TRUE(service.Insert());
    EXPECT_EQ(StoredItems(service.id), "0:40/-/- 1:-/" + std::to_string(m_slide) + "/- 2:-/-/2");
    for (ClsPointer<ClsServiceItem> const& item : service.items)
        EXPECT_EQ(item->idService, service.id);

    ClsPointer<ClsService> loaded = Reload(service.id);
    ASSERT_TRUE(loaded);
    // The classes only offer !=, so EXPECT_FALSE on it asserts that the reloaded service equals
    // the one in memory.
    EXPECT_FALSE(*loaded != service);
}

TEST_F(ServiceTest, AnItemThatFailsLeavesNothingOfTheService)
{
    ClsService service = Morning();
    // No song 999 is seeded, so this item's row is refused after the service row and the earlier
    // items are written.
    service.items.AddTail(ServiceItemOf(999, 0, 0)); // no such song
    EXPECT_FALSE(service.Insert());
    // Both counts are zero, so the service row and its first three items went back with the failed
    // item.
    EXPECT_EQ(Database().Scalar("SELECT (SELECT COUNT(*) FROM Services) || ',' || (SELECT COUNT(*) FROM "
                                "ServiceItems)"),
        "0,0");
}

TEST_F(ServiceTest, NothingIsWrittenWhenTheTransactionCannotBegin)
{
    // A transaction the database layer does not know of makes its BEGIN fail.
    sqlite3* connection = Database().Get().GetConnection();
    // The raw BEGIN opens a transaction behind the database layer, so the layer's own BEGIN fails
    // as a nested one.
    ASSERT_EQ(sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    ClsService service = Morning();
    StatementLog log;
    EXPECT_FALSE(service.Insert());
    // No INSERT is logged, so Insert gives up before writing any row.
    EXPECT_EQ(log.Count("INSERT"), 0u);
    // Ends the raw transaction, so the connection is usable again after the test.
    sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

TEST_F(ServiceTest, UpdateBringsTheStoredItemsInLineWithThoseInMemory)
{
    ClsService service = Morning();
    ASSERT_TRUE(service.Insert());
    // The slide item's id is kept before its list node is removed, so the test can check that
    // Update deletes its row.
    long long const removed = service.items.GetHead()->next->data->id;

    // The screens drop the slide, add a song at the end and keep the sequences right themselves.
    service.name = "Sunday evening";
    service.items.Remove(service.items.GetHead()->next);
    // Update keeps sequences as given, so the folder item that was second is given sequence 1 by
    // hand, which shows up as "1:-/-/2".
    service.items.GetTail()->data->sequence = 1;
    ClsPointer<ClsServiceItem> added = ServiceItemOf(s_otherSong, 0, 0);
    added->sequence = 2;
    service.items.AddTail(added);
    ASSERT_TRUE(service.Update());

    EXPECT_EQ(StoredItems(service.id), "0:40/-/- 1:-/-/2 2:41/-/-");
    // The appended item is inserted by Update, which gives it an id and the service's id.
    EXPECT_EQ(added->idService, service.id);
    EXPECT_NE(added->id, 0);
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM ServiceItems WHERE id = " + std::to_string(removed)), "0");
    EXPECT_EQ(Database().Scalar("SELECT name FROM Services"), "Sunday evening");
    ClsPointer<ClsService> loaded = Reload(service.id);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(*loaded != service);

    // A failing item takes the name change back with it.
    service.name = "Never stored";
    service.items.AddTail(ServiceItemOf(999, 0, 0));
    // Song 999 makes the update fail. The checks that follow show that the rename and the existing
    // items stay as they were, so the whole update runs as one unit.
    EXPECT_FALSE(service.Update());
    EXPECT_EQ(Database().Scalar("SELECT name FROM Services"), "Sunday evening");
    EXPECT_EQ(StoredItems(service.id), "0:40/-/- 1:-/-/2 2:41/-/-");

    ClsService unstored = Morning();
    // A service never inserted has id 0 and cannot be updated.
    EXPECT_FALSE(unstored.Update());
}

TEST_F(ServiceTest, DeleteRemovesTheItemsAndTheService)
{
    ClsService kept = Morning();
    ClsService removed = Morning();
    ASSERT_TRUE(kept.Insert() && removed.Insert());
    ASSERT_TRUE(removed.Delete());
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Services"), "1");
    EXPECT_EQ(
        Database().Scalar("SELECT COUNT(*) FROM ServiceItems WHERE idService = " + std::to_string(removed.id)), "0");
    // The three items of the kept service remain; only the deleted service's items are gone.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM ServiceItems"), "3");
}

TEST_F(ServiceTest, LoadsSeeTheSignedInUsersServicesOrTheUnownedOnes)
{
    ClsService mine = Morning(m_user);
    ClsService theirs = Morning(m_other);
    ClsService unowned = Morning(0);
    unowned.name = "Shared";
    ASSERT_TRUE(mine.Insert() && theirs.Insert() && unowned.Insert());

    ClsServiceList list;
    // Unscoped, the OR 1 = 1 would match every service. Only the signed-in user's service comes
    // back, so the user's scope wraps the whole where text.
    ASSERT_TRUE(list.Load("name LIKE 'Nothing%' OR 1 = 1", "name"));
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_FALSE(*list.GetHead()->data != mine);
    ClsServiceSet set;
    ASSERT_TRUE(set.Load(ClsString()));
    ASSERT_EQ(set.GetCount(), 1u);
    EXPECT_TRUE(set.Lookup(mine.id));

    // Signed out, the list shows only services without an owner, while the set shows none at all.
    SignIn(0);
    ClsServiceList shared;
    ASSERT_TRUE(shared.Load(ClsString(), ClsString()));
    ASSERT_EQ(shared.GetCount(), 1u);
    EXPECT_FALSE(*shared.GetHead()->data != unowned);
    // The list loads each service's items with it.
    EXPECT_EQ(shared.GetHead()->data->items.GetCount(), 3u);
    ClsServiceSet none;
    ASSERT_TRUE(none.Load(ClsString()));
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(ServiceTest, UnownedServicesMadeBeforeRegistrationMoveOutOfTheServersRangeWithTheirItems)
{
    // Client number 0 stands for a computer without a registered number, which has no range to
    // move rows to.
    UseClient(0);
    ClsService unowned = Morning(0);
    ClsService mine = Morning(m_user);
    ASSERT_TRUE(unowned.Insert() && mine.Insert());
    std::string const unownedItems = StoredItems(unowned.id);
    std::string const everything = "SELECT group_concat(id, ' ') FROM (SELECT id FROM Services UNION ALL SELECT "
                                   "id || '@' || idService FROM ServiceItems)";
    std::string const before = Database().Scalar(everything);
    ASSERT_TRUE(ClsService::MoveOutOfServerRange());
    EXPECT_EQ(Database().Scalar(everything), before) << "an unregistered computer has no other range";

    UseClient(5);
    // With client 5, the unowned service takes the first id of that client's range, (5 << 32) + 1
    // = 21474836481. Its three items move with it and keep their sequences and targets.
    ASSERT_TRUE(ClsService::MoveOutOfServerRange());
    long long const moved = std::stoll(Database().Scalar("SELECT id FROM Services WHERE idUser IS NULL"));
    EXPECT_EQ(moved, (5LL << 32) + 1);
    EXPECT_EQ(StoredItems(moved), unownedItems);
    EXPECT_EQ(Database().Scalar(
                  "SELECT count(*) FROM ServiceItems WHERE idService = " + std::to_string(moved) + " AND id >> 32 = 5"),
        "3");
    // A service with an owner keeps its id and items.
    EXPECT_EQ(StoredItems(mine.id), "0:40/-/- 1:-/" + std::to_string(m_slide) + "/- 2:-/-/2") << "owned rows stay";
    EXPECT_EQ(Database().Scalar("SELECT count(*) FROM pragma_foreign_key_check"), "0");

    // The server's service of the freed id is stored beside it.
    ClsService served = Morning();
    // The id the move freed can now take the server's copy of the service, and item id 1 alongside
    // it.
    served.id = unowned.id;
    served.items.GetHead()->data->id = 1;
    EXPECT_TRUE(served.Insert()) << served.GetError();
}

// Rows numbered under a number the computer could not use lie where its ids wrapped: 2^33 + 1 into computer 1's range,
// 2^31 below every positive id. Once the computer has a number of its own, each service there, its owner's or not, and
// each item move into its range. Where the number wrapped into the server's range, or into the computer's own, the
// rows stay.
TEST_F(ServiceTest, ServicesNumberedUnderANumberTheComputerCouldNotUseMoveIntoItsRange)
{
    // Each case pairs a client number the rows were made under with whether they should move to
    // client 5's range.
    struct {
        long long number;
        bool moves;
    } const cases[] = {
        { 8589934593LL, true },
        { 2147483648LL, true },
        { 4294967296LL, false },
        { (1LL << 33) + 5, false },
    };
    std::string const rows = "SELECT group_concat(id, ' ') FROM (SELECT id FROM Services UNION ALL SELECT id || '@' || "
                             "idService FROM ServiceItems)";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.number);
        // The shift runs unsigned so that bits past 64 drop off, and the cast back gives the
        // wrapped id. For 2^33 + 1, the shift leaves 2^32 and the first id is 2^32 + 1. For 2^31,
        // the shift gives the sign bit, and the first id is the lowest long long plus one.
        long long const first = static_cast<long long>(static_cast<unsigned long long>(c.number) << 32) + 1;
        std::string const service = std::to_string(first);
        // Each case starts from empty tables: an owned service, an unowned one, and one item of
        // the owned service, all numbered from the wrapped first id.
        Database().Execute("DELETE FROM ServiceItems; DELETE FROM Services; INSERT INTO Services VALUES (" + service
            + ", " + std::to_string(m_user) + ", 'Wedding'); INSERT INTO Services VALUES (" + std::to_string(first + 1)
            + ", NULL, 'Rehearsal'); INSERT INTO ServiceItems (id, idService, sequence) VALUES ("
            + std::to_string(first + 2) + ", " + service + ", 0)");
        std::string const before = Database().Scalar(rows);
        UseClient(0);
        ASSERT_TRUE(ClsService::MoveOutOfRangeOf(c.number));
        EXPECT_EQ(Database().Scalar(rows), before) << "a computer without a number has no range to move them to";

        UseClient(5);
        ASSERT_TRUE(ClsService::MoveOutOfRangeOf(c.number));
        long long const own = (5LL << 32) + 1;
        // Rows that move become own and own + 1 for the services, and own@own for the item,
        // because items are numbered in their own table. Rows that don't move match the snapshot
        // exactly.
        EXPECT_EQ(Database().Scalar(rows),
            c.moves ? std::to_string(own) + " " + std::to_string(own + 1) + " " + std::to_string(own) + "@"
                    + std::to_string(own)
                    : before);
        EXPECT_EQ(Database().Scalar("SELECT count(*) FROM pragma_foreign_key_check"), "0");
    }
}

// A single HTTP filter parameter, whether ClsServiceSet::Load accepts it, and which of the two
// stored services it selects.
struct ServiceFilterCase {
    char const* name;
    std::string value;
    bool accepted;
    char const* found; // "mine", "other", "both" or "none"
};

TEST_F(ServiceTest, ContentFiltersSelectServicesThroughTheirItems)
{
    ClsService mine = Morning();
    ClsService other;
    other.idUser = m_user;
    other.name = "Evening";
    other.items.AddTail(ServiceItemOf(s_otherSong, 0, 0));
    ASSERT_TRUE(mine.Insert() && other.Insert());

    // "name" matches any part of the name regardless of case: "even" finds "Evening", and "n"
    // finds both. Item columns select services through their items. An id value with extra SQL and
    // the "sequence" column are both refused.
    ServiceFilterCase const cases[] = {
        { "idSong", "40", true, "mine" },
        { "idSong", "41", true, "other" },
        { "idSlide", std::to_string(m_slide), true, "mine" },
        { "idSlideFolder", "2", true, "mine" },
        { "idSlideFolder", "3", true, "none" },
        { "name", "even", true, "other" },
        { "name", "n", true, "both" },
        { "idSong", "40 OR 1=1", false, "none" },
        { "sequence", "0", false, "none" },
    };
    for (ServiceFilterCase const& c : cases) {
        ClsList<ClsHttpParameter> parameters = Parameters({ { c.name, c.value.c_str() } });
        ClsServiceSet set;
        // A refused filter makes Load return false and the set stays without either service.
        EXPECT_EQ(set.Load(parameters), c.accepted) << c.name << "=" << c.value;
        std::string found = set.Lookup(mine.id) ? (set.Lookup(other.id) ? "both" : "mine")
                                                : (set.Lookup(other.id) ? "other" : "none");
        EXPECT_EQ(found, c.found) << c.name << "=" << c.value;
    }
}

TEST_F(ServiceTest, ServicesWhoseItemsDifferOnlyInOrderDiffer)
{
    ClsService a = Morning();
    // The copy holds the same item pointers, so the two compare equal.
    ClsService b = a; // shares the item records
    EXPECT_FALSE(a != b);
    b.items = ClsServiceItemList();
    for (ClsPointer<ClsServiceItem> const& item : a.items)
        b.items.AddHead(ClsPointer<ClsServiceItem>(new ClsServiceItem(*item)));
    EXPECT_TRUE(a != b);
    b.items.RemoveAll();
    EXPECT_TRUE(a != b);
    a.items.RemoveAll();
    // Two services without items compare equal again.
    EXPECT_FALSE(a != b);
}

TEST_F(ServiceTest, TheServersServicesReplaceTheStoredOnesItemByItem)
{
    ClsService changed = Morning();
    ClsService removed = Morning();
    removed.name = "Removed";
    ASSERT_TRUE(changed.Insert() && removed.Insert());

    // The server's version: the first service with its slide and folder swapped, the song removed and a new
    // song added; the second gone; a new service with one item.
    ClsService received = changed;
    received.name = "Renamed";
    received.items = ClsServiceItemList();
    // Copies the item, keeping its id, and gives it a new position. The stored item is then
    // rewritten in place instead of being added as a new one.
    auto copy = [](ClsPointer<ClsServiceItem> const& item, long sequence) {
        ClsPointer<ClsServiceItem> moved(new ClsServiceItem(*item));
        moved->sequence = sequence;
        return moved;
    };
    received.items.AddTail(copy(changed.items.GetTail()->data, 0));
    received.items.AddTail(copy(changed.items.GetHead()->next->data, 1));
    ClsPointer<ClsServiceItem> added = ServiceItemOf(s_otherSong, 0, 0);
    added->sequence = 2;
    received.items.AddTail(added);
    ClsService created;
    created.idUser = m_user;
    created.name = "New";
    created.items.AddTail(ServiceItemOf(s_song, 0, 0));

    ClsJson json;
    json.SetCount(2);
    // Both services go into a two-element JSON array, which the other set reads back as the
    // server's side.
    ASSERT_TRUE(received.ToJson(json[0ul]) && created.ToJson(json[1ul]));
    ClsServiceSet other;
    ASSERT_TRUE(other.FromJson(json));
    ClsServiceSet mine;
    ASSERT_TRUE(mine.Load(ClsString()));
    // CanSync is checked first, then Sync applies the server's set to the stored one with syncAll.
    ASSERT_TRUE(mine.CanSync(other, syncAll));
    ASSERT_TRUE(mine.Sync(other, syncAll));

    ClsServiceSet now;
    ASSERT_TRUE(now.Load(ClsString()));
    ASSERT_EQ(now.GetCount(), 2u);
    // The service absent from the server's set is deleted.
    EXPECT_FALSE(now.Lookup(removed.id));
    ClsPointer<ClsService> const* renamed = now.Lookup(changed.id);
    ASSERT_TRUE(renamed);
    EXPECT_STREQ((*renamed)->name, "Renamed");
    EXPECT_EQ(StoredItems(changed.id), "0:-/-/2 1:-/" + std::to_string(m_slide) + "/- 2:41/-/-");
    // Four items remain: three under the renamed service and one under the new one. The deleted
    // service's items went with it.
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM ServiceItems"), "4");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM Services WHERE name = 'New'"), "1");
}

TEST_F(ServiceTest, JsonItemsThatAreNotAnArrayLeaveNoItems)
{
    ClsService service = Morning();
    ClsJson json;
    ASSERT_TRUE(service.ToJson(json));
    ClsString text;
    ClsJsonPrinter().Print(json, text, false);
    ClsService read;
    ASSERT_TRUE(read.FromJson(json));
    // The printed JSON is streamed only when the round trip fails, to show what was read.
    EXPECT_FALSE(read != service) << text;

    json.AddObject("items", ClsJson("not a list"));
    // Items that are not an array don't fail the read; they just leave the service without items.
    ASSERT_TRUE(read.FromJson(json));
    EXPECT_TRUE(read.items.IsEmpty());
}

TEST_F(ServiceTest, ItemsOfAnOlderDatabaseKeepEverythingAndNameNoFolder)
{
    Database().Execute("DROP TABLE ServiceItems");
    // Rebuilds the items table at schema version 1, which has no idSlideFolder column, then fills
    // it with rows in that older shape.
    ASSERT_TRUE(ClsServiceItem::Upgrade(0, 1));
    Database().Execute("INSERT INTO Services (id, idUser, name) VALUES (7, NULL, 'Old');"
                       "INSERT INTO ServiceItems (id, idService, sequence, idSong, idSlide) VALUES "
                       "(70, 7, 0, 40, NULL), (71, 7, 1, NULL, "
        + std::to_string(m_slide) + ")");
    EXPECT_TRUE(ClsServiceItem::Upgrade(1, 2));
    // After the remaining steps the rows keep every column. The upgrade leaves no TempServiceItems
    // table behind and foreign key enforcement switched on.
    ASSERT_TRUE(ClsServiceItem::Upgrade(2, 3));
    EXPECT_EQ(StoredItems(7), "0:40/-/- 1:-/" + std::to_string(m_slide) + "/-");
    EXPECT_EQ(Database().Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'TempServiceItems'"), "0");
    EXPECT_EQ(Database().Scalar("PRAGMA foreign_keys"), "1");
}

// What stops the delete of a song or a slide: every service holding it counts, and those the lists show (the
// signed-in account's, or signed out the unowned ones) are named, by name.
TEST_F(ServiceTest, HoldingCountsEveryServiceOfTheRecordAndNamesThoseTheListsShow)
{
    // ASSERT_TRUE inside the lambda only returns from the lambda, and records the failure for the
    // test.
    auto store = [](long long idUser, char const* name, ClsPointer<ClsServiceItem> item) {
        ClsService service;
        service.idUser = idUser;
        service.name = name;
        service.items.AddTail(item);
        ASSERT_TRUE(service.Insert()) << service.GetError();
    };
    // The first user's morning service holds the song and the slide, so the song is in three
    // services and the slide in two.
    ASSERT_TRUE(Morning().Insert());
    store(m_user, "Easter", ServiceItemOf(s_song));
    store(m_other, "Their Sunday", ServiceItemOf(s_song));
    store(0, "Shared evening", ServiceItemOf(0, m_slide));

    struct Case {
        char const* name;
        long long signedIn;
        char const* column;
        long long id;
        std::string used; // count: names
    } const cases[] = {
        { "a song, signed in", m_user, "idSong", s_song, "3: Easter, Sunday morning" },
        { "a slide, signed in", m_user, "idSlide", m_slide, "2: Sunday morning" },
        { "a song in none", m_user, "idSong", s_otherSong, "0: " },
        { "a song, signed out", 0, "idSong", s_song, "3: " },
        { "a slide, signed out", 0, "idSlide", m_slide, "2: Shared evening" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SignIn(c.signedIn);
        ClsServiceUse use;
        // The count starts at a wrong value, so the check shows that Holding sets it.
        use.count = 99;
        ASSERT_TRUE(ClsService::Holding(c.column, c.id, use));
        // Formats the result as "count: a, b", or "count: " when no service is named.
        std::string used = std::to_string(use.count) + ":";
        for (ClsString const& name : use.names)
            used += std::string(used.back() == ':' ? " " : ", ") + static_cast<char const*>(name);
        if (use.names.IsEmpty())
            used += " ";
        EXPECT_EQ(used, c.used);
    }
}

TEST_F(ServiceTest, AServiceBelongsToItsUser)
{
    ClsDataObjectBase::setServer(true);
    // On the server only the owner may change a service; unowned services can't be changed either.
    EXPECT_TRUE(Morning(m_user).canChange());
    EXPECT_FALSE(Morning(m_other).canChange());
    EXPECT_FALSE(Morning(0).canChange());
    ClsDataObjectBase::setServer(false);
    // On a client any service may be changed. The server flag is cleared before this check.
    EXPECT_TRUE(Morning(m_other).canChange());
}

} // namespace
