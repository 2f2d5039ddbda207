// FakeClockTimer: the one stand-in for a view's timer (ClsViewTimer) in the tests. It runs on the fake clock
// (fakeClock.h) and ticks only when the test asks: Tick delivers the tick once its interval has passed since
// the start, then waits one interval more, unless the tick itself stopped or restarted it. A test hands one
// to a view through the view's SetTimer seam and keeps a plain pointer to it.
//
// FakeViewTimers makes every view timer created while it lives a FakeClockTimer (ClsViewTimer::SetFactory),
// for a tree whose views make their own timers (the operator window); TickDue delivers every tick due by the
// fake clock, earliest first. Call it where the views live, on the loop thread of a running application.
#pragma once

#include "core/system/time2.h"
#include "gui/views/viewTimer.h"

#include <algorithm>
#include <memory>
#include <vector>

class FakeViewTimers;

class FakeClockTimer : public ClsViewTimer {
public:
    FakeClockTimer() = default;
    ~FakeClockTimer() override;
    FakeClockTimer(FakeClockTimer const&) = delete;
    FakeClockTimer& operator=(FakeClockTimer const&) = delete;

    bool Start(ClsMessageTarget* target, int id, int intervalMs) override
    {
        m_pTarget = target;
        m_nId = id;
        m_nInterval = intervalMs;
        m_nDue = ClsTime::GetMilliseconds() + (unsigned long long)intervalMs;
        m_nStarts++;
        return true;
    }
    void Stop() override { m_pTarget = nullptr; }
    bool IsRunning() const override { return m_pTarget != nullptr; }

    // Whether a tick was due and delivered.
    bool Tick()
    {
        if (!IsDue())
            return false;
        int const starts = m_nStarts;
        m_pTarget->OnMessage(m_nId, nullptr);
        if (m_pTarget && starts == m_nStarts)
            m_nDue += (unsigned long long)std::max(m_nInterval, 1);
        return true;
    }
    bool IsDue() const { return m_pTarget && ClsTime::GetMilliseconds() >= m_nDue; }
    // Of the last start; they stay after Stop.
    int Id() const { return m_nId; }
    int Interval() const { return m_nInterval; }
    unsigned long long Due() const { return m_nDue; }
    ClsMessageTarget* Target() const { return m_pTarget; }
    int Starts() const { return m_nStarts; }

private:
    friend class FakeViewTimers;

    ClsMessageTarget* m_pTarget = nullptr; // the view, not owned; null while stopped
    int m_nId = 0;
    int m_nInterval = 0;
    unsigned long long m_nDue = 0;
    int m_nStarts = 0;
    FakeViewTimers* m_pRegistry = nullptr; // the registry that made it; not owned
};

class FakeViewTimers {
public:
    FakeViewTimers()
    {
        ClsViewTimer::SetFactory([this]() -> std::unique_ptr<ClsViewTimer> {
            auto timer = std::make_unique<FakeClockTimer>();
            timer->m_pRegistry = this;
            m_timers.push_back(timer.get());
            return timer;
        });
    }
    // The timers made may outlive it; they then only forget it.
    ~FakeViewTimers()
    {
        ClsViewTimer::SetFactory(nullptr);
        for (FakeClockTimer* timer : m_timers)
            timer->m_pRegistry = nullptr;
    }
    FakeViewTimers(FakeViewTimers const&) = delete;
    FakeViewTimers& operator=(FakeViewTimers const&) = delete;

    // Delivers the due ticks, earliest first, until none is due; the number delivered. A tick that keeps
    // restarting its timer at once would loop for ever: at most 1000 go.
    int TickDue()
    {
        int delivered = 0;
        while (delivered < 1000) {
            FakeClockTimer* next = nullptr;
            for (FakeClockTimer* timer : m_timers) {
                if (timer->IsDue() && (!next || timer->Due() < next->Due()))
                    next = timer;
            }
            if (!next || !next->Tick())
                break;
            delivered++;
        }
        return delivered;
    }
    // The running timers whose target is the view given.
    std::vector<FakeClockTimer*> RunningFor(ClsMessageTarget const* target) const
    {
        std::vector<FakeClockTimer*> running;
        for (FakeClockTimer* timer : m_timers) {
            if (timer->IsRunning() && timer->Target() == target)
                running.push_back(timer);
        }
        return running;
    }
    std::vector<FakeClockTimer*> const& All() const { return m_timers; }

private:
    friend class FakeClockTimer;
    void Forget(FakeClockTimer* timer) { std::erase(m_timers, timer); }

    std::vector<FakeClockTimer*> m_timers; // alive, not owned: each view owns its own
};

inline FakeClockTimer::~FakeClockTimer()
{
    if (m_pRegistry)
        m_pRegistry->Forget(this);
}
