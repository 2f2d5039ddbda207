// The generic record code over a field of every kind and flag (the probe record), where the real records
// so far use only texts, ids and integers.
#include "tests/support/core/probeRecord.h"
#include "tests/support/core/storageFixture.h"

#include "core/formats/jsonPrinter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class RecordFieldsTest : public StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        ASSERT_TRUE(ClsProbe::Upgrade(0, 1));
    }

    static ClsProbe Filled()
    {
        ClsProbe probe;
        probe.idOwner = 42;
        probe.idParent = 7;
        probe.count = 5000000000L;
        probe.amount = 2.5;
        probe.active = true;
        probe.name = "Name";
        probe.secret = "Secret";
        probe.label = "Label";
        probe.day.SetString("2024-05-01");
        probe.moment.SetString("2024-05-01 13:05:09");
        probe.span.SetString("0001-06-00");
        probe.note = "Note";
        probe.memo = "Memo";
        return probe;
    }

    static ClsPointer<ClsProbe> Reload(long long id)
    {
        ClsProbeSet set;
        ClsPointer<ClsProbe> probe;
        EXPECT_TRUE(set.Load(id, probe)) << set.GetError();
        return probe;
    }

    static std::string Printed(ClsProbe& probe)
    {
        ClsJson json;
        probe.ToJson(json);
        ClsString text;
        ClsJsonPrinter().Print(json, text, false);
        return std::string(text);
    }
};

TEST_F(RecordFieldsTest, EveryKindSurvivesTheTableExceptTheFieldWithoutAColumn)
{
    ClsProbe probe = Filled();
    ASSERT_TRUE(probe.Insert());
    ClsPointer<ClsProbe> loaded = Reload(probe.id);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->memo, "");
    loaded->memo = probe.memo;
    EXPECT_FALSE(*loaded != probe) << Printed(*loaded);
    EXPECT_STREQ(loaded->note, "Note");

    EXPECT_EQ(Database().Scalar("SELECT day || '|' || moment || '|' || span FROM Probes"),
        "2024-05-01|" + std::string(probe.moment.GetString()) + "|0001-06-00");
}

TEST_F(RecordFieldsTest, OnlyOptionalReferencesStoreZeroAsNull)
{
    ClsProbe probe;
    ASSERT_TRUE(probe.Insert());
    EXPECT_EQ(Database().Scalar("SELECT idOwner FROM Probes"), "NULL");
    EXPECT_EQ(Database().Scalar("SELECT idParent FROM Probes"), "0");
    ClsPointer<ClsProbe> loaded = Reload(probe.id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->idOwner, 0);
}

TEST_F(RecordFieldsTest, UpdateLeavesTheNotUpdatedColumnAndComparisonSkipsTheNotComparedField)
{
    ClsProbe probe = Filled();
    ASSERT_TRUE(probe.Insert());
    ClsProbe changed = probe;
    changed.idOwner = 43;
    changed.name = "Renamed";
    ASSERT_TRUE(changed.Update());
    EXPECT_EQ(Database().Scalar("SELECT idOwner || name FROM Probes"), "42Renamed");

    ClsProbe noted = probe;
    noted.note = "Other note";
    EXPECT_FALSE(noted != probe);
    noted.memo = "Other memo";
    EXPECT_TRUE(noted != probe);
}

TEST_F(RecordFieldsTest, JsonUsesTheKeysAndWritesEmptyValuesAsNull)
{
    ClsProbe empty;
    ClsJson json;
    empty.ToJson(json);
    ClsJson const& written = json;
    for (char const* key : { "id", "idOwner", "idParent", "day", "moment", "span" }) {
        ASSERT_TRUE(written.GetMap().Lookup(key)) << key;
        EXPECT_EQ(written[key].GetType(), ClsJson::jsonNull) << key;
    }
    EXPECT_EQ(written.GetMap().Lookup("label_text"), nullptr);
    EXPECT_EQ(written["label"].GetType(), ClsJson::jsonString);
    EXPECT_EQ(written["memo"].GetType(), ClsJson::jsonString);
    EXPECT_EQ(written["count"].GetType(), ClsJson::jsonInteger);
    EXPECT_EQ(written["amount"].GetType(), ClsJson::jsonReal);
    EXPECT_EQ(written["active"].GetType(), ClsJson::jsonBoolean);

    ClsProbe filled = Filled();
    filled.id = 9;
    ClsJson full;
    filled.ToJson(full);
    EXPECT_STREQ(static_cast<ClsJson const&>(full)["moment"].GetString(), "2024-05-01T13:05:09Z");
    ClsProbe read;
    ASSERT_TRUE(read.FromJson(full));
    EXPECT_FALSE(read != filled) << Printed(read);
}

// Reply lists are written straight from their records: the bytes must be those of the record's printed tree, for
// every kind empty and filled, texts that need escapes, and the fields server mode leaves out.
TEST_F(RecordFieldsTest, WrittenJsonIsThePrintedTreesText)
{
    ClsProbe escaped = Filled();
    escaped.id = -4; // a temporary id, written as none
    escaped.name = "Quote \" slash / back \\ line\n tab\t bell\x07 \xC3\xA9 \xFF";
    escaped.amount = -0.1;
    escaped.count = -1;
    ClsProbe filled = Filled();
    filled.id = 9;
    ClsProbe empty;
    for (bool server : { false, true }) {
        ClsDataObjectBase::setServer(server);
        for (ClsProbe* probe : { &empty, &filled, &escaped }) {
            ClsJsonPrinter out;
            ASSERT_TRUE(WriteRecordJson(*probe, out));
            ClsString written;
            out.Finish(written);
            EXPECT_EQ(std::string(written), Printed(*probe)) << server;
        }
    }
}

TEST_F(RecordFieldsTest, ServerModeEnciphersTextsAndKeepsClientOnlyFieldsOutOfJson)
{
    using Table = ClsRecordTable<ClsProbe>;
    EXPECT_EQ(std::string(Table::InsertText()).find("encrypt"), std::string::npos);
    ClsDataObjectBase::setServer(true);
    EXPECT_NE(std::string(Table::InsertText()).find("?, encrypt(?), ?"), std::string::npos) << Table::InsertText();
    EXPECT_NE(std::string(Table::UpdateText()).find("name = encrypt(?)"), std::string::npos) << Table::UpdateText();
    EXPECT_NE(std::string(Table::SelectText()).find("decrypt(name)"), std::string::npos) << Table::SelectText();

    // With a key set, the column holds cipher text and the record reads back its plain text.
    ClsDatabase::SetKey("0123456789abcdef");
    ClsProbe probe = Filled();
    ASSERT_TRUE(probe.Insert());
    EXPECT_NE(Database().Scalar("SELECT name FROM Probes"), "Name");
    ClsPointer<ClsProbe> loaded = Reload(probe.id);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->name, "Name");

    ClsJson json;
    probe.ToJson(json);
    EXPECT_EQ(json.GetMap().Lookup("secret"), nullptr);
    json.AddObject("secret", ClsJson("sent"));
    ClsProbe read = Filled();
    read.FromJson(json);
    EXPECT_STREQ(read.secret, "Secret"); // not read either
}

} // namespace
