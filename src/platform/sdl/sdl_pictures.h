#pragma once

#include "platform/picture_formats.h"

namespace orvel {

// Registers the picture container's formats that SDL2_image decodes (BMP,
// ICO, CUR, PNG, TGA, PCX, WebP, TIFF). A file must hold the format its extension
// names. Call once at start-up, on the main thread.
void registerSdlPictureFormats();

// The decoder behind those formats, by upper-case extension (".PNG").
DecodeResult decodeWithSdlImage(const std::string& path, std::string_view extension);

} // namespace orvel
