/*
 * Writes, removes and reports the files that start idle mode with the session. Enable asks
 * systemctl whether graphical-session.target is active. If it is, Enable writes a systemd user
 * unit, reloads the manager and enables the unit now; otherwise it writes an XDG autostart entry.
 * Both files begin with a mark line, and Disable and Describe treat an autostart entry or unit
 * file as idle mode's only when that line is there. One quoting routine serves both formats and
 * differs only in how it escapes $.
 */
#include "idle/idle_startup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvel {
namespace {

namespace fs = std::filesystem;

// Both formats read a word in double quotes with "\" escaping; "%" starts a
// specifier in both and "$" a variable in a unit.
std::string Quoted(const std::string& word, bool unit) {
    std::string out;
    // An empty word is never plain, so it comes out as a pair of quotes and still counts as one
    // argument.
    bool plain = !word.empty();
    for (char c : word) {
        if (c == '"' || c == '\\') {
            out += '\\';
            plain = false;
        } else if (c == ' ' || c == '\t' || c == '\'') {
            plain = false;
        }
        // A doubled percent keeps either format from reading a specifier: 50% becomes 50%% and the
        // word stays unquoted.
        if (c == '%') out += '%';
        // A unit reads $$ as a literal dollar, while an entry gets \$ inside quotes. Example: a$b
        // gives a$$b in a unit and "a\$b" in an autostart entry.
        if (c == '$' && unit) out += '$';
        if (c == '$' && !unit) {
            out += '\\';
            plain = false;
        }
        out += c;
    }
    return plain ? out : "\"" + out + "\"";
}

std::string CommandLine(const std::vector<std::string>& command, bool unit) {
    std::string line;
    for (const std::string& word : command)
        line += (line.empty() ? "" : " ") + Quoted(word, unit);
    return line;
}

bool WriteText(const fs::path& path, const std::string& text) {
    std::error_code error;
    // A failure to create the folder is not checked here. Opening the file then fails, and the
    // flush below reports false.
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The stream's state after the flush tells whether the text was written; a stream that never
    // opened reads as failed too.
    return bool(out.flush());
}

// Only a file idle mode wrote is removed: its first line is ours.
constexpr std::string_view kMark = "# Written by orvelsaver --idle --enable";

bool OursAt(const fs::path& path) {
    std::ifstream in(path);
    std::string first;
    // A missing or unreadable file yields no line and so is never taken as ours.
    return std::getline(in, first) && first == kMark;
}

fs::path UnitPath(const IdleStartupFolders& folders) {
    return fs::path(folders.UserUnits) / kIdleUnitName;
}
fs::path AutostartPath(const IdleStartupFolders& folders) {
    return fs::path(folders.Autostart) / kIdleAutostartName;
}

// A unit tied to graphical-session.target starts only where the user's
// service manager runs that target; elsewhere (a plain window manager, sway
// without a session unit) the display is unknown to the manager anyway.
bool SessionRunsUnits(const SystemctlRunner& systemctl) {
    return systemctl({"--user", "is-active", "--quiet", "graphical-session.target"}) == 0;
}

} // namespace

IdleStartupFolders IdleStartupFolders::FromProcess() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CONFIG_HOME counts as unset. With HOME also unset, the base becomes the
    // relative path .config.
    const fs::path base =
        config && *config ? fs::path(config) : fs::path(home ? home : "") / ".config";
    return {(base / "systemd" / "user").string(), (base / "autostart").string()};
}

std::string IdleUnitText(const std::vector<std::string>& command) {
    std::ostringstream text;
    text << kMark << "\n"
         << "[Unit]\n"
            "Description=Orvel Saver idle mode: the slideshow while the desktop is idle\n"
            "PartOf=graphical-session.target\n"
            "After=graphical-session.target\n"
            "\n"
            "[Service]\n"
            "ExecStart="
         << CommandLine(command, true)
         << "\n"
            "Restart=on-failure\n"
            "RestartSec=5\n"
            "\n"
            "[Install]\n"
            "WantedBy=graphical-session.target\n";
    return text.str();
}

std::string IdleAutostartText(const std::vector<std::string>& command) {
    std::ostringstream text;
    text << kMark << "\n"
         << "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Orvel Saver idle mode\n"
            "Comment=Starts the slideshow while the desktop is idle\n"
            "Exec="
         << CommandLine(command, false)
         << "\n"
            "NoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n";
    return text.str();
}

std::string EnableIdleStartup(const IdleStartupFolders& folders,
                              const std::vector<std::string>& command,
                              const SystemctlRunner& systemctl, bool& ok) {
    if (SessionRunsUnits(systemctl)) {
        const fs::path unit = UnitPath(folders);
        // Writing, reloading and enabling run in that order and stop at the first step that fails;
        // ok then is false.
        ok = WriteText(unit, IdleUnitText(command)) &&
             systemctl({"--user", "daemon-reload"}) == 0 &&
             systemctl({"--user", "enable", "--now", kIdleUnitName}) == 0;
        return ok ? "enabled and started the systemd user unit " + unit.string()
                  : "could not enable the systemd user unit " + unit.string();
    }
    const fs::path entry = AutostartPath(folders);
    // This route only writes the file; nothing starts until the session's next log-in.
    ok = WriteText(entry, IdleAutostartText(command));
    return ok ? "wrote the autostart entry " + entry.string() +
                    " (idle mode starts at the next log-in)"
              : "could not write the autostart entry " + entry.string();
}

std::string DisableIdleStartup(const IdleStartupFolders& folders,
                               const SystemctlRunner& systemctl) {
    std::string done;
    // The packaged unit may be the enabled one: disable by name either way.
    if (systemctl({"--user", "disable", "--now", kIdleUnitName}) == 0)
        done = "disabled the systemd user unit";
    std::error_code error;
    // Both paths are tried whichever route Enable took, and a file without the mark is left in
    // place.
    for (const fs::path& path : {UnitPath(folders), AutostartPath(folders)}) {
        // A failed removal is passed over without a message; that path is simply not listed in the
        // result.
        if (!OursAt(path) || !fs::remove(path, error)) continue;
        done += (done.empty() ? "removed " : "; removed ") + path.string();
        // The manager is reloaded only after the unit file is gone, so it drops the unit it had
        // read.
        if (path == UnitPath(folders)) systemctl({"--user", "daemon-reload"});
    }
    return done.empty() ? "idle mode was not enabled" : done;
}

std::string DescribeIdleStartup(const IdleStartupFolders& folders,
                                const SystemctlRunner& systemctl) {
    // A unit systemctl reports enabled counts first, whether this code wrote it or not; the
    // autostart entry counts only when it carries the mark.
    if (systemctl({"--user", "is-enabled", "--quiet", kIdleUnitName}) == 0)
        return "enabled as the systemd user unit " + std::string(kIdleUnitName);
    if (OursAt(AutostartPath(folders)))
        return "enabled by the autostart entry " + AutostartPath(folders).string();
    return "not enabled (orvelsaver --idle --enable turns it on)";
}

} // namespace orvel
