/*
 * Runs idle mode's event loop until it must exit. Each pass sleeps until the idle source, the
 * running show's end descriptor or the termination signals are readable, or a timeout passes. It
 * then feeds what happened to the IdleController and carries out the action the controller
 * returns. The controller holds the state; the loop holds the show's child process and starts or
 * stops it as told. A termination signal returns 0, a lost idle source returns 1, and no other
 * path leaves the loop.
 */
#include "idle/idle_loop.h"

#include "os/termination_signals.h"
#include "os/wake_event.h"

#include <algorithm>

namespace orvel {

int RunIdleLoop(IdleLoopParts& parts, TerminationSignals& signals) {
    IdleController controller(parts.Restarts);
    std::unique_ptr<ChildProgram> show;
    // The gates are read fresh at each call, so every controller decision sees the lock and
    // hold-off as they are now. A hold the source reports counts the same as a session inhibitor.
    auto gates = [&] {
        return IdleGates{parts.Session.Locked(),
                         parts.Session.Inhibited() || parts.Source.HeldOff()};
    };
    auto carryOut = [&](IdleAction action) {
        // A show that cannot start counts as one that crashed at once, so the
        // restart limit ends the attempts.
        while (action == IdleAction::StartShow) {
            show = parts.StartShow();
            if (show && show->Started()) {
                parts.Log("idle: show started (process " + std::to_string(show->Id()) + ")");
                return;
            }
            parts.Log("idle: the show could not start");
            show.reset();
            // The failed start is reported as an exit with status 127, not by signal. Should the
            // answer again be StartShow, the while loop tries once more.
            action = controller.ShowEnded(IdleClock::now(), {false, 127}, gates());
        }
        // StopShow only asks the child to stop. The show is reset once its end is read below, and
        // that end then reaches ShowEnded.
        if (action == IdleAction::StopShow && show) {
            parts.Log("idle: the session locked; ending the show");
            show->Stop();
        }
    };
    auto lastRecheck = IdleClock::now();
    for (;;) {
        const IdleState state = controller.State();
        // Only in these two states does the loop look at the session again on a timer.
        const bool rechecking = state == IdleState::HeldOff || state == IdleState::ShowRunning;
        int timeout = parts.Source.NextCheckMs();
        if (rechecking)
            timeout = timeout < 0 ? parts.RecheckMs : std::min(timeout, parts.RecheckMs);
        WaitReadable(
            {parts.Source.Descriptor(), show ? show->EndDescriptor() : -1, signals.Descriptor()},
            timeout);
        // This is checked before the source's news, so a pending end request wins over events that
        // arrived in the same wake.
        if (signals.Take()) return 0;

        bool lost = false;
        // Each event goes through the controller, and its answer is carried out, before the next
        // event is looked at.
        for (IdleEvent event : parts.Source.Dispatch(lost)) {
            if (event == IdleEvent::Idle) {
                parts.Log("idle: the desktop is idle");
                carryOut(controller.DesktopIdle(gates()));
                if (controller.State() == IdleState::HeldOff)
                    parts.Log("idle: held off (session locked or idle inhibited)");
            } else {
                carryOut(controller.DesktopActive());
            }
        }
        // The events already read are handled first; only after them does a lost source end the
        // process with 1.
        if (lost) {
            parts.Log("idle: lost the desktop's idle source");
            return 1;
        }
        if (show) {
            if (const std::optional<ProgramEnd> end = show->TakeEnd()) {
                parts.Log(std::string("idle: show ended ") +
                          (end->BySignal ? "by signal " : "with status ") +
                          std::to_string(end->Code));
                show.reset();
                // The show is reset first, so a StartShow answer makes a fresh child and the next
                // wait no longer watches the old end descriptor.
                carryOut(controller.ShowEnded(IdleClock::now(), *end, gates()));
            }
        }
        const auto now = IdleClock::now();
        // lastRecheck moves only in these states. The first pass in them after a long stretch
        // elsewhere therefore rechecks at once, and later passes at most once per RecheckMs.
        if (rechecking && now - lastRecheck >= std::chrono::milliseconds(parts.RecheckMs)) {
            lastRecheck = now;
            carryOut(controller.Recheck(gates()));
        }
    }
}

} // namespace orvel
