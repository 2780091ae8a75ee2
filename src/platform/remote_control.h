#pragma once
// A remote for the show on the user's session bus: phones, media keys and
// command-line players step and pause the slideshow through it, also where a
// screen-saver daemon keeps the keyboard to itself. The back end
// (backends/remote) publishes the player and serves the bus from the loop;
// the app tells it what is on screen and carries out its commands.
//
// Threads: main thread only; commands arrive through the loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/event_loop.h"

namespace orvel {

enum class RemoteCommand : std::uint8_t { Next, Previous, Play, Pause, PlayPause, Stop };

// The picture on screen as a remote shows it.
struct RemoteTrack {
    std::string TrackId; // an object path, new for each picture shown
    std::string Title;   // the caption, else the file name; always UTF-8
    std::string Url;     // the picture file's file:// address
    bool operator==(const RemoteTrack&) const = default;
};

// `path` as a file:// address: every byte but the unreserved ones and "/"
// percent-encoded, so that any file name makes a valid address.
std::string FileUri(std::string_view path);

// The track of picture number `serial` of the show: `file` on screen under
// `caption` (empty: no caption).
RemoteTrack TrackOf(std::string_view file, std::string_view caption, std::uint32_t serial);

class RemoteControl {
  public:
    virtual ~RemoteControl() = default;
    // The remotes are told of a change only; the same facts again send nothing.
    virtual void Publish(const RemoteTrack& track) = 0;
    virtual void SetPaused(bool paused) = 0;
};

struct RemoteHandlers {
    // A remote's command, on a later turn of the loop than the request.
    std::function<void(RemoteCommand)> Command;
    // Asked as Stop comes in: false refuses it with an error to the caller.
    std::function<bool()> MayStop;
};

// Publishes the player on the user's session bus (never the system's), its
// connection served by `loop`. Null, with `why`, when there is no bus.
// Defined beside the back ends.
std::unique_ptr<RemoteControl> OpenRemoteControl(EventLoop& loop, RemoteHandlers handlers,
                                                 std::string& why);

} // namespace orvel
