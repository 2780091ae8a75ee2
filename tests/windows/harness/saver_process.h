#pragma once
// A saver laid out for one test (Show.scr linked to the built saver beside
// Show.002, two pictures, a registry file, a system folder with the stand-in
// password libraries) and the saver process started from it.

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "standin_files.h"
#include "x_display.h"

namespace orvel::test {

// The pictures every test saver shows, in this order.
inline constexpr std::uint32_t kRed = 0xFF0000;   // 200 x 100
inline constexpr std::uint32_t kGreen = 0x00FF00; // 100 x 200
inline constexpr std::uint32_t kBlue = 0x0000FF;  // the background

// A 24-bit bottom-up BMP of one colour (0xRRGGBB), as a file's bytes.
std::string SolidBmp(int width, int height, std::uint32_t rgb);

// One second of silence as a WAV file's bytes, for a music list.
std::string SilentWav();

// The saver under test: the one built here, or the one ORVEL_TEST_SAVER names
// (an installed saver).
std::string SaverBinary();

// A running process started as `exe` (its first argument) and the arguments
// after it; pid 0 when there is none.
struct FoundProcess {
    pid_t pid = 0;
    std::vector<std::string> args;
};
FoundProcess FindProcess(const std::string& exe);

// Forks `command` (program first) with exactly `env` (NAME=VALUE entries),
// standard output and error appended to `log`; `inChild`, when given, runs in
// the child first (to drop privileges, to leave the process group), which
// ends with 126 when it returns false. The child's id, or -1.
pid_t StartLogged(const std::vector<std::string>& command, const std::vector<std::string>& env,
                  const std::string& log, const std::function<bool()>& inChild = {});

class SaverFolder {
  public:
    // `setKeys`: lines of the [Set] section, such as "MouseMove=1", ahead of
    // the test defaults; `sections`: further sections at the end of the file.
    explicit SaverFolder(const std::string& setKeys = "", const std::string& sections = "");

    std::string Exe() const { return folder / "Show.scr"; }
    const std::string& Folder() const { return FPath; }

    // A password in force, checked by the stand-in, which answers `accept`.
    void RequirePassword(bool accept);
    void SetPasswordAnswer(bool accept);
    // What the stand-in libraries were called with so far.
    std::vector<std::string> Calls() const { return StandinCalls(FPath); }

  private:
    TempFolder folder;
    std::string FPath;
};

class SaverProcess {
  public:
    // Starts the saver on `display`; `extraEnv` entries are NAME=VALUE;
    // standard error goes to `errorLog` when one is named.
    SaverProcess(const XDisplay& display, const SaverFolder& saver,
                 const std::vector<std::string>& args,
                 const std::vector<std::string>& extraEnv = {}, const std::string& errorLog = "");
    ~SaverProcess(); // kills a saver still running

    bool Started() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }
    bool Running();
    // Waits for the end; the exit code, or nothing when it did not end in time
    // or ended by a signal.
    std::optional<int> WaitExit(int timeoutMs = 10000);
    void Signal(int signal);
    // True while the saver has a handler of its own for `signal`.
    bool Catches(int signal);

  private:
    pid_t FPid = -1;
    std::optional<int> FStatus;
};

} // namespace orvel::test
