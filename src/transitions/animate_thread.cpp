#include "transitions/animate_thread.h"

#include <cassert>
#include <chrono>

#include "transitions/frame_renderer.h"
#include "transitions/orvelscreen.h"

namespace orvel {

TAnimateThread::TAnimateThread(TCustomOrvelscreen& component, EventLoop& loop)
    : component_(component), loop_(loop), thread_([this] { Main(); }) {
    // The worker frees itself: nobody joins it. Its release is posted from its
    // last statement and runs on this (the main) thread, which cannot happen
    // before this constructor has returned.
    thread_.detach();
}

TAnimateThread::~TAnimateThread() = default;

void TAnimateThread::Terminate() {
    {
        std::lock_guard lock(sleepMutex_);
        terminated_ = true;
    }
    sleepCv_.notify_all();
}

void TAnimateThread::WaitFor() {
    // Waiting from inside the worker's own step (an OnProgress or frame event
    // handler stopping the transition) could never end: the worker waits for
    // that very step to return.
    assert(!inStep_ &&
           "stop a worker-paced transition from a posted call, not from its frame events");
    loop_.WaitServing([this] { return ended_.load(); });
}

void TAnimateThread::Main() {
    try {
        Execute();
    } catch (...) {
        // A step that failed on the main thread ends the transition like a last
        // step would; the frame drawn so far stays.
    }
    try {
        loop_.RunSync([this] { component_.TransitionFinished(); });
    } catch (...) {
        // An OnComplete handler that throws has nobody to report to on this
        // thread; the transition has ended all the same.
    }
    ended_ = true;
    // The main thread releases the worker at its next turn, after any WaitFor
    // has returned; nothing here touches the object after posting.
    loop_.Post([this] { delete this; });
}

void TAnimateThread::Execute() {
    using Clock = std::chrono::steady_clock;
    while (!Terminated() && !component_.Manual() && !component_.Stopping()) {
        const Clock::time_point t0 = Clock::now();
        loop_.RunSync([this] {
            inStep_ = true;
            try {
                component_.AnimateStep();
            } catch (...) {
                inStep_ = false;
                throw;
            }
            inStep_ = false;
        });
        if (TransitionEnded(component_.Reverse(), component_.Progress())) {
            Terminate();
        } else {
            // The time the step took counts against the delay; timing the step
            // finer than whole milliseconds keeps the rounding off the frame rate.
            SleepUntil(t0 + std::chrono::milliseconds(component_.Delay()));
        }
    }
}

void TAnimateThread::SleepUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(sleepMutex_);
    sleepCv_.wait_until(lock, deadline, [this] { return terminated_.load(); });
}

} // namespace orvel
