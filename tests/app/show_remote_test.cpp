// What a remote's commands do to the show's pause: Pause and Play set it
// whatever it was, PlayPause flips it, the steps leave it alone. Their effect
// on a real show, and Stop's, are tested end to end (tests/windows).

#include "app/show_remote.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvel {
namespace {

// The pause after `command`, carried out as the show's controls do.
bool PausedAfter(bool paused, RemoteCommand command) {
    return ShowCommandFor(command, paused) == ShowCommand::Pause ? !paused : paused;
}

TEST(ShowRemote, PauseAndPlaySetTheStatePlayPauseFlipsIt) {
    using enum RemoteCommand;
    const struct {
        const char* name;
        std::vector<RemoteCommand> commands;
        bool paused; // starting from a running show
    } cases[] = {
        {"Pause", {Pause}, true},
        {"Pause twice", {Pause, Pause}, true},
        {"Play while running", {Play}, false},
        {"Pause then Play", {Pause, Play}, false},
        {"Play twice after Pause", {Pause, Play, Play}, false},
        {"PlayPause", {PlayPause}, true},
        {"PlayPause twice", {PlayPause, PlayPause}, false},
        {"PlayPause then Pause", {PlayPause, Pause}, true},
        {"steps keep the pause", {Pause, Next, Previous}, true},
    };
    for (const auto& c : cases) {
        bool paused = false;
        for (RemoteCommand command : c.commands)
            paused = PausedAfter(paused, command);
        EXPECT_EQ(paused, c.paused) << c.name;
    }
}

} // namespace
} // namespace orvel
