/*
 * Drives ClsAnimatedValue on a fake clock. The current value only moves when DoAnimation runs
 * after time has passed, which At wraps up. Covers the easing curves, retargeting mid-flight,
 * overlapping animations, copies and moves, arithmetic on the value and all its targets, equality,
 * and velocity.
 */
#include "gui/graphics/animatedValue.h"
#include "tests/support/core/fakeClock.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class AnimatedValueTest : public FakeClockTest {
protected:
    // The value after advancing to ms past now.
    double At(ClsAnimatedValue& value, unsigned long long ms)
    {
        m_clock.Advance(ms);
        // Advancing the clock alone changes nothing; DoAnimation brings the current value up to
        // the new time.
        value.DoAnimation();
        return value.CurrentValue();
    }
};

TEST_F(AnimatedValueTest, EasingsFollowTheirCurvesAndEndExactlyOnTheStep)
{
    struct {
        AnimationType type;
        double base;
        int at; // ms of 1000
        double share;
    } const cases[] = {
        { animationEaseOut, 1.2, 250, 0.4064 },
        { animationEaseOut, 1.2, 500, 0.6789 },
        { animationEaseOut, 1.2, 750, 0.8664 },
        { animationEaseOut, 1.6, 500, 0.9092 },
        { animationEaseInOut, 1.2, 500, 0.5 },
        { animationEaseIn, 1.2, 500, 0.3211 },
        { animationLinear, 1.2, 300, 0.3 },
        // An unknown easing holds still until its end.
        { AnimationType(7), 1.2, 999, 0 },
    };
    // Each case runs from 10 to 110 over 1000 ms, expecting 10 + 100 × share. For example,
    // ease-out at base 1.2 after 250 ms gives 10 + 40.64 = 50.64. The unknown type 7 is still at
    // 10 after 999 ms.
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " base " << c.base << " at " << c.at);
        ClsAnimatedValue value;
        value = 10;
        value.AddAnimation(110, 1000, c.type, c.base);
        EXPECT_NEAR(At(value, c.at), 10 + 100 * c.share, 0.01);
        // DoAnimation reports true while the animation is still running.
        EXPECT_TRUE(value.DoAnimation());
        // The rest of the duration lands exactly on 110; after that, DoAnimation reports false.
        EXPECT_EQ(At(value, 1000 - c.at), 110.0);
        EXPECT_TRUE(value.IsFinished());
        EXPECT_FALSE(value.DoAnimation());
    }
}

TEST_F(AnimatedValueTest, AnimatingToTheLastTargetAddsNothing)
{
    ClsAnimatedValue value;
    value = 5;
    // A target equal to the current value adds nothing, and a repeat of the last target is
    // ignored. The result equals a single animation to 9.
    value.AddAnimation(5, 300, animationEaseOut, 1.2);
    EXPECT_TRUE(value.IsFinished());
    value.AddAnimation(9, 300, animationEaseOut, 1.2);
    value.AddAnimation(9, 300, animationEaseOut, 1.2);
    ClsAnimatedValue expected;
    expected = 5;
    expected.AddAnimation(9, 300, animationEaseOut, 1.2);
    EXPECT_EQ(value, expected);
    EXPECT_FALSE(value.IsFinished());
}

TEST_F(AnimatedValueTest, AZeroDurationTakesEffectAtTheNextAdvance)
{
    ClsAnimatedValue value;
    value = 3;
    // Zero duration sets the final value at once, but the current value stays 3 until the next
    // DoAnimation.
    value.AddAnimation(8, 0, animationEaseOut, 1.2);
    EXPECT_EQ(value.CurrentValue(), 3.0);
    EXPECT_EQ(value.FinalValue(), 8.0);
    EXPECT_TRUE(value.DoAnimation());
    EXPECT_EQ(value.CurrentValue(), 8.0);
    EXPECT_TRUE(value.IsFinished());
    EXPECT_FALSE(value.DoAnimation());
}

TEST_F(AnimatedValueTest, ARetargetNeverJumpsAndSettlesWhenItsOwnDurationEnds)
{
    ClsAnimatedValue value;
    value.AddAnimation(100, 300, animationEaseOut, 1.2);
    double previous = At(value, 150);
    value.AddAnimation(50, 300, animationEaseOut, 1.2);
    EXPECT_EQ(value.FinalValue(), 50.0);
    // Retargeting at 150 ms leaves the current value where it was, with no jump.
    value.DoAnimation();
    EXPECT_EQ(value.CurrentValue(), previous);
    for (int ms = 1; ms < 300; ms++) {
        double const now = At(value, 1);
        // Ease-out at base 1.2 moves at most about 0.6 of its step in the first tenth: a step of 100 over
        // 300 ms moves well under 2 units a millisecond.
        EXPECT_LT(std::fabs(now - previous), 2.0) << ms;
        previous = now;
    }
    // After 299 of the new 300 ms the value is still short of 50. It lands exactly on 50 at the
    // 300th millisecond, counted from the retarget.
    EXPECT_TRUE(value.DoAnimation());
    EXPECT_NE(value.CurrentValue(), 50.0);
    EXPECT_EQ(At(value, 1), 50.0);
    EXPECT_TRUE(value.IsFinished());
}

TEST_F(AnimatedValueTest, ALaterShorterAnimationEndsWithTheEarlierOne)
{
    ClsAnimatedValue value;
    value.AddAnimation(100, 300, animationLinear, 1.2);
    At(value, 50);
    value.AddAnimation(200, 100, animationLinear, 1.2);
    // The second runs from 50 ms to 300 ms: at 175 ms both are half done.
    EXPECT_DOUBLE_EQ(At(value, 125), 175.0 / 300 * 100 + 50);
    // One millisecond before the 300 ms end it is still under 200, and exactly 200 at the end. The
    // earlier check expects the first animation's 58.33 plus half of the second's step of 100.
    EXPECT_LT(At(value, 124), 200.0);
    EXPECT_FALSE(value.IsFinished());
    EXPECT_EQ(At(value, 1), 200.0);
    EXPECT_TRUE(value.IsFinished());
}

TEST_F(AnimatedValueTest, ANewAnimatedValueRisesFromZeroWhenFirstAdvanced)
{
    // The animation starts at construction. The value shows 0 until advanced, and reaches 1 after
    // 100 + 200 ms.
    ClsAnimatedValue value(1.0, 300, animationEaseOut, 1.2);
    EXPECT_EQ(value.CurrentValue(), 0.0);
    m_clock.Advance(100);
    EXPECT_EQ(value.CurrentValue(), 0.0);
    EXPECT_GT(At(value, 0), 0.0);
    EXPECT_EQ(At(value, 200), 1.0);

    // With zero duration, the constructor sets the target at once and leaves nothing running.
    ClsAnimatedValue atOnce(7.0, 0, animationEaseOut, 1.2);
    EXPECT_EQ(atOnce.CurrentValue(), 7.0);
    EXPECT_TRUE(atOnce.IsFinished());
}

TEST_F(AnimatedValueTest, ACopyFollowsTheSameCourseOnItsOwnAndAMoveTakesTheRecords)
{
    ClsAnimatedValue value;
    value.AddAnimation(100, 300, animationEaseOut, 1.2);
    At(value, 100);
    // The copy, taken at 100 ms, keeps the same timeline. It matches the original at 200 ms, is
    // unaffected when the original is reset, and ends on 100 at 300 ms.
    ClsAnimatedValue copy(value);
    double const valueAt200 = At(value, 100);
    copy.DoAnimation();
    EXPECT_EQ(copy.CurrentValue(), valueAt200);
    value = 0;
    EXPECT_FALSE(copy.IsFinished());
    EXPECT_EQ(At(copy, 100), 100.0);

    ClsAnimatedValue source;
    source.AddAnimation(4, 300, animationEaseOut, 1.2);
    // Moving takes the animation records, so the source is left finished.
    ClsAnimatedValue moved(static_cast<ClsAnimatedValue&&>(source));
    EXPECT_TRUE(source.IsFinished());
    EXPECT_EQ(moved.FinalValue(), 4.0);
    ClsAnimatedValue assigned;
    assigned = static_cast<ClsAnimatedValue&&>(moved);
    EXPECT_TRUE(moved.IsFinished());
    EXPECT_EQ(assigned.FinalValue(), 4.0);
}

TEST_F(AnimatedValueTest, ArithmeticMovesTheValueAndEveryRecordAlike)
{
    ClsAnimatedValue value;
    value = 10;
    value.AddAnimation(20, 300, animationLinear, 1.2);
    value.AddAnimation(-30, 300, animationLinear, 1.2);
    EXPECT_EQ(value.FinalValue(), -30.0);
    // Min and max cover the current value and every target: 10, 20 and -30 give -30 and 20.
    EXPECT_EQ(value.MinValue(), -30.0);
    EXPECT_EQ(value.MaxValue(), 20.0);

    struct {
        ClsAnimatedValue result;
        double value, final, min, max;
    } const cases[] = {
        { value + 5, 15, -25, -25, 25 },
        { value - 5, 5, -35, -35, 15 },
        { value * 2, 20, -60, -60, 40 },
        { value / 2, 5, -15, -15, 10 },
        { -value, -10, 30, -20, 30 },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.result.CurrentValue(), c.value);
        EXPECT_EQ(c.result.FinalValue(), c.final);
        EXPECT_EQ(c.result.MinValue(), c.min);
        EXPECT_EQ(c.result.MaxValue(), c.max);
    }
    ClsAnimatedValue changed = value;
    changed += 1;
    changed *= 3;
    // (10 + 1) × 3 = 33 for the current value and (-30 + 1) × 3 = -87 for the final one.
    EXPECT_EQ(changed.CurrentValue(), 33.0);
    EXPECT_EQ(changed.FinalValue(), -87.0);
    // A number on the left adds to the current value, 2.5 + 10.
    EXPECT_EQ(2.5 + value, 12.5);

    // The sum still ends exactly on the moved target.
    ClsAnimatedValue shifted = value + 5;
    // After the full 300 ms the shifted value ends exactly on -30 + 5.
    EXPECT_EQ(At(shifted, 300), -25.0);
}

TEST_F(AnimatedValueTest, EqualityComparesValuesAndTargetsOnly)
{
    ClsAnimatedValue a, b;
    a = 1;
    b = 1;
    a.AddAnimation(5, 300, animationEaseOut, 1.2);
    m_clock.Advance(50);
    b.AddAnimation(5, 900, animationLinear, 1.6);
    // Equality ignores start time, duration, easing and base; only the current value and the
    // targets count.
    EXPECT_TRUE(a == b);
    b.AddAnimation(6, 10, animationLinear, 1.2);
    EXPECT_TRUE(a != b);
    ClsAnimatedValue c;
    c = 2;
    c.AddAnimation(5, 300, animationEaseOut, 1.2);
    EXPECT_FALSE(a == c);

    ClsAnimatedValue plain;
    plain = 4;
    EXPECT_EQ(plain.FinalValue(), 4.0);
    plain.SetCurrentValue(9);
    EXPECT_EQ(plain.CurrentValue(), 9.0);
    // Setting the current value drops the running animation, so the final value becomes 3.
    a.SetCurrentValue(3);
    EXPECT_TRUE(a.IsFinished());
    EXPECT_EQ(a.FinalValue(), 3.0);
}

TEST_F(AnimatedValueTest, VelocityIsTheMeanSpeedOfTheRunningAnimations)
{
    ClsAnimatedValue value;
    EXPECT_EQ(value.Velocity(), 0.0);
    value.AddAnimation(100, 100, animationLinear, 1.2);
    m_clock.Advance(50);
    // A linear step of 100 over 100 ms moves 1 unit per ms; once finished at 100 ms, the speed is
    // 0.
    EXPECT_DOUBLE_EQ(value.Velocity(), 1.0);
    m_clock.Advance(50);
    EXPECT_EQ(value.Velocity(), 0.0);
}

} // namespace
