#pragma once

#include "imaging/picture_formats.h"

namespace orvel {

// The first image of an AVIF file through libavif. The file's rotation and
// mirroring come back as the result's orientation; the size the file
// declares is checked before anything is decoded.
DecodeResult decodeAvif(FileBytes file, const PictureFormat& format, const DecodeRequest& request);

// The orientation (1..8) of a HEIF rotation (`angle` quarter turns
// anticlockwise, 0..3) followed by an optional mirror (`mirrorMode` 0: top
// and bottom exchanged, 1: left and right, -1: none).
Orientation orientationOfTransforms(int angle, int mirrorMode);

} // namespace orvel
