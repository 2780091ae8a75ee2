#include "transitions/animate_thread.h"

#include <chrono>

#include "platform/tick.h"
#include "transitions/orvelscreen.h"

namespace orvel {

TAnimateThread::TAnimateThread(TCustomOrvelscreen& component, EventLoop& loop)
    : component_(component), loop_(loop), thread_([this] { Main(); }) {}

TAnimateThread::~TAnimateThread() {
  if (thread_.joinable()) thread_.join();
}

void TAnimateThread::Terminate() {
  {
    std::lock_guard lock(sleepMutex_);
    terminated_ = true;
  }
  sleepCv_.notify_all();
}

void TAnimateThread::WaitFor() {
  loop_.WaitServing([this] { return ended_.load(); });
}

void TAnimateThread::Main() {
  try {
    Execute();
  } catch (...) {
    // A step that failed on the main thread ends the transition like a last
    // step would; the frame drawn so far stays.
  }
  loop_.RunSync([this] { component_.TransitionFinished(); });
  ended_ = true;
  // Joining must happen on another thread than this one; the main thread
  // releases the worker at its next turn, after any WaitFor has returned.
  loop_.Post([this] { delete this; });
}

void TAnimateThread::Execute() {
  while (!Terminated() && !component_.Manual() && !component_.Stopping()) {
    const std::uint32_t t0 = TickCount();
    loop_.RunSync([this] { component_.AnimateStep(); });
    const std::uint32_t dt = TickDiff(TickCount(), t0);
    const bool finished = component_.Reverse() ? component_.Progress() == 0
                                               : component_.Progress() == 100;
    const std::uint32_t delay = component_.Delay();
    if (finished)
      Terminate();
    else if (dt < delay)
      SleepFor(delay - dt);
  }
}

void TAnimateThread::SleepFor(unsigned ms) {
  std::unique_lock lock(sleepMutex_);
  sleepCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return terminated_.load(); });
}

}  // namespace orvel
