#include "idle/idle_controller.h"

#include <csignal>

namespace orvel {

bool IsShowCrash(const ProgramEnd& end) {
    if (end.BySignal) return end.Code != SIGTERM && end.Code != SIGINT && end.Code != SIGHUP;
    return end.Code != 0;
}

IdleAction IdleController::Start(IdleGates gates) {
    if (!gates.Open()) {
        FState = IdleState::HeldOff;
        return IdleAction::None;
    }
    FState = IdleState::ShowRunning;
    FActiveDuringShow = false;
    return IdleAction::StartShow;
}

IdleAction IdleController::DesktopIdle(IdleGates gates) {
    if (FState == IdleState::WaitingForIdle || FState == IdleState::WaitingForActive)
        return Start(gates);
    // Some sources tell idle again after a show's own touch; nothing starts twice.
    return IdleAction::None;
}

IdleAction IdleController::DesktopActive() {
    if (FState == IdleState::ShowRunning)
        FActiveDuringShow = true;
    else
        FState = IdleState::WaitingForIdle;
    return IdleAction::None;
}

IdleAction IdleController::Recheck(IdleGates gates) {
    if (FState == IdleState::HeldOff) return Start(gates);
    // The lock screen is the session's; the show does not stay over or under it.
    if (FState == IdleState::ShowRunning && gates.Locked) return IdleAction::StopShow;
    return IdleAction::None;
}

IdleAction IdleController::ShowEnded(IdleClock::time_point now, const ProgramEnd& end,
                                     IdleGates gates) {
    if (FState != IdleState::ShowRunning) return IdleAction::None;
    // Without a touch during the show the desktop is still in the idle period
    // the show belonged to: the next show waits for a touch and a new period.
    FState = FActiveDuringShow ? IdleState::WaitingForIdle : IdleState::WaitingForActive;
    // A touch seen during the show does not stop a restart: the show's own
    // hold on the desktop's saver reads as a touch to several sources.
    if (!IsShowCrash(end)) return IdleAction::None;
    while (!FRestarts.empty() && now - FRestarts.front() >= FLimit.Window)
        FRestarts.pop_front();
    if (int(FRestarts.size()) >= FLimit.Count) return IdleAction::None;
    FRestarts.push_back(now);
    return Start(gates);
}

} // namespace orvel
