/*
 * Checks that a ClsSetting of each stored type (long, double, ClsString, colourRGB) reads its
 * default before anything is stored, reads the stored value after Set and a restart, and reads its
 * default again after Unset and another restart. Restart frees the settings store between the
 * phases, so each Get after it cannot come from values cached by the Set or Unset calls before it.
 */
#include "app/settingsTable.h"
#include "data/settings.h"
#include "tests/support/data/recordFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class SettingsTableTest : public RecordFixture {
protected:
    // What the next start reads: the store loaded afresh from the database file.
    static void Restart() { ClsSettings::Free(); }
};

// Renders a colour as "r,g,b" in decimal so a failed check prints all three channels; for example
// { 0x80, 0, 0x10 } gives "128,0,16".
std::string Text(colourRGB colour)
{
    return std::to_string(colour.r) + "," + std::to_string(colour.g) + "," + std::to_string(colour.b);
}

// Each type goes through the table's text between two starts, so each is checked after a restart.
TEST_F(SettingsTableTest, AnEntryReadsItsDefaultUntilStoredAndAgainOnceUnset)
{
    ClsSetting<long> const integer { "testInteger", 1 };
    // The default is a float widened to double, so the checks below compare against that same
    // widened value and an exact EXPECT_EQ can hold.
    ClsSetting<double> const real { "testReal", double(0.01f) };
    ClsSetting<ClsString> const text { "testText", "" };
    ClsSetting<colourRGB> const colour { "testColour", { 0xFF, 0xFF, 0xFF } };
    EXPECT_EQ(integer.Get(), 1);
    EXPECT_EQ(real.Get(), double(0.01f));
    EXPECT_STREQ(text.Get(), "");
    EXPECT_EQ(Text(colour.Get()), "255,255,255");

    // Each new value differs from its default (negative, fractional, non-empty, not white), so a
    // Get that wrongly falls back to the default fails.
    integer.Set(-1);
    real.Set(0.25);
    text.Set("12345");
    colour.Set({ 0x80, 0, 0x10 });
    Restart();
    EXPECT_EQ(integer.Get(), -1);
    EXPECT_EQ(real.Get(), 0.25);
    EXPECT_STREQ(text.Get(), "12345");
    EXPECT_EQ(Text(colour.Get()), "128,0,16");
    // 7 is neither the stored -1 nor the default 1, so the next check proves Find wrote the stored
    // value into it.
    long found = 7;
    EXPECT_TRUE(integer.Find(found));
    EXPECT_EQ(found, -1);

    // All four are unset before a single restart; each must then read its default again.
    integer.Unset();
    real.Unset();
    text.Unset();
    colour.Unset();
    Restart();
    EXPECT_EQ(integer.Get(), 1);
    EXPECT_EQ(real.Get(), double(0.01f));
    EXPECT_STREQ(text.Get(), "");
    EXPECT_EQ(Text(colour.Get()), "255,255,255");
    // Find reports false once the key is gone, even though Get still answers with the default.
    EXPECT_FALSE(integer.Find(found));
    EXPECT_EQ(found, -1) << "a missing key leaves the value as it was";
}

} // namespace
