/*
 * Lets other threads hand tasks to the main thread through one registered SDL user event. Init
 * records the main thread and registers the event type; until it does, Queue refuses every
 * request. Run queues the task and waits for it, while Post queues it and returns at once. Called
 * on the main thread, either one runs the task directly. HandleEvent and RunPending, on the main
 * thread, run the queued tasks.
 */
#include "platform/mainThreadSdl.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// One request. The event holds one reference and a waiting caller another, so whichever side finishes last
// frees it.
struct Work {
    // Queued moves to Running and then Done, or to GivenUp when Run stops waiting before the task
    // started; a GivenUp task never runs.
    enum class State { Queued, Running, Done, GivenUp };

    std::function<void()> task;
    std::mutex lock; // guards state
    std::condition_variable changed;
    State state = State::Queued;
};

// SDL_RegisterEvents returns this same value when it fails, so a failed registration leaves every
// request refused.
constexpr Uint32 s_noEventType = static_cast<Uint32>(-1);
std::atomic<Uint32> s_eventType { s_noEventType };
std::atomic<std::thread::id> s_mainThread;

bool Queue(std::shared_ptr<Work> const& work)
{
    Uint32 const type = s_eventType;
    if (type == s_noEventType)
        return false;
    SDL_Event event {};
    event.type = type;
    // The heap copy holds the event's reference until HandleEvent takes it; it is deleted here
    // when the push fails.
    event.user.data1 = new std::shared_ptr<Work>(work);
    if (SDL_PushEvent(&event) == 1)
        return true;
    delete static_cast<std::shared_ptr<Work>*>(event.user.data1);
    return false;
}

std::shared_ptr<Work> MakeWork(std::function<void()> task)
{
    auto work = std::make_shared<Work>();
    work->task = std::move(task);
    return work;
}

} // namespace

void ClsMainThreadSdl::Init()
{
    s_mainThread = std::this_thread::get_id();
    if (s_eventType == s_noEventType)
        s_eventType = SDL_RegisterEvents(1);
}

bool ClsMainThreadSdl::IsMainThread()
{
    return s_mainThread.load() == std::this_thread::get_id();
}

bool ClsMainThreadSdl::Run(std::function<void()> task, int timeoutMs)
{
    if (IsMainThread()) {
        task();
        return true;
    }
    std::shared_ptr<Work> work = MakeWork(std::move(task));
    if (!Queue(work))
        return false;
    std::unique_lock<std::mutex> lock(work->lock);
    // The timeout covers only the wait for the task to start. Once started, the caller waits for
    // it without limit, so a task never runs after its caller gave up.
    bool const started = work->changed.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [&] { return work->state != Work::State::Queued; });
    if (!started) {
        work->state = Work::State::GivenUp;
        return false;
    }
    work->changed.wait(lock, [&] { return work->state == Work::State::Done; });
    return true;
}

bool ClsMainThreadSdl::Post(std::function<void()> task)
{
    if (IsMainThread()) {
        task();
        return true;
    }
    return Queue(MakeWork(std::move(task)));
}

bool ClsMainThreadSdl::HandleEvent(SDL_Event const& event)
{
    if (event.type != s_eventType || event.type == s_noEventType)
        return false;
    // Frees the event's reference on every return, including the skip of a given-up task.
    std::unique_ptr<std::shared_ptr<Work>> held(static_cast<std::shared_ptr<Work>*>(event.user.data1));
    Work& work = **held;
    {
        std::lock_guard<std::mutex> lock(work.lock);
        if (work.state == Work::State::GivenUp)
            return true;
        work.state = Work::State::Running;
    }
    work.task();
    {
        std::lock_guard<std::mutex> lock(work.lock);
        work.state = Work::State::Done;
    }
    // Wakes the caller in Run, which waits under the same lock until state is Done.
    work.changed.notify_all();
    return true;
}

void ClsMainThreadSdl::RunPending()
{
    Uint32 const type = s_eventType;
    if (type == s_noEventType)
        return;
    SDL_Event event;
    // Only events of this type are taken; every other event stays queued.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, type, type) == 1)
        HandleEvent(event);
}
