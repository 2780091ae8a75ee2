#pragma once
// The SDL2/X11 back end as a platform: windows and input on the video
// library, caption text on SDL2_ttf and fontconfig, the container's pictures
// on SDL2_image, WAV and MIDI on SDL2_mixer.

#include <memory>

#include "platform/platform.h"
#include "sdl/sdl_desktop.h"

namespace orvel {

class TtfTextRenderer;

class SdlPlatform final : public Platform {
  public:
    SdlPlatform();
    ~SdlPlatform() override;

    std::unique_ptr<DisplayServer> OpenDisplay(EventLoop& loop) override;
    Desktop& GetDesktop() override { return FDesktop; }
    TextRenderer* Text() override;
    DecodeResult DecodeContainer(FileBytes file, std::string_view type) override;
    std::unique_ptr<TMediaPlayer> CreateMediaPlayer(EventLoop& loop) override;

  private:
    SdlDesktop FDesktop;
    // Loaded when first asked for (at the latest when a display opens).
    std::unique_ptr<TtfTextRenderer> FText;
};

// The process's one SDL platform.
SdlPlatform& TheSdlPlatform();

} // namespace orvel
