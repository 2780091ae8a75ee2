#pragma once
// What the messages to the show's and the preview's windows ask of them, in
// one table (show_input.cpp): a message, for a key which key, and for input
// the settings under which it counts, gives a command; each form says what a
// command does for it.
//
// The table is read at two points of a message's way. The show watches the
// whole application's input before it is dispatched (ShowStage::Watch: the
// exit rules and the show's controls); a window then handles what reaches it
// (ShowStage::Window: closing, painting, its host's changes, and the left
// button and moves for the controls painted on screen). The preview only
// reads the window's rows, and ignores their input.

#include <cstdint>

#include "settings/saver_setting.h"
#include "show/run_orvelscreen.h"
#include "ui/messages.h"

namespace orvel {

enum class ShowStage : std::uint8_t { Watch, Window };

enum class ShowCommand : std::uint8_t {
    None,
    // A window's.
    Close,       // the window was asked to close (by the user, or a quit request)
    HostMessage, // paint or a new size: the screen host's to handle
    HostChanged, // the monitors changed, or the size or life of the window's host
    PointerMove, // the pointer and the left button over the controls on screen
    PointerDown,
    PointerUp,
    // The show's, from any window's input.
    End,           // try to end the show, the password permitting
    EndAfterMoves, // a mouse move: ends the show once the period's allowance is spent
    Next,          // the show's controls: the next picture at once,
    Previous,      // the one before,
    Pause,         // pause or resume,
    Hide,          // hide the picture on screen for good and show the next
    KeepShowing,   // a request to start a screen saver: none over the show
};

struct ShowAction {
    ShowCommand command = ShowCommand::None;
    // The message goes no further: no window sees it.
    bool consumed = false;
};

// What `message` asks at `stage` under `settings`; the window's rows do not
// depend on the settings.
ShowAction LookUpShowInput(ShowStage stage, const TMessage& message, const TSaverSetting& settings);

// What the show's controls (Next, Previous, Pause) do to a slideshow; any
// other command does nothing to it.
void SteerSlideshow(TRunOrvelscreen& runner, ShowCommand command);

} // namespace orvel
