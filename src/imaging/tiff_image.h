#pragma once

#include "imaging/picture_formats.h"

namespace orvel {

// The first page of a TIFF file through libtiff. Strips of grey, RGB and
// CMYK samples of 8 to 64 bits, integer or floating point, are read row by
// row and scaled to 8 bits; other forms (palettes, fewer bits, tiles,
// planes apart, YCbCr) go through libtiff's own conversion to RGBA. Rows that
// do not decode stay transparent, taking the background colour; a file that
// yields none is corrupt. The caller has checked the declared size.
DecodeResult decodeTiff(FileBytes file, const PictureFormat& format, const DecodeRequest& request);

} // namespace orvel
