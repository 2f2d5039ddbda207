// ClsAnimatedValue: a number whose changes can be spread over time. Views keep alpha, position and size in
// them, draw nodes copy them, colours keep their channels in them. A value moves only when DoAnimation is
// called (the draw tree does so once per frame for every node it draws), reading ClsTime::GetMilliseconds.
// Animations add up: a new target set while one runs starts at once from the earlier target, so a retarget
// never jumps. Not locked: a value belongs to one thread at a time.
#pragma once

#include "core/base/list.h"

// Easings. Any other value contributes nothing while the animation runs and the whole step once it ended.
enum AnimationType : int {
    animationLinear = 0,
    animationEaseIn = 1,
    // The usual choice across the program, with base 1.2.
    animationEaseOut = 2,
    animationEaseInOut = 3,
};

// Standard durations in milliseconds.
inline constexpr int animationSpeedFast = 200;
inline constexpr int animationSpeedMedium = 300;
inline constexpr int animationSpeedSlow = 1000;

class ClsAnimatedValue {
public:
    // One running animation. Each record's from is the previous record's to, so the first record's from plus
    // every step is the last record's to.
    struct Animation {
        double from;
        unsigned long long start;
        double to;
        unsigned long long end;
        AnimationType type;
        double base;
        double basePowerMinus10;
    };

    ClsAnimatedValue() = default;
    // With ms 0 the value is set at once; otherwise it starts at 0 and animates up to value.
    ClsAnimatedValue(double value, int ms, AnimationType type, double base);
    ClsAnimatedValue(ClsAnimatedValue const&) = default;
    ClsAnimatedValue& operator=(ClsAnimatedValue const&) = default;
    // The records are taken over; the source is left without any.
    ClsAnimatedValue(ClsAnimatedValue&& other) noexcept;
    ClsAnimatedValue& operator=(ClsAnimatedValue&& other) noexcept;
    // Sets the value at once, dropping every animation; the time goes back to 0.
    ClsAnimatedValue& operator=(double value);

    // Animates from the last target (or the value) to target, starting now and ending after ms, but never
    // before the animations already queued. Nothing when the last target already is target. A negative ms
    // counts as 0.
    void AddAnimation(double target, int ms, AnimationType type, double base);
    // Advances to the present. True when any animation was queued as the call began, so the call that ends
    // the last one still says true and sets the value to exactly its target.
    bool DoAnimation();

    double CurrentValue() const { return m_value; }
    // Where the value is going: the last target, or the value. Setters compare against this.
    double FinalValue() const;
    double MinValue() const;
    double MaxValue() const;
    bool IsFinished() const { return m_animations.IsEmpty(); }
    // Units per millisecond, averaged over the running animations; advances the value first.
    double Velocity();
    // Sets the value at once and drops every animation; the time stays.
    void SetCurrentValue(double value);
    // One record's eased share of its step at time.
    double GetValue(Animation const& animation, unsigned long long& time) const;

    // Each applies to the value and to every record's from and to; times and easings stay.
    ClsAnimatedValue operator+(double amount) const;
    ClsAnimatedValue operator-(double amount) const;
    ClsAnimatedValue operator*(double factor) const;
    ClsAnimatedValue operator/(double divisor) const;
    ClsAnimatedValue operator-() const;
    ClsAnimatedValue& operator+=(double amount);
    ClsAnimatedValue& operator*=(double factor);

    // Equal values and pairwise equal targets; from fields and times are not compared.
    bool operator==(ClsAnimatedValue const& other) const;

private:
    template <typename Change> ClsAnimatedValue Changed(Change change) const;

    ClsList<Animation> m_animations; // oldest first
    double m_value = 0;
    unsigned long long m_time = 0; // ClsTime::GetMilliseconds at the last DoAnimation; 0 when set plainly
};

// The number plus the value's current value.
double operator+(double amount, ClsAnimatedValue const& value);
