#pragma once
// Where idle mode learns about the desktop: an idle source tells when nobody
// has touched keyboard or pointer for a while (and when somebody does again),
// the session tells whether it is locked or something holds idle off. Each
// desktop answers through its own interface; the back end's folder
// (backends/idle) defines the sources and OpenIdleSource.

#include "idle/source_choice.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvel {

enum class IdleEvent { Idle, Active };

class IdleSource {
  public:
    virtual ~IdleSource() = default;

    // The interface it watches through, as --idle --status shows it.
    virtual std::string Name() const = 0;
    // The idle time the desktop itself is set to, when it has one.
    virtual std::optional<std::chrono::milliseconds> DesktopIdleTime() { return std::nullopt; }
    // Starts watching: Idle once nobody touched anything for `timeout`, then
    // Active at the next touch. False when the desktop refused.
    virtual bool Watch(std::chrono::milliseconds timeout) = 0;
    // Readable when Dispatch has news; -1 for a source that is only asked.
    virtual int Descriptor() const = 0;
    // How long the caller may sleep before it must call Dispatch anyway
    // (negative: until the descriptor is readable).
    virtual int NextCheckMs() const { return -1; }
    // The news since the last call, oldest first. A lost connection to the
    // desktop reads as `lost` set: the source is no use any more.
    virtual std::vector<IdleEvent> Dispatch(bool& lost) = 0;
    // True while the desktop's own saver is held off by a program (a video
    // player), where the source's interface knows of such a hold; sources whose
    // desktop already leaves those periods out of idle say false.
    virtual bool HeldOff() { return false; }
};

// What the session says, asked where it can answer; a question nobody answers
// reads as false.
class SessionState {
  public:
    virtual ~SessionState() = default;
    virtual bool Locked() = 0;
    virtual bool Inhibited() = 0;
    // The services that answered, for --idle --status.
    virtual std::string Describe() = 0;
};

// Opens the first source of `order` the desktop offers; empty when none is.
// `tried` gets a line for each one that could not open.
std::unique_ptr<IdleSource> OpenIdleSource(const std::vector<IdleSourceKind>& order,
                                           std::vector<std::string>& tried);

// The session's lock and inhibitor state, through the services that run.
std::unique_ptr<SessionState> OpenSessionState();

} // namespace orvel
