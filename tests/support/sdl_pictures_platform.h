#pragma once
// The back end's picture container with the core's block text: pictures
// decoded as the saver decodes them, captions drawn as exact boxes.

#include "headless/headless_platform.h"
#include "sdl/sdl_pictures.h"

namespace orvel::test {

class SdlPicturesPlatform final : public HeadlessPlatform {
  public:
    SdlPicturesPlatform() { prepareSdlPictures(); }
    DecodeResult DecodeContainer(FileBytes file, std::string_view type) override {
        return decodeWithSdlImage(file, type);
    }
};

} // namespace orvel::test
