// Usage events: the table that arrives with version 4, the JSON the client posts (the payload as a string),
// the server's listing filter, and stored events that are never changed.
#include "data/appEvent.h"
#include "tests/data/accountFixture.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/core/statementLog.h"

#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class AppEventTest : public AccountFixture {
protected:
    // Returns an unsaved event with every text field filled and a fixed time. Tests copy it and
    // vary one field, and the payload is itself JSON text.
    static ClsAppEvent Started()
    {
        ClsAppEvent event;
        event.datetime = ClsDateTime(2024, 3, 10, 9, 15, 0);
        event.event = "app_started";
        event.anonymousId = "ANONYMOUSINSTALLATIO";
        event.appSessionId = "THISRUNOFTHEPROGRAMX";
        event.platform = "Linux";
        event.appVersion = "1.0";
        event.payload = "{\"recordedAfterRestart\":true}";
        return event;
    }
};

TEST_F(AppEventTest, TheTableArrivesWithVersionFourAndItsThreeIndexes)
{
    StatementLog log;
    // Upgrades from versions 0, 1, 2 and 4 issue no statement at all; only the step from 3 to 4
    // creates anything.
    for (long from : { 0L, 1L, 2L, 4L })
        EXPECT_TRUE(ClsAppEvent::Upgrade(from, from + 1)) << from;
    EXPECT_TRUE(log.Statements().empty());

    ASSERT_TRUE(ClsAppEvent::Upgrade(3, 4));
    // sqlite_master lists the table under its own name and each index under the index's name.
    // Sorted and joined, that gives the table followed by its three indexes.
    EXPECT_EQ(Database().Scalar("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE tbl_name = "
                                "'AppEvents' ORDER BY name)"),
        "AppEvents,AppEvents_anonymousId,AppEvents_datetime,AppEvents_event");
}

TEST_F(AppEventTest, JsonCarriesThePayloadAsAStringAndAbsentValuesAsNull)
{
    ClsAppEvent event = Started();
    ClsJson json;
    ASSERT_TRUE(event.ToJson(json));
    EXPECT_EQ(json["payload"].GetType(), ClsJson::jsonString);
    EXPECT_STREQ(json["payload"].GetString(), "{\"recordedAfterRestart\":true}");
    EXPECT_EQ(json["idUser"].GetType(), ClsJson::jsonNull);
    EXPECT_EQ(json["received"].GetType(), ClsJson::jsonNull);
    EXPECT_STREQ(json["datetime"].GetString(), "2024-03-10T09:15:00Z");
    // Twelve keys, counting the ones whose value is null, so an absent value is still written out.
    EXPECT_EQ(json.GetMap().GetCount(), 12u);

    // A sender that posts the payload as an object has it kept as its compact text.
    ClsJson posted;
    ClsString error;
    ASSERT_TRUE(ClsJsonParser().Parse(
        "{\"event\":\"app_closed\",\"payload\":{ \"seconds\" : 12 },\"idClient\":7}", posted, error))
        << error;
    // read starts from a filled event, so the checks below show that FromJson also clears fields
    // the JSON lacks: datetime becomes null and platform becomes empty.
    ClsAppEvent read = Started();
    ASSERT_TRUE(read.FromJson(posted));
    EXPECT_STREQ(read.event, "app_closed");
    // The posted object is kept as compact text: the spaces around the colon and inside the braces
    // are dropped.
    EXPECT_STREQ(read.payload, "{\"seconds\":12}");
    EXPECT_EQ(read.idClient, 7);
    EXPECT_TRUE(read.datetime.IsNull());
    EXPECT_STREQ(read.platform, "");
}

TEST_F(AppEventTest, TheListingFilterQuotesItsValuesAndSkipsOtherParameters)
{
    ClsList<ClsHttpParameter> parameters
        = Parameters({ { "event", "app_started" }, { "page", "2" }, { "since", "2024-01-01" } });
    ClsString where;
    ASSERT_TRUE(ClsAppEvent::ProcessFilterParameters(parameters, where));
    EXPECT_STREQ(where, "event = 'app_started' AND datetime > '2024-01-01'");

    ClsList<ClsHttpParameter> hostile = Parameters({ { "anonymousId", "x' OR '1'='1" }, { "upto", "2025-01-01" } });
    where = ClsString();
    ASSERT_TRUE(ClsAppEvent::ProcessFilterParameters(hostile, where));
    // Each single quote in the value is doubled, so the whole value stays one SQL string literal
    // and its OR never becomes a condition.
    EXPECT_STREQ(where, "anonymousId = 'x'' OR ''1''=''1' AND datetime <= '2025-01-01'");

    // Run against stored events: only the matching one, and the quote finds nothing.
    ASSERT_TRUE(ClsAppEvent::Upgrade(3, 4));
    ClsAppEvent started = Started();
    ClsAppEvent old = Started();
    // old falls before the since date and closed has another event name, so only started matches
    // both filters.
    old.datetime = ClsDateTime(2023, 12, 31, 23, 0, 0);
    ClsAppEvent closed = Started();
    closed.event = "app_closed";
    ASSERT_TRUE(started.Insert() && old.Insert() && closed.Insert());
    ClsAppEventSet found;
    ASSERT_TRUE(found.Load(parameters));
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_TRUE(found.Lookup(started.id));
    ClsAppEventSet none;
    // No stored anonymousId equals the quoted text, so this load succeeds with no rows.
    ASSERT_TRUE(none.Load(hostile));
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST_F(AppEventTest, OnTheServerAUserListsOnlyTheirOwnEvents)
{
    ASSERT_TRUE(ClsAppEvent::Upgrade(3, 4));
    long long const anna = StoreUser("anna");
    long long const ben = StoreUser("ben");
    ClsAppEvent annas = Started();
    annas.idUser = anna;
    ClsAppEvent bens = Started();
    bens.idUser = ben;
    ClsAppEvent anonymous = Started();
    ASSERT_TRUE(annas.Insert() && bens.Insert() && anonymous.Insert());

    ClsAppEventSet all;
    ASSERT_TRUE(all.Load(ClsString()));
    // In client mode the load is not limited by user, so all three events come back, the anonymous
    // one included.
    EXPECT_EQ(all.GetCount(), 3u);

    ClsDataObjectBase::setServer(true);
    SignIn(anna);
    ClsAppEventSet own;
    // On the server even a where text that is always true yields only the signed-in user's event.
    ASSERT_TRUE(own.Load("1=1 OR 1=1"));
    EXPECT_EQ(Ids(own), (std::set<long long> { annas.id }));
    SignIn(0);
    ClsAppEventSet nobodys;
    ASSERT_TRUE(nobodys.Load(ClsString()));
    EXPECT_TRUE(nobodys.IsEmpty());
}

TEST_F(AppEventTest, AStoredEventIsNeverChangedOrRemoved)
{
    ASSERT_TRUE(ClsAppEvent::Upgrade(3, 4));
    ClsAppEvent event = Started();
    // An empty ip, stored by the insert below to show it is kept as '' and not as NULL; idUser was
    // never set and is stored as NULL.
    event.ip = "";
    ASSERT_TRUE(event.canInsert());
    ASSERT_TRUE(event.Insert());
    // Empty texts are stored as they are, not as NULL; absent references are NULL.
    EXPECT_EQ(Database().Scalar("SELECT quote(ip) || ',' || quote(idUser) FROM AppEvents"), "'',NULL");

    ClsAppEvent changed = event;
    changed.event = "app_crashed";
    // The log shows that the refused Update and Delete issue no statement at all.
    StatementLog log;
    EXPECT_FALSE(changed.Update());
    EXPECT_FALSE(event.Delete());
    EXPECT_TRUE(log.Statements().empty());
    EXPECT_FALSE(event.Sync(changed));
    EXPECT_FALSE(event.canUpdate());
    EXPECT_FALSE(event.canDelete());
    EXPECT_FALSE(event.canSync());
    EXPECT_EQ(Database().Scalar("SELECT event FROM AppEvents"), "app_started");
}

} // namespace
