/*
 * Runs a single-thread event loop. Any thread can queue posted calls, messages for a handler, or
 * synchronous calls under mutex_, and then wake the loop through a WakeSource back end or a
 * built-in condition variable. On the bound main thread, ProcessMessages polls the back end,
 * serves readable descriptors, runs the items queued at its start one by one, then fires due
 * timers. Run repeats this, sleeping until the next timer when nothing is queued. Messages pass
 * through hooks in registration order before their target. Hooks, watches and due timers are
 * walked over copies or rechecked, so handlers may change them.
 */
#include "ui/event_loop.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <exception>
#include <utility>

#include "base/tick.h"
#include "os/wake_event.h"
#include "ui/timer.h"

namespace orvel {

// The caller of RunSync waits on `done` under the loop's mutex.
struct EventLoop::SyncCall {
    // Points at the caller's function, which outlives the item because the caller blocks until
    // done.
    const std::function<void()>* call = nullptr;
    // An exception thrown by the call, rethrown on the caller's thread.
    std::exception_ptr error;
    bool done = false;
    std::condition_variable doneCv;
};

// RunItem checks sync, then call, then target, and runs only the first one set.
struct EventLoop::Item {
    std::function<void()> call; // a posted call
    SyncCall* sync = nullptr;   // or a synchronous call
    TMessage message;           // or a message for target
    MessageHandler target;
};

EventLoop::EventLoop() : mainThread_(std::this_thread::get_id()) {}

EventLoop::~EventLoop() {
    assert(timers_.empty() && "timers must not outlive their loop");
}

EventLoop& EventLoop::Main() {
    // Deliberately never destroyed: timers and threads of process-wide objects
    // may still refer to it while static destructors run.
    static EventLoop* loop = new EventLoop();
    return *loop;
}

bool EventLoop::IsMainThread() const {
    // mainThread_ is loaded atomically, because other threads read it while BindToCurrentThread
    // may change it.
    return std::this_thread::get_id() == mainThread_.load();
}

void EventLoop::BindToCurrentThread() {
    mainThread_ = std::this_thread::get_id();
}

void EventLoop::Enqueue(Item item) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(item));
    }
    // Wake takes mutex_ itself, so it is called only after the lock is released.
    Wake();
}

void EventLoop::Post(std::function<void()> call) {
    Item item;
    item.call = std::move(call);
    Enqueue(std::move(item));
}

void EventLoop::PostMessage(const TMessage& message, MessageHandler target) {
    Item item;
    item.message = message;
    item.target = std::move(target);
    Enqueue(std::move(item));
}

void EventLoop::RunSync(const std::function<void()>& call) {
    // On the main thread the call runs directly; queuing it would block the only thread that could
    // serve it.
    if (IsMainThread()) {
        call();
        return;
    }
    // sync lives in this frame and the loop reaches it through the item, so this function must not
    // return before done is set.
    SyncCall sync;
    sync.call = &call;
    Item item;
    item.sync = &sync;
    Enqueue(std::move(item));
    std::unique_lock lock(mutex_);
    // done is set under mutex_, so the predicate check and the notify cannot race.
    sync.doneCv.wait(lock, [&] { return sync.done; });
    if (sync.error) std::rethrow_exception(sync.error);
}

void EventLoop::Wake() {
    {
        std::lock_guard lock(mutex_);
        wakePending_ = true;
    }
    wakeCv_.notify_all();
    if (WakeSource* source = source_) source->Wake();
}

void EventLoop::Quit() {
    // Run checks the flag after every ProcessMessages pass.
    terminated_ = true;
    Wake();
}

void EventLoop::RunItem(Item& item) {
    if (item.sync) {
        SyncCall& sync = *item.sync;
        std::exception_ptr error;
        // The call runs without mutex_, so it may post or call into the loop.
        try {
            (*sync.call)();
        } catch (...) {
            error = std::current_exception();
        }
        // Notifying while the lock is held matters: the waiter cannot return and destroy sync
        // until the lock is released.
        std::lock_guard lock(mutex_);
        sync.error = error;
        sync.done = true;
        sync.doneCv.notify_all();
    } else if (item.call) {
        item.call();
    } else if (item.target) {
        Dispatch(item.message, item.target);
    }
}

void EventLoop::Dispatch(const TMessage& message, const MessageHandler& target) {
    bool handled = false;
    // A hook may remove itself or add another while it runs.
    const auto hooks = hooks_;
    for (const auto& [id, hook] : hooks) {
        hook(message, handled);
        // A hook that sets handled stops the later hooks and the target.
        if (handled) return;
    }
    if (target) target(message);
}

void EventLoop::Run() {
    assert(IsMainThread());
    while (!terminated_) {
        ProcessMessages();
        if (terminated_) break;
        // MillisecondsToNextTimer gives -1 when no timer is armed, which WaitBuiltIn treats as an
        // unbounded wait.
        if (!HasQueued()) {
            if (WakeSource* source = source_)
                source->Wait(MillisecondsToNextTimer());
            else
                WaitBuiltIn(MillisecondsToNextTimer());
        }
    }
    // The flag is reset so Run can be entered again after a Quit.
    terminated_ = false;
}

bool EventLoop::HasQueued() {
    std::lock_guard lock(mutex_);
    return !queue_.empty();
}

void EventLoop::ProcessMessages() {
    assert(IsMainThread());
    // Let the back end turn what it has collected into messages.
    if (WakeSource* source = source_) source->Wait(0);
    ServeWatches();
    // Items are taken one at a time so that a nested ProcessMessages (a
    // foreground transition inside a handler) sees the rest of the queue.
    std::size_t count;
    {
        std::lock_guard lock(mutex_);
        // This count is a snapshot, so items queued by handlers wait for the next pass, and a call
        // that reposts itself cannot starve timers.
        count = queue_.size();
    }
    for (; count > 0; --count) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            // A nested pass may already have emptied the queue.
            if (queue_.empty()) break;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        RunItem(item);
    }
    FireDueTimers();
}

void EventLoop::WaitForMessages(int timeoutMs) {
    assert(IsMainThread());
    if (HasQueued()) return;
    int timer = MillisecondsToNextTimer();
    // A timer due in 30 ms shortens a 100 ms or unbounded timeout to 30 ms.
    if (timer >= 0 && (timeoutMs < 0 || timer < timeoutMs)) timeoutMs = timer;
    // A zero timeout returns without consuming a pending wake.
    if (timeoutMs == 0) return;
    if (WakeSource* source = source_)
        source->Wait(timeoutMs);
    else
        WaitBuiltIn(timeoutMs);
}

void EventLoop::WaitBuiltIn(int timeoutMs) {
    std::unique_lock lock(mutex_);
    if (timeoutMs < 0)
        wakeCv_.wait(lock, [&] { return wakePending_; });
    else
        wakeCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return wakePending_; });
    // The wake flag is cleared whether the wait was woken or timed out.
    wakePending_ = false;
}

void EventLoop::RunSyncCalls() {
    for (;;) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            auto it =
                std::find_if(queue_.begin(), queue_.end(), [](const Item& i) { return i.sync; });
            if (it == queue_.end()) return;
            item = std::move(*it);
            queue_.erase(it);
        }
        RunItem(item);
    }
}

void EventLoop::WaitServing(const std::function<bool()>& done) {
    assert(IsMainThread());
    for (;;) {
        RunSyncCalls();
        if (done()) return;
        std::unique_lock lock(mutex_);
        // Every RunSync and the ending thread's Wake set wakePending_, so nothing
        // between the check above and this wait is missed.
        wakeCv_.wait(lock, [&] { return wakePending_; });
        wakePending_ = false;
    }
}

int EventLoop::MillisecondsToNextTimer() const {
    const std::uint32_t now = Now();
    int best = -1;
    for (const TTimer* timer : timers_) {
        if (!timer->Armed()) continue;
        // The uint32 difference is read as signed, so wrap-around works: with now at 0xFFFFFFF0
        // and due_ at 0x10, left is 32. Overdue timers give 0.
        const auto left = static_cast<std::int32_t>(timer->due_ - now);
        const int ms = left < 0 ? 0 : left;
        if (best < 0 || ms < best) best = ms;
    }
    return best;
}

void EventLoop::FireDueTimers() {
    const std::uint32_t now = Now();
    // Due timers are collected first, because handlers may add, remove or re-arm timers.
    std::vector<TTimer*> due;
    for (TTimer* timer : timers_)
        if (timer->Armed() && static_cast<std::int32_t>(timer->due_ - now) <= 0)
            due.push_back(timer);
    for (TTimer* timer : due) {
        // An earlier handler may have destroyed, disabled or re-armed this timer.
        if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) continue;
        if (!timer->Armed() || static_cast<std::int32_t>(timer->due_ - now) > 0) continue;
        // The timer re-arms from now rather than from its old due time, so a late timer does not
        // fire repeatedly to catch up: due 100, interval 50, now 130 gives next 180.
        timer->due_ = now + timer->interval_;
        const WPARAM id = timer->id_;
        // The target rechecks that the timer is still registered with the same id, because a hook
        // may change it first.
        Dispatch(TMessage{WM_TIMER, id, 0}, [this, timer, id](const TMessage&) {
            if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) return;
            if (timer->id_ == id && timer->OnTimer) timer->OnTimer();
        });
    }
}

int EventLoop::WatchDescriptor(int descriptor, std::function<void()> ready) {
    assert(IsMainThread());
    watches_.push_back({nextWatchId_, descriptor, std::move(ready)});
    // Ids only increase; the returned id is what UnwatchDescriptor takes, and an unknown id
    // removes nothing.
    return nextWatchId_++;
}

void EventLoop::UnwatchDescriptor(int id) {
    std::erase_if(watches_, [id](const Watch& watch) { return watch.id == id; });
}

std::vector<int> EventLoop::WatchedDescriptors() const {
    std::vector<int> descriptors;
    for (const Watch& watch : watches_)
        descriptors.push_back(watch.descriptor);
    return descriptors;
}

void EventLoop::ServeWatches() {
    // A call may add or remove watches, its own among them.
    const auto watches = watches_;
    for (const Watch& watch : watches)
        if (Readable(watch.descriptor)) watch.ready();
}

int EventLoop::AddMessageHook(MessageHook hook) {
    hooks_.emplace_back(nextHookId_, std::move(hook));
    return nextHookId_++;
}

void EventLoop::RemoveMessageHook(int id) {
    std::erase_if(hooks_, [id](const auto& entry) { return entry.first == id; });
}

void EventLoop::SetWakeSource(WakeSource* source) {
    source_ = source;
}

std::uint32_t EventLoop::Now() const {
    // A clock set by SetClock replaces the tick count, so time can be driven from outside.
    return clock_ ? clock_() : TickCount();
}

void EventLoop::SetClock(std::function<std::uint32_t()> clock) {
    clock_ = std::move(clock);
}

WPARAM EventLoop::AddTimer(TTimer* timer) {
    timers_.push_back(timer);
    // Each registration gets a new id, even for a timer already listed.
    return nextTimerId_++;
}

void EventLoop::RemoveTimer(TTimer* timer) {
    // Removes every entry for the timer.
    std::erase(timers_, timer);
}

} // namespace orvel
