#pragma once
// Idle mode's run: the source's news, the show's end and the session's state
// fed to the IdleController, its answers carried out, until the session asks
// the process to end (SIGTERM, SIGINT) or the desktop goes away.

#include "idle/idle_controller.h"
#include "idle/idle_source.h"

#include <functional>
#include <memory>
#include <string>

namespace orvel {

class TerminationSignals;

struct IdleLoopParts {
    IdleSource& Source;
    SessionState& Session;
    // Starts the chosen saver's show as a child.
    std::function<std::unique_ptr<ChildProgram>()> StartShow;
    // One line of what happened, for the service's log.
    std::function<void(const std::string&)> Log;
    RestartLimit Restarts{};
    // How often a held-off start and a running show look at the session again.
    int RecheckMs = 5000;
};

// Returns the process's exit status: 0 when asked to end, 1 when the desktop
// went away (the service manager may start it again).
int RunIdleLoop(IdleLoopParts& parts, TerminationSignals& signals);

} // namespace orvel
