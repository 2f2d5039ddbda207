// The record template and the set template where a permission, a JSON read or a write has to fail, on the
// probe record. The templates over a real table with seed rows are tested on the currencies
// (tests/data/dataObjectTemplatesTest.cpp).
#include "tests/support/core/probeRecord.h"
#include "tests/support/core/storageFixture.h"

#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Printed(ClsJson const& json)
{
    ClsString text;
    ClsJsonPrinter().Print(json, text, false);
    return std::string(text);
}

class RecordTemplatesTest : public StorageFixture { };

TEST_F(RecordTemplatesTest, RecordDefaultsAllowEveryChangeOutsideServerMode)
{
    ClsProbe probe;
    EXPECT_TRUE(probe.canInsert());
    EXPECT_TRUE(probe.canUpdate());
    EXPECT_TRUE(probe.canDelete());
    EXPECT_TRUE(probe.canSync());
    probe.refuseUpdate = true;
    EXPECT_FALSE(probe.canSync()); // follows canUpdate()
    ClsDataObjectBase::setServer(true);
    EXPECT_FALSE(ClsProbe().canInsert());
}

TEST_F(RecordTemplatesTest, CanSyncAsksEachSideTheQuestionItsChangeNeeds)
{
    ASSERT_TRUE(ClsProbe::Upgrade(0, 1));
    ClsPointer<ClsProbe> stored(new ClsProbe);
    ASSERT_TRUE(stored->Insert());
    ClsProbeSet mine;
    mine.SetAt(stored->id, stored);
    ClsProbeSet other;
    ClsPointer<ClsProbe> copy(new ClsProbe(*stored));
    other.SetAt(copy->id, copy);

    stored->refuseUpdate = true;
    EXPECT_FALSE(mine.CanSync(other, syncUpdate));
    EXPECT_TRUE(mine.CanSync(other, syncInsert | syncDelete));
    stored->refuseUpdate = false;
    copy->refuseUpdate = true; // the other side's record is asked too
    EXPECT_FALSE(mine.CanSync(other, syncUpdate));

    stored->refuseDelete = true;
    ClsProbeSet none;
    EXPECT_FALSE(mine.CanSync(none, syncDelete));
    EXPECT_TRUE(mine.CanSync(none, syncUpdate));
}

TEST_F(RecordTemplatesTest, SetJsonArrayWithAFailingRecordLeavesTheSetEmpty)
{
    ClsJson received;
    ClsString error;
    ASSERT_TRUE(ClsJsonParser().Parse("[{\"id\":1},{\"id\":2,\"fail\":true},{\"id\":3}]", received, error));
    ClsProbeSet set;
    ClsPointer<ClsProbe> held(new ClsProbe);
    set.SetAt(9, held);
    EXPECT_FALSE(set.FromJson(received));
    EXPECT_EQ(set.GetCount(), 0u);

    // Anything but an array is no record at all.
    set.SetAt(9, held);
    EXPECT_TRUE(set.FromJson(ClsJson("text")));
    EXPECT_EQ(set.GetCount(), 0u);
}

struct JsonTextCase {
    char const* text;
    bool read;
    std::vector<long long> ids; // the set afterwards, which already held id 1
};

TEST_F(RecordTemplatesTest, SetJsonTextAddsRecordsWithIdsToWhatItHolds)
{
    JsonTextCase const cases[] = {
        { "{\"id\":7,\"name\":\"Seven\"}", true, { 1, 7 } },
        { "{\"name\":\"No id\"}", true, { 1 } },
        { "[{\"id\":7},{\"name\":\"No id\"},{\"id\":8}]", true, { 1, 7, 8 } },
        { "[{\"id\":7},{\"id\":8,\"fail\":true},{\"id\":9}]", false, { 1, 7 } },
        { "[{\"id\":7}", false, { 1 } },
    };
    for (JsonTextCase const& c : cases) {
        ClsProbeSet set;
        set.SetAt(1, ClsPointer<ClsProbe>(new ClsProbe));
        EXPECT_EQ(set.FromJson(ClsString(c.text)), c.read) << c.text;
        std::vector<long long> ids;
        set.ForEach([&](long long id, ClsPointer<ClsProbe> const&) {
            ids.push_back(id);
            return true;
        });
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << c.text;
    }
}

TEST_F(RecordTemplatesTest, SetToJsonIsAnArrayOrNullWhenARecordFails)
{
    ClsProbeSet set;
    ClsJson empty = set.ToJson();
    EXPECT_EQ(empty.GetType(), ClsJson::jsonArray);
    EXPECT_EQ(Printed(empty), "[]");

    ClsPointer<ClsProbe> first(new ClsProbe);
    ClsPointer<ClsProbe> second(new ClsProbe);
    first->id = 1;
    second->id = 2;
    set.SetAt(1, first);
    set.SetAt(2, second);
    EXPECT_EQ(set.ToJson().GetCount(), 2u);
    second->failToJson = true;
    EXPECT_EQ(set.ToJson().GetType(), ClsJson::jsonNull);
}

} // namespace
