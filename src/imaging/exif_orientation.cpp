/*
 * Reads a file's EXIF block with libexif and takes from it the orientation tag of the primary
 * picture.
 */
#include "imaging/exif_orientation.h"

#include <algorithm>

namespace orvel {

ExifBlock readExifBlock(std::span<const std::uint8_t> file) {
    ExifBlock data(exif_data_new(), exif_data_unref);
    if (!data) return data;
    // With the specification option off, libexif leaves the tags as stored instead of repairing
    // them or adding missing ones.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    // libexif takes an unsigned length, so a larger span is read only up to that many bytes.
    if (!file.empty())
        exif_data_load_data(data.get(), file.data(),
                            unsigned(std::min<std::size_t>(file.size(), ~0u)));
    return data;
}

Orientation exifOrientation(std::span<const std::uint8_t> file) {
    if (file.empty()) return Orientation::Upright;
    const ExifBlock data = readExifBlock(file);
    if (!data) return Orientation::Upright;
    // The first directory describes the picture itself; the second, a thumbnail.
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // These checks make sure the entry holds at least one two-byte SHORT before exif_get_short
    // reads two bytes from it.
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2)
        return Orientation::Upright;
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    // For example, a stored 6 becomes Orientation(6); a stored 0 or 9 falls back to Upright.
    return value >= 1 && value <= 8 ? Orientation(value) : Orientation::Upright;
}

} // namespace orvel
