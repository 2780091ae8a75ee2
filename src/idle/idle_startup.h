#pragma once
// How idle mode starts with the session: a systemd user unit where the user's
// service manager runs the graphical session, else an XDG autostart entry,
// which every desktop that follows the autostart rules starts at log-in.
// --idle --enable writes one of them and turns it on; --disable takes both back.

#include <functional>
#include <string>
#include <vector>

namespace orvel {

inline constexpr const char* kIdleUnitName = "orvelsaver-idle.service";
inline constexpr const char* kIdleAutostartName = "orvelsaver-idle.desktop";

// The user's folders the entries are written to.
struct IdleStartupFolders {
    std::string UserUnits; // ~/.config/systemd/user
    std::string Autostart; // ~/.config/autostart
    // From XDG_CONFIG_HOME, else HOME/.config.
    static IdleStartupFolders FromProcess();
};

// Runs systemctl with these arguments; its exit status (-1: not there).
using SystemctlRunner = std::function<int(const std::vector<std::string>& args)>;

// The unit's and the autostart entry's text for `command`, quoted for each.
std::string IdleUnitText(const std::vector<std::string>& command);
std::string IdleAutostartText(const std::vector<std::string>& command);

// Writes and turns on the entry that suits this session; what was done, one line.
std::string EnableIdleStartup(const IdleStartupFolders& folders,
                              const std::vector<std::string>& command,
                              const SystemctlRunner& systemctl, bool& ok);
// Turns off and removes what EnableIdleStartup wrote; what was done, one line.
std::string DisableIdleStartup(const IdleStartupFolders& folders, const SystemctlRunner& systemctl);
// Which entry is on, for --idle --status.
std::string DescribeIdleStartup(const IdleStartupFolders& folders,
                                const SystemctlRunner& systemctl);

} // namespace orvel
