#include "sdl/sdl_platform.h"

#include "sdl/media_player_sdl.h"
#include "sdl/sdl_display.h"
#include "sdl/sdl_pictures.h"
#include "sdl/ttf_text_renderer.h"

namespace orvel {

SdlPlatform::SdlPlatform() {
    prepareSdlPictures();
}
SdlPlatform::~SdlPlatform() = default;

std::unique_ptr<DisplayServer> SdlPlatform::OpenDisplay(EventLoop& loop) {
    auto display = SdlDisplay::Open(loop);
    // Fonts load before the first window rather than at its first caption.
    if (display) Text();
    return display;
}

TextRenderer* SdlPlatform::Text() {
    if (!FText) FText = std::make_unique<TtfTextRenderer>();
    // Without usable fonts the core's block text stands in.
    return FText->ready() ? FText.get() : nullptr;
}

DecodeResult SdlPlatform::DecodeContainer(FileBytes file, std::string_view type) {
    return decodeWithSdlImage(file, type);
}

std::unique_ptr<TMediaPlayer> SdlPlatform::CreateMediaPlayer(EventLoop& loop) {
    return CreateSdlMediaPlayer(loop);
}

SdlPlatform& TheSdlPlatform() {
    static SdlPlatform platform;
    return platform;
}

} // namespace orvel
