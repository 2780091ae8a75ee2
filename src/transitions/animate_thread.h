#pragma once
// The worker that paces a threaded transition of a TCustomOrvelscreen.
//
// It only measures time, sleeps, and has the main thread run each
// AnimateStep (EventLoop::RunSync), waiting until it has run. When it ends it
// has TransitionFinished run on the main thread, marks itself ended and posts
// its own release to the main thread. It reads the component's Manual,
// Stopping, Reverse, Progress and Delay, which are atomics for that reason.
//
// Threads: the constructor, Terminate and WaitFor are called on the main thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/event_loop.h"

namespace orvel {

class TCustomOrvelscreen;

class TAnimateThread {
  public:
    // Starts running at once.
    explicit TAnimateThread(TCustomOrvelscreen& component, EventLoop& loop = EventLoop::Main());
    TAnimateThread(const TAnimateThread&) = delete;
    TAnimateThread& operator=(const TAnimateThread&) = delete;

    // Asks the worker to end after its current step; cuts a pending sleep short.
    void Terminate();
    bool Terminated() const { return terminated_.load(); }
    // Waits until the worker has delivered TransitionFinished, serving its
    // synchronous calls meanwhile. The object stays valid until the main
    // thread next processes posted calls.
    void WaitFor();

  private:
    ~TAnimateThread(); // released only by the call the worker posts at its end
    void Main();
    void Execute();
    void SleepUntil(std::chrono::steady_clock::time_point deadline);

    TCustomOrvelscreen& component_;
    EventLoop& loop_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> ended_{false};
    bool inStep_ = false; // main thread: AnimateStep of this worker is running
    std::mutex sleepMutex_;
    std::condition_variable sleepCv_;
    std::thread thread_;
};

} // namespace orvel
