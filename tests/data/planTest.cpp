/*
 * Plans keep their interval as text: a sample plan's is stored and written to JSON as "0000-01-00"
 * beside its amount of 4.99. A default ClsDateInterval is stored as an empty string yet written to
 * JSON as null.
 */
#include "data/plan.h"
#include "tests/data/recordContracts.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>

namespace {

class PlanTest : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        ASSERT_TRUE(RecordContract<ClsPlan>::CreateTables());
    }

    // Reads the raw column with one query; the EXPECTs let a missing row fail the test while still
    // returning empty text.
    static ClsString StoredInterval(long long id)
    {
        ClsRecordset rows;
        ClsString text;
        EXPECT_TRUE(rows.Prepare("SELECT interval FROM Plans WHERE " + SqlIdEquals(id)));
        EXPECT_TRUE(rows.GetNextRow(false));
        rows.GetColumn(0, text);
        return text;
    }
};

TEST_F(PlanTest, TheIntervalIsStoredAndWrittenAsItsTextAndAZeroOneAsEmptyAndNull)
{
    ClsPlan monthly = RecordContract<ClsPlan>::Sample(1);
    ASSERT_TRUE(monthly.Insert());
    EXPECT_STREQ(StoredInterval(monthly.id), "0000-01-00");
    ClsJson json;
    monthly.ToJson(json);
    EXPECT_STREQ(json.GetObject("interval").GetString(), "0000-01-00");
    EXPECT_DOUBLE_EQ(json.GetObject("amount").GetReal(), 4.99);

    ClsPlan open = RecordContract<ClsPlan>::Sample(2);
    open.interval = ClsDateInterval();
    ASSERT_TRUE(open.Insert());
    EXPECT_STREQ(StoredInterval(open.id), "");
    open.ToJson(json);
    EXPECT_EQ(json.GetObject("interval").GetType(), ClsJson::jsonNull);
}

} // namespace
