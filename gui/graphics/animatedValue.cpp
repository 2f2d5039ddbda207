/*
 * Keeps a value together with a queue of animation records, each easing one step from its from to
 * its to between start and end. AddAnimation chains each new record from the last target, and
 * DoAnimation rebuilds the value as the first record's from plus each record's eased share at the
 * present time, removing records that ended. Because ended records leave their full step in the
 * next record's from, removing them never changes the sum. The arithmetic operators copy the value
 * and apply the same change to it and to every record's endpoints.
 */
#include "gui/graphics/animatedValue.h"

#include "core/system/time2.h"

#include <algorithm>
#include <cmath>

ClsAnimatedValue::ClsAnimatedValue(double value, int ms, AnimationType type, double base)
{
    // With a nonzero ms, m_value is still 0, so the animation starts from 0.
    if (ms == 0)
        m_value = value;
    else
        AddAnimation(value, ms, type, base);
}

ClsAnimatedValue::ClsAnimatedValue(ClsAnimatedValue&& other) noexcept
{
    *this = static_cast<ClsAnimatedValue&&>(other);
}

ClsAnimatedValue& ClsAnimatedValue::operator=(ClsAnimatedValue&& other) noexcept
{
    if (this == &other)
        return *this;
    m_animations = other.m_animations;
    m_value = other.m_value;
    m_time = other.m_time;
    // The source keeps its value and time but no records, so it no longer animates.
    other.m_animations.RemoveAll();
    return *this;
}

ClsAnimatedValue& ClsAnimatedValue::operator=(double value)
{
    m_animations.RemoveAll();
    m_value = value;
    m_time = 0;
    return *this;
}

void ClsAnimatedValue::AddAnimation(double target, int ms, AnimationType type, double base)
{
    unsigned long long const now = ClsTime::GetMilliseconds();
    // The clamp comes before the unsigned cast, so an ms of -5 gives end = now instead of a far
    // future end.
    unsigned long long end = now + (unsigned long long)std::max(ms, 0);
    double from = m_value;
    if (auto const* last = m_animations.GetTail()) {
        from = last->data.to;
        // A queued record ending at now + 300 makes a new 200 ms record end at now + 300 as well.
        end = std::max(end, last->data.end);
    }
    if (from == target)
        return;
    // base to the power -10 is computed once here because GetValue needs it on every frame.
    m_animations.AddTail(Animation { from, now, target, end, type, base, std::pow(base, -10.0) });
}

double ClsAnimatedValue::GetValue(Animation const& a, unsigned long long& time) const
{
    double const d = a.to - a.from;
    if (time >= a.end)
        return d;
    if (time <= a.start)
        return 0;
    // With start 1000, end 1300 and time 1150, p is 0.5, so a linear record contributes half of
    // its step.
    double const p = double(time - a.start) / double(a.end - a.start);
    double const q = a.basePowerMinus10;
    // The terms in q make every curve start at exactly 0 and end at exactly d.
    switch (a.type) {
    case animationLinear:
        return p * d;
    case animationEaseIn:
        return d * (std::pow(a.base, 10 * (p - 1)) - (1 - p) * q);
    case animationEaseOut:
        return d * (1 - std::pow(a.base, -10 * p) + p * q);
    case animationEaseInOut:
        if (p < 0.5)
            return d * (0.5 * std::pow(a.base, 10 * (2 * p - 1)) + (p - 0.5) * q);
        return d * (0.5 * (2 - std::pow(a.base, -10 * (2 * p - 1))) + (p - 0.5) * q);
    }
    return 0;
}

bool ClsAnimatedValue::DoAnimation()
{
    auto* node = m_animations.GetHead();
    bool const animating = node != nullptr;
    // Starting from the head's from and adding every share reaches the last to: value 0, target
    // 10, then retarget 4 gives records 0→10 and 10→4, and once both ended the sum is 0 + 10 − 6 =
    // 4.
    double sum = node ? node->data.from : m_value;
    m_time = ClsTime::GetMilliseconds();
    while (node) {
        auto* next = node->next;
        sum += GetValue(node->data, m_time);
        // The next call starts from the following record's from, which equals this record's to, so
        // the removed step is not lost.
        if (m_time >= node->data.end)
            m_animations.Remove(node);
        node = next;
    }
    // Without records, sum is m_value unchanged.
    m_value = sum;
    return animating;
}

double ClsAnimatedValue::FinalValue() const
{
    auto const* last = m_animations.GetTail();
    return last ? last->data.to : m_value;
}

double ClsAnimatedValue::MinValue() const
{
    double least = m_value;
    // The initializer-list form compares all three at once.
    for (Animation const& a : m_animations)
        least = std::min({ least, a.from, a.to });
    return least;
}

double ClsAnimatedValue::MaxValue() const
{
    double most = m_value;
    for (Animation const& a : m_animations)
        most = std::max({ most, a.from, a.to });
    return most;
}

double ClsAnimatedValue::Velocity()
{
    DoAnimation();
    double velocity = 0;
    bool first = true;
    for (Animation const& a : m_animations) {
        // Only records strictly between their start and end count.
        if (!(a.start < m_time && m_time < a.end))
            continue;
        double const v = (m_value - a.from) / double(m_time - a.start);
        // Each new slope is averaged with the result so far, so with three records the result is
        // ((v1 + v2) / 2 + v3) / 2.
        velocity = first ? v : (velocity + v) / 2;
        first = false;
    }
    return velocity;
}

void ClsAnimatedValue::SetCurrentValue(double value)
{
    m_animations.RemoveAll();
    // Unlike assigning a double, m_time is left as it was.
    m_value = value;
}

template <typename Change> ClsAnimatedValue ClsAnimatedValue::Changed(Change change) const
{
    // The copy keeps start, end and easing; only the values change.
    ClsAnimatedValue result(*this);
    result.m_value = change(result.m_value);
    for (Animation& a : result.m_animations) {
        a.from = change(a.from);
        a.to = change(a.to);
    }
    return result;
}

ClsAnimatedValue ClsAnimatedValue::operator+(double amount) const
{
    return Changed([amount](double x) { return x + amount; });
}

ClsAnimatedValue ClsAnimatedValue::operator-(double amount) const
{
    return Changed([amount](double x) { return x - amount; });
}

ClsAnimatedValue ClsAnimatedValue::operator*(double factor) const
{
    return Changed([factor](double x) { return x * factor; });
}

ClsAnimatedValue ClsAnimatedValue::operator/(double divisor) const
{
    return Changed([divisor](double x) { return x / divisor; });
}

ClsAnimatedValue ClsAnimatedValue::operator-() const
{
    return Changed([](double x) { return -x; });
}

ClsAnimatedValue& ClsAnimatedValue::operator+=(double amount)
{
    // The temporary from operator+ is moved in, replacing the records.
    return *this = *this + amount;
}

ClsAnimatedValue& ClsAnimatedValue::operator*=(double factor)
{
    return *this = *this * factor;
}

bool ClsAnimatedValue::operator==(ClsAnimatedValue const& other) const
{
    // Equal counts let the loop walk both lists in step without running off either.
    if (m_value != other.m_value || m_animations.GetCount() != other.m_animations.GetCount())
        return false;
    auto const* theirs = other.m_animations.GetHead();
    for (auto const* ours = m_animations.GetHead(); ours; ours = ours->next, theirs = theirs->next) {
        if (ours->data.to != theirs->data.to)
            return false;
    }
    return true;
}

double operator+(double amount, ClsAnimatedValue const& value)
{
    // Gives a plain number; the animations are not carried over.
    return amount + value.CurrentValue();
}
