#pragma once
// The show's remote (platform/remote_control.h) joined to a slideshow: it
// tells the remote of the picture on screen and of the pause, and carries
// the remote's commands to the show's own controls.
//
// Threads: main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/show_input.h"
#include "platform/remote_control.h"
#include "show/run_orvelscreen.h"
#include "ui/event_loop.h"

namespace orvel {

// The show's control a remote's command comes to, for a show paused or not:
// Pause and Play set the state (None when it holds already), PlayPause
// toggles it, Stop asks for the end (End).
ShowCommand ShowCommandFor(RemoteCommand command, bool paused);

class ShowRemote {
  public:
    // Publishes `runner`'s show; `steer` carries out Next, Previous and Pause
    // as the show's keys do, `end` ends the show. Stop is refused while a
    // screen-saver password is in force. Null without a session bus, after
    // one line on the log.
    static std::unique_ptr<ShowRemote> Open(EventLoop& loop, TRunOrvelscreen& runner,
                                            std::function<void(ShowCommand)> steer,
                                            std::function<void()> end);
    ~ShowRemote();
    ShowRemote(const ShowRemote&) = delete;
    ShowRemote& operator=(const ShowRemote&) = delete;

  private:
    explicit ShowRemote(TRunOrvelscreen& runner) : FRunner(runner) {}
    // Tells the remote what the show is at now.
    void Tell();

    TRunOrvelscreen& FRunner;
    std::unique_ptr<RemoteControl> FRemote;
    std::string FFile, FCaption;
    std::uint32_t FSerial = 0;
};

} // namespace orvel
