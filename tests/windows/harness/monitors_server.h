#pragma once
// A display server whose monitors a test lays out: one screen, monitors side
// by side on it as a desktop's RandR reports them, and the framebuffer's size
// changeable with xrandr. The headless server of the other tests knows only
// one monitor and a fixed size, so this one is a virtual network desktop
// (Xvnc), reached only through a socket in the test's own folder.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvel::test {

struct MonitorSize {
    int width = 0;
    int height = 0;
};

class MonitorsServer {
  public:
    // A screen as wide as `monitors` side by side, left to right, top-aligned.
    MonitorsServer(const std::vector<MonitorSize>& monitors, const std::filesystem::path& folder);
    ~MonitorsServer();
    MonitorsServer(const MonitorsServer&) = delete;
    MonitorsServer& operator=(const MonitorsServer&) = delete;

    bool Running() const { return FPid > 0 && !FDisplay.empty() && FLaidOut; }
    const std::string& Display() const { return FDisplay; } // ":N"

    // Asks the server, as a desktop client would, for these monitors side by
    // side (the screen grows or shrinks to hold them); true once RandR reports them.
    bool LayOut(const std::vector<MonitorSize>& monitors) const;

  private:
    pid_t FPid = -1;
    std::string FDisplay;
    std::string FSocket;
    bool FLaidOut = false;
};

} // namespace orvel::test
