// The pitch and tempo labels beside the song detail's sliders.
#include "view/operator/songs/songLabels.h"

#include <gtest/gtest.h>

namespace {

// An empty key gives only the signed offset, or "Original" at zero. A key adds the key reached, in
// brackets. F up 1 gives "Gb", not "F#", and "Am" up 3 keeps its minor suffix as "Cm".
TEST(SongLabelsTest, PitchLabelNamesTheKeyItLeadsToInTheKeysOwnSpelling)
{
    struct Case {
        char const* key;
        long semitones;
        char const* label;
    } const cases[] = {
        { "", 0, "Original" },
        { "", -2, "-2" },
        { "", 3, "+3" },
        { "G", 0, "Original [G]" },
        { "G", 2, "+2 [A]" },
        { "F", 1, "+1 [Gb]" },
        { "Am", 3, "+3 [Cm]" },
        { "D", -3, "-3 [B]" },
    };
    // Each case is checked against the exact text, with the key and offset printed on failure.
    for (Case const& c : cases)
        EXPECT_STREQ(TransposeString(c.key, c.semitones), c.label) << c.key << " " << c.semitones;
}

// With a bpm, the label is the scaled tempo. For example, 120 at +10% gives 132, and 90 at −15%
// gives 76.5, shown as 77. With no bpm, the signed percentage is shown. Zero percent is always
// "Original".
TEST(SongLabelsTest, TempoLabelIsTheNewBpmRoundedAwayFromZeroOrThePercentageWithoutOne)
{
    struct Case {
        long bpm;
        long percent;
        char const* label;
    } const cases[] = {
        { 0, 0, "Original" },
        { 120, 0, "Original" },
        { 0, -5, "-5%" },
        { 0, 20, "+20%" },
        { 120, 10, "132" },
        { 90, -15, "77" }, // 76.5
        { 120, -20, "96" },
    };
    for (Case const& c : cases)
        EXPECT_STREQ(TempoString(c.bpm, c.percent), c.label) << c.bpm << " " << c.percent;
}

} // namespace
