#pragma once
// The face of a platform back end: everything the saver needs of the windowing
// system, the desktop, text, pictures and sound that the core cannot do with
// plain C++. One back end is installed in the process at a time; the core
// reaches it through InstalledPlatform() and never by a back end's own name.
//
// Installing is the one way a back end plugs in: the caption text, the
// picture container's decoder, the WAV and MIDI player and the desktop all
// come from the installed platform. Until one is installed the null platform
// serves (block text, no container formats, no media player, no display, a
// desktop that only remembers what it is told).
//
// Threads: install before any window or worker exists, on the main thread.
// DecodeContainer and DecoderOf are called from any thread; the rest on the
// main thread.

#include <memory>
#include <string_view>

#include "gfx/text.h"
#include "imaging/picture_formats.h"
#include "platform/desktop.h"
#include "platform/display_server.h"
#include "platform/media_player.h"
#include "ui/event_loop.h"

namespace orvel {

// The platform is the text source and the picture container of the layers
// below it: installing it hands it down to them.
class Platform : public TextSource, public PictureContainer {
  public:
    ~Platform() override = default;

    // Opens the display and makes it `loop`'s wake source; null when there is
    // no display to open. Also readies what the windows need of the back end
    // (caption text), so that it happens before the first window.
    virtual std::unique_ptr<DisplayServer> OpenDisplay(EventLoop& loop) = 0;

    virtual Desktop& GetDesktop() = 0;

    // Text() is the caption text (null for the core's block text);
    // DecodeContainer and DecoderOf decode the container's formats.

    // The player for WAV and MIDI tracks, whose messages go to `loop`; null
    // when the back end has none (those tracks then start nothing).
    virtual std::unique_ptr<TMediaPlayer> CreateMediaPlayer(EventLoop& loop) { return nullptr; }
};

// The installed platform, or the null one when none is.
Platform& InstalledPlatform();
// Installs `platform` (null: back to the null one), hands it down as the text
// source and picture container, and returns the one before.
Platform* InstallPlatform(Platform* platform);

// Installs a platform for a scope and puts the one before back at its end.
class ScopedPlatform {
  public:
    explicit ScopedPlatform(Platform& platform) : FBefore(InstallPlatform(&platform)) {}
    ~ScopedPlatform() { InstallPlatform(FBefore); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

  private:
    Platform* FBefore;
};

// Chooses the back end of this executable and installs it: ORVEL_PLATFORM
// names one ("sdl", "headless"); unset, the first of the build's back ends.
// Idempotent. Defined beside the back ends, not in the core.
Platform& ChoosePlatform();

// ChoosePlatform, then opens its display for `loop`: the start-up of every
// window the saver shows. Null when there is no display.
std::unique_ptr<DisplayServer> OpenPlatform(EventLoop& loop);

// OpenPlatform for the show's full-screen windows, which a back end may put on
// a display of another kind where the desktop has one (a Wayland session);
// it then installs a platform of its own, whose desktop's monitors are that
// display's. Defined beside the back ends.
std::unique_ptr<DisplayServer> OpenShowPlatform(EventLoop& loop);

} // namespace orvel
