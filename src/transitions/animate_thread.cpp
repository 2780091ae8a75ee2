#include "transitions/animate_thread.h"

#include <cassert>
#include <chrono>

#include "base/scope_exit.h"
#include "transitions/frame_renderer.h"
#include "transitions/orvelscreen.h"

namespace orvel {

TAnimateThread::TAnimateThread(TCustomOrvelscreen& component, EventLoop& loop)
    : component_(component), loop_(loop),
      thread_([this](const std::stop_token& stop) { Main(stop); }) {}

TAnimateThread::~TAnimateThread() {
    // The thread is past its last call on the main thread, so the join in
    // thread_'s destructor only waits for it to return.
    assert(stopped_ && "destroy a worker once it has stopped");
}

void TAnimateThread::Terminate() {
    thread_.request_stop(); // also ends a sleep waiting on sleepCv_
}

void TAnimateThread::WaitStopped() {
    // Waiting from inside the worker's own step (an OnProgress or frame event
    // handler stopping the transition) could never end: the worker waits for
    // that very step to return.
    assert(!inStep_ &&
           "stop a worker-paced transition from a posted call, not from its frame events");
    loop_.WaitServing([this] { return stopped_; });
}

void TAnimateThread::Main(const std::stop_token& stop) {
    try {
        Execute(stop);
    } catch (...) {
        // A step that failed on the main thread ends the transition like a last
        // step would; the frame drawn so far stays.
    }
    try {
        loop_.RunSync([this] {
            stopped_ = true;
            component_.WorkerStopped();
        });
    } catch (...) {
        // Nothing on this thread can report it, and the mark above is set
        // before anything that could throw.
    }
}

void TAnimateThread::Execute(const std::stop_token& stop) {
    using Clock = std::chrono::steady_clock;
    while (!stop.stop_requested() && !component_.Manual() && !component_.Stopping()) {
        const Clock::time_point t0 = Clock::now();
        loop_.RunSync([this] {
            inStep_ = true;
            const ScopeExit leave([this] { inStep_ = false; });
            component_.AnimateStep();
        });
        if (TransitionEnded(component_.Reverse(), component_.Progress())) return;
        // The time the step took counts against the delay; timing the step
        // finer than whole milliseconds keeps the rounding off the frame rate.
        std::unique_lock lock(sleepMutex_);
        sleepCv_.wait_until(lock, stop, t0 + std::chrono::milliseconds(component_.Delay()),
                            [] { return false; });
    }
}

} // namespace orvel
