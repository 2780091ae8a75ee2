#pragma once

#include "imaging/picture_formats.h"

namespace orvel {

// Readies SDL2_image as the picture container's decoder: the rows of the
// format table decoded "in the container" (BMP, ICO, PNG, TIFF …) come here
// through the SDL platform. Called once by the platform, on the main thread.
void prepareSdlPictures();

// Decodes a file in memory as SDL2_image's format `type` ("PNG"). The table's
// header check has already matched the content to that format.
DecodeResult decodeWithSdlImage(FileBytes file, std::string_view type);

} // namespace orvel
