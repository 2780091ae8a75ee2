#pragma once

#include <string>
#include <sys/types.h>

namespace orvel::test {

// A private headless X server for one test program. Xvfb picks a free display
// number itself and reports it through a pipe, so programs running side by
// side never collide.
class XvfbServer {
  public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return FPid > 0 && !FDisplay.empty(); }
    const std::string& Display() const { return FDisplay; } // ":N"

  private:
    pid_t FPid = -1;
    std::string FDisplay;
};

} // namespace orvel::test
