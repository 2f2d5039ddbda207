/*
 * Runs the application as one process-wide message target with its own loop. Init starts the loop
 * and then sends messageInit, whose handler starts a timer that polls the sockets on every tick.
 * Pause, Resume and Exit are sent the same way and wait for their handlers; Post only queues. Exit
 * tears the managers and the database down on the loop before the loop stops.
 */
#include "gui/application.h"

#include "core/net/socket.h"
#include "core/storage/database.h"
#include "gui/keyboardManager.h"
#include "gui/remoteControlManager.h"

#include <cstdlib>
#include <ctime>

namespace {

// Each tick polls the sockets without blocking, so socket events wait at most about half a second.
constexpr int kSocketPollMs = 500;

} // namespace

std::atomic<ClsApplication*> ClsApplication::s_pSingleton { nullptr };

ClsApplication::ClsApplication()
{
    s_pSingleton = this;
}

ClsApplication::~ClsApplication()
{
    ClsApplication* self = this;
    // Clears the singleton only while it still names this object, so destroying an older instance
    // leaves a newer one registered.
    s_pSingleton.compare_exchange_strong(self, nullptr);
    // Unbound here, while the loop it is bound to still exists.
    ClsMessageTarget::Free();
    m_timer.Stop();
}

ClsApplication* ClsApplication::GetSingleton()
{
    return s_pSingleton;
}

void ClsApplication::FreeSingleton()
{
    // The pointer is cleared before the delete, so the destructor's compare finds null and changes
    // nothing.
    delete s_pSingleton.exchange(nullptr);
}

bool ClsApplication::OnMessage(int id, void*)
{
    switch (id) {
    case messageTick:
        return ClsSocket::Poll(0);
    case messageInit:
        return OnInit();
    case messagePause:
        return OnPause();
    case messageResume:
        return OnResume();
    case messageExit:
        return OnExit();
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
    // Without the tick no socket is ever polled: a start that fails says so.
    return m_timer.Start(&m_loop, this, messageTick, nullptr, kSocketPollMs);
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
    ClsDatabase::FreeSingleton();
    return true;
}

bool ClsApplication::Init()
{
    if (!m_loop.Start(0))
        return false;
    // The loop must already run here, as Send refuses a stopped loop.
    return Send(this, messageInit, nullptr);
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
    // The loop stops only after OnExit has answered, so the teardown runs on the loop.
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
