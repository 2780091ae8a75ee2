#pragma once

#include "platform/graphic.h"
#include "platform/picture.h"

#include <memory>
#include <string>
#include <string_view>

namespace orvel {

// Result of a decoder: a graphic, or why there is none.
struct DecodeResult {
    std::unique_ptr<Graphic> graphic;
    LoadError error = LoadError::None;
};

using PictureDecoder = DecodeResult (*)(const std::string& path);

// The picture container's registered file formats: upper-case extensions
// with their dot (".BMP") mapped to decoders. The platform back end registers
// its formats once at start-up, before any window exists; reads afterwards
// come from the main thread only.
namespace PictureFormats {
void registerFormat(std::string_view extension, PictureDecoder decoder);
PictureDecoder find(std::string_view extension); // nullptr when none
// Upper-case extension of a file name, dot included ("" when there is none).
std::string extensionOf(std::string_view fileName);
} // namespace PictureFormats

} // namespace orvel
