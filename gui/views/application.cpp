#include "gui/views/application.h"

#include "core/base/trace.h"
#include "core/net/socket.h"
#include "core/storage/database.h"
#include "gui/graphics/displayFont.h"
#include "gui/views/keyboardManager.h"
#include "gui/views/releaseLater.h"
#include "gui/views/remoteControlManager.h"

#include <cstdlib>
#include <ctime>

namespace {

constexpr int kSocketPollMs = 500;

// The font cache belongs to the loop thread while a loop runs; without a running loop, whoever drives the
// views owns it.
bool IsOffTheRunningLoop()
{
    ClsApplication* application = ClsApplication::GetSingleton();
    return application && application->GetMessageLoop().IsRunning() && !application->IsLoopThread();
}

} // namespace

std::atomic<ClsApplication*> ClsApplication::s_pSingleton { nullptr };

ClsApplication::ClsApplication()
{
    s_pSingleton = this;
    ClsDisplayFont::SetForeignThreadCheck(IsOffTheRunningLoop);
}

ClsApplication::~ClsApplication()
{
    ClsApplication* self = this;
    s_pSingleton.compare_exchange_strong(self, nullptr);
    // Neither posts again once stopped, so the unbinding below leaves nothing queued for this object, and
    // it is done while the loop it is bound to still exists.
    m_socketWaker.Stop();
    m_timer.Stop();
    DetachDeferredViews(this);
    ClsMessageTarget::Free();
}

ClsApplication* ClsApplication::GetSingleton()
{
    return s_pSingleton;
}

void ClsApplication::FreeSingleton()
{
    delete s_pSingleton.exchange(nullptr);
}

bool ClsApplication::OnMessage(int id, void* data)
{
    switch (id) {
    case messageTick: {
        // Steps parked during the poll are in the set handed to the waiter after it: they need no tick.
        m_socketTickPending = true;
        bool const polled = ClsSocket::Poll(0);
        m_socketWaker.Refresh();
        m_socketTickPending = false;
        return polled;
    }
    case messageInit:
        m_bInitAnswer = OnInit();
        return m_bInitAnswer;
    case messagePause:
        return OnPause();
    case messageResume:
        return OnResume();
    case messageExit:
        return OnExit();
    case messageTask: {
        Task task;
        if (!m_tasks.Take(task))
            return false;
        task();
        return true;
    }
    case messageWaitedTask:
        (*static_cast<Task*>(data))();
        return true;
    default:
        return false;
    }
}

bool ClsApplication::canClose()
{
    return true;
}

bool ClsApplication::OnInit()
{
    srand(static_cast<unsigned>(time(nullptr)));
    ClsSocket::SetParkHook(&ClsApplication::OnSocketParked);
    // Without the tick no socket is ever polled: a start that fails says so. The waiter only hastens it.
    if (!m_socketWaker.Start(&m_loop, this, messageTick))
        Trace("The socket waiter did not start; sockets are polled every %d ms\n", kSocketPollMs);
    return m_timer.Start(&m_loop, this, messageTick, nullptr, kSocketPollMs);
}

void ClsApplication::OnSocketParked()
{
    ClsApplication* application = GetSingleton();
    if (!application || !application->m_socketWaker.IsRunning() || application->m_socketTickPending.exchange(true))
        return;
    if (!application->Post(application, messageTick, nullptr))
        application->m_socketTickPending = false;
}

bool ClsApplication::OnPause()
{
    return true;
}

bool ClsApplication::OnResume()
{
    return true;
}

bool ClsApplication::OnExit()
{
    ClsRemoteControlManager::GetSingleton()->Stop();
    ClsRemoteControlManager::Free();
    ClsKeyboardManager::Free();
    m_timer.Stop();
    m_socketWaker.Stop();
    ClsDatabase::FreeSingleton();
    return true;
}

bool ClsApplication::Init()
{
    if (!m_loop.Start(0))
        return false;
    return Send(this, messageInit, nullptr);
}

bool ClsApplication::StartInit()
{
    m_bInitAnswer = false;
    if (!m_loop.Start(0))
        return false;
    return Post(this, messageInit, nullptr);
}

bool ClsApplication::FinishInit()
{
    // The queue keeps its order: once this task ran, so had the start message.
    return Send([] {}) && m_bInitAnswer;
}

bool ClsApplication::Pause()
{
    return Send(this, messagePause, nullptr);
}

bool ClsApplication::Resume()
{
    return Send(this, messageResume, nullptr);
}

bool ClsApplication::Exit()
{
    if (!Send(this, messageExit, nullptr))
        return false;
    return m_loop.Stop();
}

bool ClsApplication::Post(ClsMessageTarget* target, int id, void* data)
{
    return m_loop.AddMessage(target, id, data, false, 0);
}

bool ClsApplication::Send(ClsMessageTarget* target, int id, void* data)
{
    // A stopped loop would never answer; on the loop thread itself WaitMessage reports the misuse.
    if (!m_loop.IsRunning())
        return false;
    return m_loop.WaitMessage(target, id, data, false);
}

bool ClsApplication::Post(Task task)
{
    return m_tasks.Post(m_loop, this, messageTask, std::move(task));
}

bool ClsApplication::Send(Task task)
{
    // The sender waits, so the task can stay on its stack; a message dropped unhandled leaves nothing behind.
    return Send(this, messageWaitedTask, &task);
}
