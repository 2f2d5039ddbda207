// ClsApplication: the one application object. It owns the message loop on which every view, display
// message, keyboard message and piece of application logic runs, and a 500 ms timer whose tick polls every
// socket on that same thread, so network traffic needs no locks either. Between ticks a waiter thread posts
// the same tick as soon as a parked socket is ready, and a socket parking a step posts one too, so a
// request's steps do not each wait for the timer. The platform shell turns its life-cycle events into the
// synchronous calls below; the application core derives from it.
#pragma once

#include "core/system/messageloop.h"
#include "core/system/timer.h"
#include "gui/views/loopPayloads.h"
#include "gui/views/socketWaker.h"

#include <atomic>
#include <functional>

class ClsApplication : public ClsMessageTarget {
public:
    // Message ids: the timer's tick, one per life-cycle call, then the tasks of Post and Send.
    enum eMessage : int {
        messageTick = 0,
        messageInit = 1,
        messagePause = 2,
        messageResume = 3,
        messageExit = 4,
        messageTask = 5,
        messageWaitedTask = 6,
    };
    using Task = std::function<void()>;

    // Builds the loop and the timer, neither running, and becomes the singleton (the newest object wins).
    ClsApplication();
    // Clears the singleton when it is this object, then stops and destroys the timer and the loop.
    ~ClsApplication() override;

    // The loop thread's handler: the tick polls the sockets once without waiting, the life-cycle messages run
    // their hook, the task messages their task. Any other id does nothing and answers false.
    bool OnMessage(int id, void* data) override;
    // The hooks, each run on the loop thread. canClose answers a display's may-I-close question.
    virtual bool canClose();
    // Seeds rand() with the time in seconds and starts the socket-poll timer and waiter; a subclass calls it
    // first.
    virtual bool OnInit();
    virtual bool OnPause();
    virtual bool OnResume();
    // Frees the framework's singletons and stops the timer and the waiter; a subclass calls it last.
    virtual bool OnExit();

    static ClsApplication* GetSingleton();
    // Deletes the application object, when there is one.
    static void FreeSingleton();
    // Defined by the program's application core: makes its subclass object, which becomes the singleton, for a
    // shell that does not know the core's class (the SDL shell makes the core itself).
    static ClsApplication* CreateSingleton();

    // Each blocks the caller until the loop thread has handled its message, so none may be called on the loop
    // thread (that is reported, and they answer false). Init starts the loop thread first (a running one stays)
    // and answers whether the start message was handled; calling it again runs OnInit again.
    bool Init();
    // Init in two halves, for a caller with work of its own meanwhile: StartInit starts the loop thread and
    // queues the start message, ahead of whatever is queued after it; FinishInit waits until it was handled and
    // answers as Init does. StartInit answers whether the message was queued.
    bool StartInit();
    bool FinishInit();
    bool Pause();
    bool Resume();
    // Runs OnExit on the loop thread, then stops the loop: later messages stay unhandled.
    bool Exit();

    // Posts a message to the loop, last in the queue: what displays, the keyboard manager and widgets use.
    bool Post(ClsMessageTarget* target, int id, void* data);
    // Sends a message and waits until the loop thread has handled it. False, without waiting, on the loop
    // thread itself (reported) and when the loop does not run, since nobody would ever answer.
    bool Send(ClsMessageTarget* target, int id, void* data);
    // The same for work of the caller's own (the shell's, from the main thread): the task runs on the loop
    // thread, in queue order with the messages. A posted task that never runs (the application goes first) is
    // destroyed with the application, never leaked; Send's task is the caller's and is destroyed by it.
    bool Post(Task task);
    bool Send(Task task);
    ClsMessageLoop& GetMessageLoop() { return m_loop; }
    // Whether the caller runs on the loop's thread; false for every thread while the loop does not run.
    bool IsLoopThread() const { return m_loop.IsCurrentThread(); }

private:
    // The sockets' park hook: posts a tick to the singleton's loop unless one is queued or running.
    static void OnSocketParked();

    ClsMessageLoop m_loop;
    ClsTimer m_timer; // destroyed before the loop it posts to
    ClsSocketWaker m_socketWaker; // likewise
    std::atomic<bool> m_socketTickPending { false };
    std::atomic<bool> m_bInitAnswer { false }; // OnInit's, for FinishInit
    ClsLoopPayloads<Task> m_tasks; // of messageTask

    static std::atomic<ClsApplication*> s_pSingleton;
};
