/*
 * Makes the periodic timers views ask for: MakeLoopTimer returns what SetFactory stored while it
 * is non-empty, else a LoopTimer that runs a ClsTimer on the application's message loop and
 * records whether its last Start took.
 */
#include "gui/views/viewTimer.h"

#include "core/system/timer.h"
#include "gui/views/application.h"

namespace {

class LoopTimer : public ClsViewTimer {
public:
    bool Start(ClsMessageTarget* target, int id, int intervalMs) override
    {
        ClsApplication* application = ClsApplication::GetSingleton();
        // With no application there is no loop to post to, so Start fails and m_bRunning keeps its
        // previous value.
        if (!application)
            return false;
        m_bRunning = m_timer.Start(&application->GetMessageLoop(), target, id, nullptr, intervalMs);
        return m_bRunning;
    }
    void Stop() override
    {
        m_timer.Stop();
        m_bRunning = false;
    }
    bool IsRunning() const override { return m_bRunning; }

private:
    ClsTimer m_timer;
    bool m_bRunning = false;
};

std::function<std::unique_ptr<ClsViewTimer>()> s_factory;

} // namespace

std::unique_ptr<ClsViewTimer> ClsViewTimer::MakeLoopTimer()
{
    if (s_factory)
        return s_factory();
    return std::make_unique<LoopTimer>();
}

void ClsViewTimer::SetFactory(std::function<std::unique_ptr<ClsViewTimer>()> factory)
{
    s_factory = std::move(factory);
}
