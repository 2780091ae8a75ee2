#pragma once
// The worker that paces a threaded transition of a TCustomOrvelscreen.
//
// It only measures time, sleeps, and has the main thread run each
// AnimateStep (EventLoop::RunSync), waiting until it has run. Its last call on
// the main thread marks it stopped and tells the component (WorkerStopped);
// it then returns at once and touches nothing more. It reads the component's
// Manual, Stopping, Reverse, Progress and Delay, which are atomics for that
// reason.
//
// Ownership: the component owns the worker and ends the transition itself
// after destroying it. Destroying joins the thread, so it waits until the
// worker has stopped: before that the thread may be waiting for the main
// thread, and joining it there would never return.
//
// Threads: every member is called on the main thread.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "ui/event_loop.h"

namespace orvel {

class TCustomOrvelscreen;

class TAnimateThread {
  public:
    // Starts running at once.
    explicit TAnimateThread(TCustomOrvelscreen& component, EventLoop& loop = EventLoop::Main());
    TAnimateThread(const TAnimateThread&) = delete;
    TAnimateThread& operator=(const TAnimateThread&) = delete;
    // Joins the thread; Stopped() must hold.
    ~TAnimateThread();

    // Asks the worker to end after its current step; cuts a pending sleep short.
    void Terminate();
    // The worker's last call on the main thread has run.
    bool Stopped() const { return stopped_; }
    // Serves the worker's synchronous calls until it has stopped.
    void WaitStopped();

  private:
    void Main(const std::stop_token& stop);
    void Execute(const std::stop_token& stop);

    TCustomOrvelscreen& component_;
    EventLoop& loop_;
    bool stopped_ = false;  // main thread only
    bool inStep_ = false;   // main thread: AnimateStep of this worker is running
    std::mutex sleepMutex_; // for sleepCv_ alone: the stop request is what wakes it
    std::condition_variable_any sleepCv_;
    std::jthread thread_; // last: it starts once the rest is ready
};

} // namespace orvel
