/*
 * Checks the setting rows and the links from table rows to records. A toggle row selects the
 * segment whose value matches the stored setting, or none when no segment has that value. Toggle,
 * slider and field rows store their control's value when OnChanged or OnTextChanged is called.
 * LinkRow and LinkedRecord tie a row to a record by index, in both a ClsList and a ClsArray.
 */
#include "view/operator/rows.h"
#include "core/base/array.h"
#include "core/base/list.h"
#include "data/settings.h"
#include "tests/view/viewFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class RowsTest : public ViewFixture {
protected:
    // Default 0, so with nothing stored the toggle selects the segment whose value is 0.
    static constexpr ClsSetting<long> kAlign { "testAlign", 0 };

    static ClsPointer<ClsSettingToggleRowView> AlignToggle()
    {
        // The last argument is the first segment's value, and each later segment adds one, so the
        // four segments stand for -1, 0, 1 and 2.
        return SettingToggle(1, "Alignment", 280,
            { { "Left", false }, { "Centre", true }, { "Right", false }, { "Justify", false } }, kAlign, -1);
    }
    static long StoredAlign()
    {
        // 99 is no segment's value, so it shows when nothing is stored.
        long value = 99;
        return ClsSettings::GetSingleton()->Get(kAlign.key, value) ? value : 99;
    }
};

TEST_F(RowsTest, ASettingToggleSelectsItsStoredValuesSegmentAndNoneForAValueWithout)
{
    struct Case {
        char const* what;
        long stored;
        unsigned long selected;
    };
    // -2 and 3 lie outside -1..2, so the toggle selects ~0UL, meaning no segment.
    Case const cases[] = {
        { "the first segment's value", -1, 0 },
        { "the last segment's value", 2, 3 },
        { "below the first", -2, ~0UL },
        { "past the last", 3, ~0UL },
    };
    EXPECT_EQ(AlignToggle()->GetValue(), 1u) << "missing: the default's segment";
    for (Case const& c : cases) {
        kAlign.Set(c.stored);
        EXPECT_EQ(AlignToggle()->GetValue(), c.selected) << c.what;
    }
}

TEST_F(RowsTest, ASettingRowStoresItsValueWhenItsControlChanges)
{
    ClsPointer<ClsSettingToggleRowView> toggle = AlignToggle();
    // Segment 3 stands for -1 + 3 = 2, which OnChanged stores.
    toggle->GetToggle().SetValue(3);
    toggle->OnChanged(toggle->GetToggle().GetThis());
    EXPECT_EQ(StoredAlign(), 2);

    ClsSetting<double> const size { "testSize", 1.0 };
    ClsPointer<ClsSettingSliderRowView> slider = SettingSlider(2, "Size", 0.0, 2.0, size);
    EXPECT_EQ(slider->GetValue(), 1.0);
    // The value is set directly on the slider; OnChanged then reads it back and stores it.
    slider->GetSlider().m_value = 1.5;
    slider->OnChanged(slider->GetSlider().GetThis());
    EXPECT_EQ(size.Get(), 1.5);

    ClsSetting<ClsString> const number { "testNumber", "" };
    ClsPointer<ClsSettingFieldRowView> field = SettingField(3, "Number", number);
    field->SetEditText("12345");
    field->OnTextChanged();
    EXPECT_STREQ(number.Get(), "12345");
}

TEST_F(RowsTest, ARowFindsTheRecordAtItsIndexAndNothingPastTheList)
{
    ClsList<ClsPointer<std::string>> list;
    ClsArray<ClsPointer<std::string>> array;
    for (char const* text : { "a", "b", "c" }) {
        list.AddTail(ClsPointer<std::string>(new std::string(text)));
        array.Add(ClsPointer<std::string>(new std::string(text)));
    }
    ClsTableRowView row;
    struct Case {
        int64_t link;
        char const* found; // null for none
    };
    // Index 3 is one past the three records and -1 is below them; neither finds a record.
    Case const cases[] = { { 0, "a" }, { 2, "c" }, { 3, nullptr }, { -1, nullptr } };
    for (Case const& c : cases) {
        row.m_nUserData = c.link;
        ClsPointer<std::string> const inList = LinkedRecord(list, row);
        ClsPointer<std::string> const inArray = LinkedRecord(array, row);
        EXPECT_EQ(inList ? *inList : "none", c.found ? c.found : "none") << c.link;
        EXPECT_EQ(inArray ? *inArray : "none", c.found ? c.found : "none") << c.link;
    }
    // LinkRow gives the row index 1, which finds "b".
    LinkRow(row, 1);
    EXPECT_EQ(*LinkedRecord(list, row), "b");
}

} // namespace
