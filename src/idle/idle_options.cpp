/*
 * Reads and rebuilds idle mode's command line. ReadIdleOptions walks the words after --idle,
 * taking one action flag, one saver path and --after with its seconds, and stops at the first
 * error it records. IdleRunCommand turns the saver and idle time back into an argument list,
 * leaving the action out.
 */
#include "idle/idle_options.h"

#include "base/number_text.h"

namespace orvel {

bool AsksForIdleMode(const std::vector<std::string>& args) {
    // Only the first argument decides; --idle in any later position does not choose idle mode.
    return !args.empty() && args[0] == "--idle";
}

IdleOptions ReadIdleOptions(const std::vector<std::string>& args) {
    IdleOptions options;
    bool actionGiven = false;
    // Starts at 1 to skip --idle itself. The loop stops once Error is set, so Error holds the
    // first fault found.
    for (std::size_t i = 1; i < args.size() && options.Error.empty(); ++i) {
        const std::string& a = args[i];
        IdleOptions::Action action = IdleOptions::Action::Run;
        if (a == "--status")
            action = IdleOptions::Action::Status;
        else if (a == "--enable")
            action = IdleOptions::Action::Enable;
        else if (a == "--disable")
            action = IdleOptions::Action::Disable;
        else if (a == "--after") {
            const std::optional<int> seconds =
                i + 1 < args.size() ? ParseDecimal32(args[i + 1]) : std::nullopt;
            if (!seconds || *seconds <= 0)
                options.Error = "--after wants a number of seconds above 0";
            else
                options.AfterSeconds = *seconds;
            // The seconds' word is skipped even when it was bad, since the error already ends the
            // loop.
            ++i;
            continue;
        } else if (a.starts_with("-") || !options.Saver.empty()) {
            options.Error = "unknown idle mode argument: " + a;
            continue;
        } else {
            options.Saver = a;
            continue;
        }
        // Only the three action flags reach this line. A second one, even the same flag twice, is
        // an error.
        if (actionGiven) options.Error = "give one of --status, --enable and --disable";
        actionGiven = true;
        options.What = action;
    }
    return options;
}

std::vector<std::string> IdleRunCommand(const std::string& program, const IdleOptions& options) {
    std::vector<std::string> command{program, "--idle"};
    if (!options.Saver.empty()) command.push_back(options.Saver);
    if (options.AfterSeconds)
        command.insert(command.end(), {"--after", std::to_string(*options.AfterSeconds)});
    return command;
}

} // namespace orvel
