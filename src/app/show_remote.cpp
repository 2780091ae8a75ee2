/*
 * Turns remote-control requests into the show's commands and keeps the remote told which picture
 * is on screen and whether the show is paused. Open builds the remote with handlers that steer the
 * show or end it, then hooks the runner's state-change callback to Tell. The destructor unhooks
 * that callback, so the runner must outlive the ShowRemote. The show ends only while no saver
 * password is in force.
 */
#include "app/show_remote.h"

#include "app/password.h"
#include "os/library_output.h"

namespace orvel {
namespace {

// The password decides alone: a registry that cannot be read keeps the show.
bool NoPasswordInForce() {
    try {
        return !SaverPasswordInForce();
    } catch (...) {
        return false;
    }
}

} // namespace

ShowCommand ShowCommandFor(RemoteCommand command, bool paused) {
    switch (command) {
    case RemoteCommand::Next:
        return ShowCommand::Next;
    case RemoteCommand::Previous:
        return ShowCommand::Previous;
    case RemoteCommand::PlayPause:
        return ShowCommand::Pause;
    case RemoteCommand::Pause:
        // Pause and Play send the toggle only when it changes the state: Pause while paused gives
        // None, and Play while paused gives Pause.
        return paused ? ShowCommand::None : ShowCommand::Pause;
    case RemoteCommand::Play:
        return paused ? ShowCommand::Pause : ShowCommand::None;
    case RemoteCommand::Stop:
        return ShowCommand::End;
    }
    // Reached only for a value outside the listed enumerators.
    return ShowCommand::None;
}

std::unique_ptr<ShowRemote> ShowRemote::Open(EventLoop& loop, TRunOrvelscreen& runner,
                                             std::function<void(ShowCommand)> steer,
                                             std::function<void()> end) {
    std::unique_ptr<ShowRemote> show(new ShowRemote(runner));
    RemoteHandlers handlers;
    handlers.Command = [&runner, steer = std::move(steer), end = std::move(end)](RemoteCommand c) {
        const ShowCommand command = ShowCommandFor(c, runner.Paused());
        // The password is asked again as the show ends: it may have come
        // into force since the request was answered.
        if (command == ShowCommand::End) {
            if (NoPasswordInForce()) end();
        } else if (command != ShowCommand::None) {
            steer(command);
        }
    };
    handlers.MayStop = NoPasswordInForce;
    std::string why;
    show->FRemote = OpenRemoteControl(loop, std::move(handlers), why);
    // The callback is hooked only after the remote opens, so a failed open leaves the runner
    // untouched.
    if (!show->FRemote) {
        WriteLogLine("remote control: " + why);
        return nullptr;
    }
    // The raw pointer stays valid because the destructor clears this callback.
    runner.OnStateChanged = [s = show.get()] { s->Tell(); };
    // Publishes the current state at once rather than waiting for the first change.
    show->Tell();
    return show;
}

ShowRemote::~ShowRemote() {
    FRunner.OnStateChanged = nullptr;
}

void ShowRemote::Tell() {
    const std::string& file = FRunner.CurrentFile();
    const TOrvelscreen* display = FRunner.Display();
    const std::string caption = display ? display->CaptionText : std::string();
    // A track is published only when a file is showing and it or its caption differs from the last
    // one; each publish gets a new serial. The paused state is sent on every call.
    if (!file.empty() && (file != FFile || caption != FCaption)) {
        FFile = file;
        FCaption = caption;
        FRemote->Publish(TrackOf(file, caption, ++FSerial));
    }
    FRemote->SetPaused(FRunner.Paused());
}

} // namespace orvel
