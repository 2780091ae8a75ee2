#include "saver_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

// The runner's own environment, which the saver's environment is filtered from.
extern char** environ;

namespace orvel::test {
namespace {

// The strings as exec takes them, ending with a null.
std::vector<char*> ExecList(std::vector<std::string>& strings) {
    // The pointers alias the strings' buffers, so the strings must outlive the list and must not
    // be resized; that is why callers pass local copies rather than their const arguments.
    std::vector<char*> list;
    for (std::string& s : strings)
        list.push_back(s.data());
    // exec and posix_spawn find the end of argv and envp by this null entry.
    list.push_back(nullptr);
    return list;
}

} // namespace

std::string SolidBmp(int width, int height, std::uint32_t rgb) {
    // Rows are padded to a multiple of 4 bytes: a width of 200 gives 600 bytes, already aligned,
    // while a width of 101 gives 303, rounded up to 304.
    const int stride = (width * 3 + 3) & ~3;
    const std::uint32_t dataSize = std::uint32_t(stride * height);
    // 54 bytes of headers, a 14-byte file header and a 40-byte info header, come before the
    // pixels; all fields not written below stay zero.
    std::string bmp(54 + dataSize, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The whole file's length: for 200 x 100, 54 + 600 * 100 = 60054.
    put32(2, 54 + dataSize);
    // The offset at which the pixels start, straight after both headers.
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    // A positive height means rows are stored bottom-up; with one colour the row order does not
    // matter.
    put32(22, std::uint32_t(height));
    bmp[26] = 1;
    bmp[28] = 24;
    // The compression field at offset 30 is left zero, which means uncompressed.
    put32(34, dataSize);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char* p = &bmp[54 + std::size_t(y) * stride + std::size_t(x) * 3];
            // Each pixel is stored blue, green, red, so kRed (0xFF0000) is written as 00 00 FF.
            p[0] = char(rgb & 0xFF);
            p[1] = char((rgb >> 8) & 0xFF);
            p[2] = char((rgb >> 16) & 0xFF);
        }
    return bmp;
}

// One second of 8 kHz 16-bit mono silence.
std::string SilentWav() {
    // 8000 samples of 2 bytes each give 16000 bytes of data.
    const std::uint32_t samples = 8000, dataSize = samples * 2;
    // A header template whose placeholder bytes are all overwritten by the put calls below.
    std::string wav = "RIFF____WAVEfmt ________________________data____";
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus 16000 of data,
    // 16036.
    put(4, 36 + dataSize, 4);
    put(16, 16, 4);    // format chunk size
    put(20, 1, 2);     // PCM
    put(22, 1, 2);     // mono
    put(24, 8000, 4);  // sample rate
    put(28, 16000, 4); // byte rate
    put(32, 2, 2);     // block align
    put(34, 16, 2);    // bits per sample
    put(40, dataSize, 4);
    return wav + std::string(dataSize, '\0');
}

std::string SaverBinary() {
    const char* installed = std::getenv("ORVEL_TEST_SAVER");
    // An unset or empty variable falls back to the path built in as ORVEL_SAVER.
    return installed && *installed ? installed : ORVEL_SAVER;
}

FoundProcess FindProcess(const std::string& exe) {
    // Errors from the scan, such as an unreadable /proc, end the loop without throwing and give
    // the empty result.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename();
        // Skips entries of /proc that are not process ids, such as "self".
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::vector<std::string> args;
        for (std::string arg; std::getline(in, arg, '\0');)
            args.push_back(arg);
        // cmdline is NUL-separated, and its first field must equal `exe` exactly; a process that
        // ended during the scan reads empty and is skipped. The first match in directory order
        // wins.
        if (args.empty() || args[0] != exe) continue;
        return {pid_t(std::stoi(name)), {args.begin() + 1, args.end()}};
    }
    return {};
}

pid_t StartLogged(const std::vector<std::string>& command, const std::vector<std::string>& env,
                  const std::string& log, const std::function<bool()>& inChild) {
    // argv and envp are built before fork, so the child only calls open, dup2, the callback and
    // execve; execve does no PATH search, so command[0] must be a path.
    std::vector<std::string> args = command, vars = env;
    std::vector<char*> argv = ExecList(args), envp = ExecList(vars);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // When the log cannot be opened, the child keeps the parent's output and error.
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (inChild && !inChild()) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

SaverFolder::SaverFolder(const std::string& setKeys, const std::string& sections)
    : FPath(folder.Path().string()) {
    std::filesystem::create_symlink(SaverBinary(), Exe());
    WriteFile(folder / "red.bmp", SolidBmp(200, 100, kRed));
    WriteFile(folder / "green.bmp", SolidBmp(100, 200, kGreen));
    // The test's own keys first: the first of two equal keys counts. Then fast
    // transitions, one second between pictures, in list order, on blue.
    WriteFile(folder / "Show.002",
              "[Set]\n" + setKeys +
                  "\nImageInterval=1\nEffectSpeed=1\nRandomImage=0\nPlayMusic=0\n"
                  "BackgroundColor=16711680\n[Pictures]\n" +
                  (folder / "red.bmp") + "=1\n" + (folder / "green.bmp") + "=1\n" + sections);
    // An empty value writes the registry file with no password key at all.
    WriteRegistry(folder / "registry.reg", "");
}

void SaverFolder::RequirePassword(bool accept) {
    // Replaces the whole registry file, so the password flag stays the only value in it.
    WriteRegistry(folder / "registry.reg", "dword:00000001");
    InstallLibrary(FPath, STANDIN_VERIFY, "PASSWORD.CPL");
    SetPasswordAnswer(accept);
}

void SaverFolder::SetPasswordAnswer(bool accept) {
    WriteFile(folder / "verify-result", accept ? "1" : "0");
}

SaverProcess::SaverProcess(const XDisplay& display, const SaverFolder& saver,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnv, const std::string& errorLog) {
    std::vector<std::string> env;
    // Under the leak checker, what the desktop libraries keep until the end is
    // not the saver's leak; nor is the checker's list of what it passed over
    // an error message of the saver's.
    std::string lsan =
        "LSAN_OPTIONS=suppressions=" ORVEL_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
    // Passes the runner's environment on, except DISPLAY, XSCREENSAVER_WINDOW, WAYLAND_DISPLAY and
    // every ORVEL_ variable, which the test sets itself below.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // The runner's own options go after the suppressions: LSAN_OPTIONS=verbosity=1 becomes
        // "...:print_suppressions=0:verbosity=1".
        if (name == "LSAN_OPTIONS") lsan += ":" + entry.substr(name.size() + 1);
        // A Wayland session the tests run in would take the show off the
        // test's own X server.
        else if (name != "DISPLAY" && name != "XSCREENSAVER_WINDOW" && name != "WAYLAND_DISPLAY" &&
                 name.rfind("ORVEL_", 0) != 0)
            env.push_back(entry);
    }
    env.push_back(lsan);
    env.push_back("DISPLAY=" + display.Name());
    env.push_back("ORVEL_REGISTRY=" + saver.Folder() + "/registry.reg");
    env.push_back("ORVEL_SYSTEM_DIR=" + saver.Folder());
    env.push_back("ORVEL_TEST_STANDIN_DIR=" + saver.Folder());
    // The test's extra entries come after the defaults above.
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());

    std::vector<std::string> argv{saver.Exe()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp = ExecList(argv), envp = ExecList(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With no log named, the saver's standard error is the runner's.
    if (!errorLog.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The saver starts as a desktop starts it, whatever the test runner
    // inherited: no signal blocked, SIGTERM and SIGINT at their default
    // actions (a background job's SIGINT is ignored).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, terminating;
    sigemptyset(&none);
    sigemptyset(&terminating);
    sigaddset(&terminating, SIGTERM);
    sigaddset(&terminating, SIGINT);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &terminating);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // A spawn failure leaves FPid at -1, so Started() is false and the other calls do nothing.
    if (posix_spawn(&FPid, argp[0], &actions, &attributes, argp.data(), envp.data()) != 0)
        FPid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

SaverProcess::~SaverProcess() {
    // A saver already reaped is not killed again; waitpid reaps the killed one so no zombie is
    // left.
    if (Running()) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
}

bool SaverProcess::Running() {
    // Once FStatus holds a status the child is gone, and the pid is never waited on again.
    if (FPid <= 0 || FStatus) return false;
    int status = 0;
    // Any result other than the pid, including 0 while the child still runs, counts as running.
    if (waitpid(FPid, &status, WNOHANG) != FPid) return true;
    FStatus = status;
    return false;
}

std::optional<int> SaverProcess::WaitExit(int timeoutMs) {
    // Exit(3) gives 3; a saver killed by SIGKILL, or still running after the timeout, gives
    // nothing.
    if (!WaitUntil([this] { return !Running(); }, timeoutMs) || !FStatus) return std::nullopt;
    if (!WIFEXITED(*FStatus)) return std::nullopt;
    return WEXITSTATUS(*FStatus);
}

void SaverProcess::Signal(int signal) {
    if (Running()) kill(FPid, signal);
}

bool SaverProcess::Catches(int signal) {
    if (!Running()) return false;
    // The process's caught signals, a mask in hexadecimal, bit n - 1 for signal n.
    std::ifstream status("/proc/" + std::to_string(FPid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

} // namespace orvel::test
