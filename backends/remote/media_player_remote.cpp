// The remote as the common media-player interface on the session bus: the
// root object's facts, and the player's controls, status and picture. Each
// instance takes a bus name of its own (one saver runs per monitor under a
// screen-saver daemon). The connection's descriptor is watched by the loop,
// so requests are answered on the main thread; commands reach the show on
// the loop's next turn, after the answer.

#include "platform/remote_control.h"

#include <cstring>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace orvel {
namespace {

constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
// The track id sent while nothing is published.
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

using Getter = sd_bus_property_get_t;

// Answers a property fixed at compile time: Flag<true> appends true, Flag<false> false.
template <bool Value>
int Flag(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
         sd_bus_error*) {
    return sd_bus_message_append(reply, "b", int(Value));
}

int Identity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
             sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "Orvel Saver");
}

int NoNames(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
            sd_bus_error*) {
    return sd_bus_message_append(reply, "as", 0);
}

// The show has one speed and no position within a picture.
int UnitRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
             sd_bus_error*) {
    return sd_bus_message_append(reply, "d", 1.0);
}

int NoPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
               sd_bus_error*) {
    return sd_bus_message_append(reply, "x", int64_t(0));
}

// Raise, Quit, Seek, SetPosition and OpenUri: the show has nothing to do for them.
int NoOp(sd_bus_message* message, void*, sd_bus_error*) {
    // Every method call needs a reply; an empty one acknowledges it.
    return sd_bus_reply_method_return(message, nullptr);
}

// Serves both interfaces on one object and forwards Next, Previous, Pause, Play, PlayPause and
// Stop to the show's command handler through the loop; Publish and SetPaused store what the
// properties answer and signal their change.
class MediaPlayerRemote final : public RemoteControl {
  public:
    MediaPlayerRemote(EventLoop& loop, RemoteHandlers handlers)
        : FLoop(loop), FHandlers(std::move(handlers)) {}

    // Marks queued commands stale first, so one posted before destruction and run later does
    // nothing; then stops the watch before closing the bus.
    ~MediaPlayerRemote() override {
        *FAlive = false;
        if (FWatch) FLoop.UnwatchDescriptor(FWatch);
        sd_bus_slot_unref(FPlayerSlot);
        sd_bus_slot_unref(FRootSlot);
        if (FBus) sd_bus_flush_close_unref(FBus);
    }

    // Each step's failure leaves a reason in why, and whatever was opened is released by the
    // destructor when OpenRemoteControl drops the remote.
    bool Open(std::string& why) {
        int r = sd_bus_open_user(&FBus);
        if (r < 0) return Fail(why, "no session bus", r);
        r = sd_bus_add_object_vtable(FBus, &FRootSlot, kPath, kRoot, kRootTable, this);
        if (r >= 0)
            r = sd_bus_add_object_vtable(FBus, &FPlayerSlot, kPath, kPlayer, kPlayerTable, this);
        if (r < 0) return Fail(why, "cannot add the player", r);
        // The process id makes the name differ per instance, so several savers in one session each
        // get their own.
        const std::string name =
            "org.mpris.MediaPlayer2.orvelsaver.instance" + std::to_string(getpid());
        // With flags 0 the name is neither queued for nor replaced, so the request fails when
        // another owner holds it.
        r = sd_bus_request_name(FBus, name.c_str(), 0);
        if (r < 0) return Fail(why, "cannot take the name " + name, r);
        // Watched only after every step succeeded, so a nonzero FWatch also means the remote is
        // fully open.
        FWatch = FLoop.WatchDescriptor(sd_bus_get_fd(FBus), [this] { Serve(); });
        return true;
    }

    void Publish(const RemoteTrack& track) override {
        // Unchanged values emit nothing, so repeated calls cause no bus traffic.
        if (track == FTrack) return;
        FTrack = track;
        Changed("Metadata");
    }

    void SetPaused(bool paused) override {
        if (paused == FPaused) return;
        FPaused = paused;
        Changed("PlaybackStatus");
    }

  private:
    // sd-bus returns negative errno values, so the sign is flipped for strerror.
    static bool Fail(std::string& why, const std::string& what, int error) {
        why = what + ": " + std::strerror(-error);
        return false;
    }

    void Changed(const char* property) {
        // Before Open succeeds, or after the bus was let go, there is nobody to tell.
        if (!FWatch) return;
        sd_bus_emit_properties_changed(FBus, kPath, kPlayer, property, nullptr);
        // Flushed at once, since the loop only processes the bus when its descriptor becomes
        // readable.
        sd_bus_flush(FBus);
    }

    void Serve() {
        int r;
        // Processes until nothing is left: a positive result means a message was handled and more
        // may wait, zero means the queue is empty.
        while ((r = sd_bus_process(FBus, nullptr)) > 0) {
        }
        // A bus gone for good is let go, so that its hung-up descriptor does
        // not wake the loop again and again; the show goes on without it.
        if (r < 0 && FWatch) {
            FLoop.UnwatchDescriptor(FWatch);
            FWatch = 0;
        }
    }

    template <RemoteCommand Command>
    static int Control(sd_bus_message* message, void* data, sd_bus_error* error) {
        auto* self = static_cast<MediaPlayerRemote*>(data);
        // Stop is refused while MayStop is missing or answers false; the caller gets an
        // AccessDenied error and the show keeps running.
        if (Command == RemoteCommand::Stop &&
            !(self->FHandlers.MayStop && self->FHandlers.MayStop()))
            return sd_bus_error_set(error, "org.freedesktop.DBus.Error.AccessDenied",
                                    "A screen-saver password is in force: only it ends the show");
        // The command runs on the loop's next turn, after this reply is sent; the captured shared
        // flag lets it be skipped if the remote is gone by then, and the handler is captured by
        // value.
        self->FLoop.Post([alive = self->FAlive, command = self->FHandlers.Command] {
            if (*alive && command) command(Command);
        });
        return sd_bus_reply_method_return(message, nullptr);
    }

    static int Status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                      void* data, sd_bus_error*) {
        return sd_bus_message_append(
            reply, "s", static_cast<MediaPlayerRemote*>(data)->FPaused ? "Paused" : "Playing");
    }

    static int Metadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                        void* data, sd_bus_error*) {
        const RemoteTrack& track = static_cast<MediaPlayerRemote*>(data)->FTrack;
        // Without a track id only the no-track path is sent, in a one-entry dictionary.
        if (track.TrackId.empty())
            return sd_bus_message_append(reply, "a{sv}", 1, "mpris:trackid", "o", kNoTrack);
        // Four entries, the count the a{sv} append expects first; the picture's url serves as both
        // xesam:url and mpris:artUrl.
        return sd_bus_message_append(reply, "a{sv}", 4, "mpris:trackid", "o", track.TrackId.c_str(),
                                     "xesam:title", "s", track.Title.c_str(), "xesam:url", "s",
                                     track.Url.c_str(), "mpris:artUrl", "s", track.Url.c_str());
    }

    static constexpr auto kConst = SD_BUS_VTABLE_PROPERTY_CONST;
    static constexpr auto kChanges = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

    // Raise and Quit are accepted but do nothing, matching CanRaise and CanQuit being false.
    static constexpr sd_bus_vtable kRootTable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Raise", "", "", NoOp, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Quit", "", "", NoOp, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("Identity", "s", Identity, 0, kConst),
        SD_BUS_PROPERTY("CanQuit", "b", Flag<false>, 0, kConst),
        SD_BUS_PROPERTY("CanRaise", "b", Flag<false>, 0, kConst),
        SD_BUS_PROPERTY("HasTrackList", "b", Flag<false>, 0, kConst),
        SD_BUS_PROPERTY("SupportedUriSchemes", "as", NoNames, 0, kConst),
        SD_BUS_PROPERTY("SupportedMimeTypes", "as", NoNames, 0, kConst),
        SD_BUS_VTABLE_END,
    };

    // Seek, SetPosition and OpenUri are accepted and do nothing, matching CanSeek being false.
    static constexpr sd_bus_vtable kPlayerTable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Next", "", "", Control<RemoteCommand::Next>, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Previous", "", "", Control<RemoteCommand::Previous>,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Pause", "", "", Control<RemoteCommand::Pause>, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Play", "", "", Control<RemoteCommand::Play>, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("PlayPause", "", "", Control<RemoteCommand::PlayPause>,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Stop", "", "", Control<RemoteCommand::Stop>, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Seek", "x", "", NoOp, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("SetPosition", "ox", "", NoOp, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("OpenUri", "s", "", NoOp, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("Seeked", "x", 0),
        SD_BUS_PROPERTY("PlaybackStatus", "s", Status, 0, kChanges),
        SD_BUS_PROPERTY("Metadata", "a{sv}", Metadata, 0, kChanges),
        SD_BUS_PROPERTY("Rate", "d", UnitRate, 0, kConst),
        SD_BUS_PROPERTY("MinimumRate", "d", UnitRate, 0, kConst),
        SD_BUS_PROPERTY("MaximumRate", "d", UnitRate, 0, kConst),
        SD_BUS_PROPERTY("Position", "x", NoPosition, 0, 0),
        SD_BUS_PROPERTY("CanGoNext", "b", Flag<true>, 0, kConst),
        SD_BUS_PROPERTY("CanGoPrevious", "b", Flag<true>, 0, kConst),
        SD_BUS_PROPERTY("CanPlay", "b", Flag<true>, 0, kConst),
        SD_BUS_PROPERTY("CanPause", "b", Flag<true>, 0, kConst),
        SD_BUS_PROPERTY("CanSeek", "b", Flag<false>, 0, kConst),
        SD_BUS_PROPERTY("CanControl", "b", Flag<true>, 0, kConst),
        SD_BUS_VTABLE_END,
    };

    EventLoop& FLoop;
    RemoteHandlers FHandlers;
    // Commands still queued when the remote goes are dropped.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    sd_bus* FBus = nullptr;
    sd_bus_slot* FRootSlot = nullptr;
    sd_bus_slot* FPlayerSlot = nullptr;
    // The loop's watch id, 0 while not watching.
    int FWatch = 0;
    RemoteTrack FTrack;
    bool FPaused = false;
};

} // namespace

std::unique_ptr<RemoteControl> OpenRemoteControl(EventLoop& loop, RemoteHandlers handlers,
                                                 std::string& why) {
    auto remote = std::make_unique<MediaPlayerRemote>(loop, std::move(handlers));
    // A remote that fails to open is destroyed here, releasing what Open had taken.
    if (!remote->Open(why)) return nullptr;
    return remote;
}

} // namespace orvel
