#pragma once
// The saver's main-thread message loop.
//
// Threads. One main thread runs the loop and every window, timer, setting and
// drawing call. Other threads (the transition worker, audio callbacks) reach it
// only through Post, RunSync, PostMessage, Wake and Quit.
//
// Who calls what:
//   any thread  Post, PostMessage, RunSync, Wake, Quit, Terminated, IsMainThread
//   main thread Run, ProcessMessages, WaitForMessages, WaitServing,
//               MillisecondsToNextTimer, AddMessageHook, RemoveMessageHook,
//               SetWakeSource, SetClock, WatchDescriptor, UnwatchDescriptor,
//               and everything of TTimer
//   RunSync on the main thread runs the call inline.
//
// Display back ends. A back end installs a WakeSource: the loop sleeps in its
// Wait, so the back end can wait on its own event queue, translate input and
// paint requests into messages and hand them over with PostMessage. Wake from
// another thread must make that Wait return (for example by pushing a user
// event into the back end's queue). Its Wait also returns once one of the
// loop's WatchedDescriptors can be read, so that a connection of the app's
// own (a message bus) is served on the main thread without polling.
//
// Shutdown order:
//   1. Hosts stop what runs on other threads while the loop still serves them:
//      a component's StopTransition (or destruction) waits for its worker with
//      WaitServing, so the worker's pending RunSync call and its end complete.
//   2. Hosts disable their timers; Quit ends Run.
//   3. Windows and components are destroyed on the main thread; timers leave
//      the loop in their destructors.
//   4. The process-wide loop of Main() lives until the process ends.
// No thread may call RunSync once the main thread has stopped serving the loop
// for good; posted calls still queued then are dropped with the loop.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/messages.h"

namespace orvel {

class TTimer;

// Where the main thread sleeps while nothing is pending.
class WakeSource {
  public:
    virtual ~WakeSource() = default;
    // Main thread. Returns after Wake() or after timeoutMs milliseconds
    // (negative: no limit). May call EventLoop::PostMessage before returning.
    virtual void Wait(int timeoutMs) = 0;
    // Any thread. Ends the current Wait, or makes the next one return at once.
    virtual void Wake() = 0;
};

// Receives a dispatched message (a window's message handler).
using MessageHandler = std::function<void(const TMessage&)>;
// Sees every message the loop takes from its queue, and every timer tick as
// WM_TIMER, before dispatch; setting `handled` suppresses the dispatch.
using MessageHook = std::function<void(const TMessage&, bool& handled)>;

class EventLoop {
  public:
    // The creating thread becomes the main thread.
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // The process-wide loop, created on first use; never destroyed.
    static EventLoop& Main();

    bool IsMainThread() const;
    // Makes the calling thread the main thread (a process whose loop is first
    // touched elsewhere, such as a benchmark harness).
    void BindToCurrentThread();

    // --- any thread ---
    void Post(std::function<void()> call);
    // Queues a message for `target`; the hooks see it first.
    void PostMessage(const TMessage& message, MessageHandler target);
    // Runs `call` on the main thread and returns once it has run. An exception
    // thrown by it is rethrown here.
    void RunSync(const std::function<void()>& call);
    void Wake();
    // Ends Run at its next turn.
    void Quit();
    bool Terminated() const { return terminated_.load(); }

    // --- main thread ---
    // Serves the loop until Quit, then clears the request so Run can serve again.
    void Run();
    // Handles what is pending now (queued calls and messages, due timers) without
    // waiting for more: the foreground loop of a transition calls it between frames.
    void ProcessMessages();
    // Sleeps until something is queued, a timer is due, or timeoutMs passed.
    void WaitForMessages(int timeoutMs);
    // Waits until done() holds, serving only RunSync calls meanwhile, so that a
    // thread can finish its synchronous calls and end. The thread must call
    // Wake() after making done() true.
    void WaitServing(const std::function<bool()>& done);
    // Milliseconds until the earliest armed timer is due (0 if overdue), or -1.
    int MillisecondsToNextTimer() const;

    // Watches `descriptor`: the wake source sleeps on it too, and whenever it
    // can be read the loop calls `ready` on its turn. An id for Unwatch.
    int WatchDescriptor(int descriptor, std::function<void()> ready);
    void UnwatchDescriptor(int id);
    // What a wake source waits on besides its own descriptors.
    std::vector<int> WatchedDescriptors() const;

    int AddMessageHook(MessageHook hook);
    void RemoveMessageHook(int id);

    // nullptr restores the built-in source (a condition variable). Change it
    // only while no other thread can call Wake (no worker running).
    void SetWakeSource(WakeSource* source);

    // The loop's millisecond clock; TickCount unless a test sets another.
    std::uint32_t Now() const;
    void SetClock(std::function<std::uint32_t()> clock);

  private:
    friend class TTimer;
    struct Item;
    struct SyncCall;

    void Enqueue(Item item);
    void RunItem(Item& item);
    void RunSyncCalls();
    void FireDueTimers();
    void ServeWatches();
    void Dispatch(const TMessage& message, const MessageHandler& target);
    void WaitBuiltIn(int timeoutMs);
    bool HasQueued();

    WPARAM AddTimer(TTimer* timer);
    void RemoveTimer(TTimer* timer);

    std::atomic<std::thread::id> mainThread_;
    std::atomic<bool> terminated_{false};

    std::mutex mutex_;
    std::condition_variable wakeCv_;
    bool wakePending_ = false;
    std::deque<Item> queue_;

    // Read by Wake on any thread; replaced only while no other thread runs.
    std::atomic<WakeSource*> source_{nullptr};
    std::function<std::uint32_t()> clock_;
    std::vector<TTimer*> timers_;
    std::vector<std::pair<int, MessageHook>> hooks_;
    struct Watch {
        int id;
        int descriptor;
        std::function<void()> ready;
    };
    std::vector<Watch> watches_;
    int nextWatchId_ = 1;
    int nextHookId_ = 1;
    WPARAM nextTimerId_ = 1;
};

} // namespace orvel
