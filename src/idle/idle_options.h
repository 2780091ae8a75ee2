#pragma once
// Idle mode's command line: orvelsaver --idle [PATH.scr] [--after SECONDS]
// [--status | --enable | --disable].

#include <optional>
#include <string>
#include <vector>

namespace orvel {

struct IdleOptions {
    enum class Action { Run, Status, Enable, Disable };
    Action What = Action::Run;
    std::string Saver;               // the .scr link whose show runs; empty: the example
    std::optional<int> AfterSeconds; // the user's idle time; else the desktop's
    std::string Error;               // set when the line could not be read
};

bool AsksForIdleMode(const std::vector<std::string>& args);

// Reads the arguments after --idle.
IdleOptions ReadIdleOptions(const std::vector<std::string>& args);

// The command line that runs idle mode with `options`' saver and idle time,
// as the service and the autostart entry start it.
std::vector<std::string> IdleRunCommand(const std::string& program, const IdleOptions& options);

} // namespace orvel
