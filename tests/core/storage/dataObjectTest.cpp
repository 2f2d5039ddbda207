#include "core/storage/dataObject.h"
#include "core/formats/json.h"
#include "tests/support/core/assertions.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A record class that answers nothing of its own.
class PlainRecord : public ClsDataObjectBase {
public:
    void Fail(char const* text) { m_strError = text; }
};

class LockedRecord : public ClsDataObjectBase {
public:
    bool canChange() override { return false; }
};

// What a server-side record does to let its own changes through.
class ServerWritableRecord : public ClsDataObjectBase {
public:
    bool canChange() override { return true; }
};

// Server mode is process-wide: every test leaves the program a client again.
class DataObjectTest : public testing::Test {
protected:
    void TearDown() override { ClsDataObjectBase::setServer(false); }
};

TEST_F(DataObjectTest, AnswersPermissionsThroughCanChange)
{
    struct Case {
        char const* name;
        bool server;
        std::unique_ptr<ClsDataObjectBase> record;
        bool allowed;
    };
    std::vector<Case> cases;
    cases.push_back({ "plain client", false, std::make_unique<PlainRecord>(), true });
    cases.push_back({ "plain server", true, std::make_unique<PlainRecord>(), false });
    cases.push_back({ "locked client", false, std::make_unique<LockedRecord>(), false });
    cases.push_back({ "locked server", true, std::make_unique<LockedRecord>(), false });
    cases.push_back({ "writable client", false, std::make_unique<ServerWritableRecord>(), true });
    cases.push_back({ "writable server", true, std::make_unique<ServerWritableRecord>(), true });
    for (Case const& c : cases) {
        ClsDataObjectBase::setServer(c.server);
        EXPECT_EQ(ClsDataObjectBase::isServer(), c.server) << c.name;
        EXPECT_EQ(c.record->canChange(), c.allowed) << c.name;
        EXPECT_EQ(c.record->canInsert(), c.allowed) << c.name;
        EXPECT_EQ(c.record->canUpdate(), c.allowed) << c.name;
        EXPECT_EQ(c.record->canDelete(), c.allowed) << c.name;
    }
}

TEST_F(DataObjectTest, StartsAsAClient)
{
    EXPECT_FALSE(ClsDataObjectBase::isServer());
}

TEST_F(DataObjectTest, ReportsAMissingOverrideAndFails)
{
    PlainRecord record;
    ClsDataObjectBase const& stored = record;
    ClsJson json;
    std::vector<bool> results;
    auto reports = AssertionsDuring([&] {
        results.push_back(record.Insert());
        results.push_back(stored.Update());
        results.push_back(record.Delete());
        results.push_back(record.FromJson(json));
        results.push_back(record.ToJson(json));
    });
    EXPECT_EQ(results, (std::vector<bool>(5, false)));
    EXPECT_EQ(reports, (std::vector<std::string>(5, "false @ core/storage/dataObject.h")));
    EXPECT_EQ(json.GetType(), ClsJson::jsonNull);
}

TEST_F(DataObjectTest, ACopyStartsWithoutAnError)
{
    PlainRecord record;
    EXPECT_STREQ(record.GetError(), "");
    record.Fail("Not Found");
    PlainRecord copy(record);
    EXPECT_STREQ(copy.GetError(), "");
    PlainRecord assigned;
    assigned.Fail("Bad Request");
    assigned = record;
    EXPECT_STREQ(assigned.GetError(), "Bad Request");
    EXPECT_STREQ(record.GetError(), "Not Found");
}

} // namespace
