/*
 * Runs the saver on user idleness, or enables, disables or reports that this happens at start-up.
 * Start-up edits go through systemctl and write the program's own command with the options given.
 * For watching, it opens the first idle source that works in this session's order, along with the
 * session's state. It picks the idle time and hands both to RunIdleLoop, which starts the saver as
 * a child program. Status reports the same choices without watching.
 */
#include "app/idle_mode.h"

#include "idle/idle_loop.h"
#include "idle/idle_options.h"
#include "idle/idle_startup.h"
#include "os/paths.h"
#include "os/programs.h"
#include "os/termination_signals.h"

#include <cstdio>
#include <filesystem>

namespace orvel {
namespace {

// Without a time from the user or the desktop, the saver's usual ten minutes.
constexpr std::chrono::minutes kDefaultIdleTime{10};

// The example saver installed beside the program: bin/../share/orvelsaver/example.
std::string DefaultSaver() {
    const std::filesystem::path exe = std::filesystem::path(ResolvedExePath());
    // Two levels up from the program: for /usr/bin/orvelsaver this gives
    // /usr/share/orvelsaver/example/Example.scr.
    return (exe.parent_path().parent_path() / "share/orvelsaver/example/Example.scr").string();
}

std::string Seconds(std::chrono::milliseconds time) {
    // Integer division drops the remainder: 90500 ms prints as "90 s".
    return std::to_string(time.count() / 1000) + " s";
}

void Log(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

int Systemctl(const std::vector<std::string>& args) {
    return RunProgram("systemctl", args);
}

} // namespace

int RunIdleMode(const std::vector<std::string>& args) {
    const IdleOptions options = ReadIdleOptions(args);
    if (!options.Error.empty()) {
        Log("orvelsaver --idle: " + options.Error);
        return 2;
    }
    const IdleStartupFolders folders = IdleStartupFolders::FromProcess();
    if (options.What == IdleOptions::Action::Enable) {
        IdleOptions saved = options;
        // Made absolute so the saved command does not depend on this run's working folder.
        if (!saved.Saver.empty()) saved.Saver = std::filesystem::absolute(saved.Saver).string();
        bool ok = false;
        std::puts(
            EnableIdleStartup(folders, IdleRunCommand(ResolvedExePath(), saved), Systemctl, ok)
                .c_str());
        return ok ? 0 : 1;
    }
    if (options.What == IdleOptions::Action::Disable) {
        std::puts(DisableIdleStartup(folders, Systemctl).c_str());
        return 0;
    }

    const std::string saver = options.Saver.empty() ? DefaultSaver() : options.Saver;
    std::vector<std::string> tried;
    std::unique_ptr<IdleSource> source =
        OpenIdleSource(IdleSourceOrder(SessionEnvironment::FromProcess()), tried);
    std::unique_ptr<SessionState> session = OpenSessionState();
    // The idle time's sources in order: --after, then the desktop's own time, then the ten-minute
    // default. idleFrom names the one that won, for the status report.
    std::chrono::milliseconds idleTime = kDefaultIdleTime;
    std::string idleFrom = "default";
    if (options.AfterSeconds) {
        idleTime = std::chrono::seconds(*options.AfterSeconds);
        idleFrom = "--after";
    } else if (source) {
        if (const auto desktop = source->DesktopIdleTime()) {
            idleTime = *desktop;
            idleFrom = "the desktop's setting";
        }
    }

    if (options.What == IdleOptions::Action::Status) {
        std::printf("source: %s\n", source ? source->Name().c_str() : "none found");
        for (const std::string& line : tried)
            std::printf("  not used: %s\n", line.c_str());
        std::printf("idle time: %s (%s)\n", Seconds(idleTime).c_str(), idleFrom.c_str());
        std::printf("saver: %s%s\n", saver.c_str(), FileExists(saver) ? "" : " (missing)");
        std::printf("session: %s; locked: %s; inhibited: %s\n", session->Describe().c_str(),
                    session->Locked() ? "yes" : "no",
                    session->Inhibited() || (source && source->HeldOff()) ? "yes" : "no");
        std::printf("start-up: %s\n", DescribeIdleStartup(folders, Systemctl).c_str());
        // Status fails only when no idle source was found, so a missing saver still exits 0.
        return source ? 0 : 1;
    }

    if (!source) {
        Log("orvelsaver --idle: no idle source in this session");
        for (const std::string& line : tried)
            Log("  " + line);
        return 1;
    }
    if (!source->Watch(idleTime)) {
        Log("orvelsaver --idle: " + source->Name() + " refused the idle watch");
        return 1;
    }
    Log("idle: watching through " + source->Name() + " for " + Seconds(idleTime) + "; saver " +
        saver);
    TerminationSignals signals;
    IdleLoopParts parts{
        *source, *session,
        [&saver] { return std::make_unique<ChildProgram>(saver, std::vector<std::string>{"/s"}); },
        Log};
    // The signals object lives through the loop, which returns the process's exit status.
    return RunIdleLoop(parts, signals);
}

} // namespace orvel
