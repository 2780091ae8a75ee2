#pragma once
// Reading and writing the pictures of orvel-render: binary PPM (P6) by its
// own reader and writer, PNG and the other formats of the back end by SDL2_image.

#include <optional>
#include <string>

#include "gfx/bitmap.h"

namespace orvel::render {

// The picture in a file, or nothing with `error` saying why.
std::optional<Bitmap> ReadPicture(const std::string& path, std::string& error);

// Writes a .ppm or .png file, chosen by the extension; false with `error` set
// for another extension or a failed write.
bool WritePicture(const Bitmap& picture, const std::string& path, std::string& error);

} // namespace orvel::render
