/*
 * Decodes the primary image of a HEIF file through libheif into an RGB graphic, or RGBA when the
 * file has an alpha channel, and maps each libheif failure to a LoadError. Every libheif object is
 * held in a Heif unique_ptr, so each early return frees what was already made, in the reverse of
 * declaration order: image, options, handle, then context. The size is checked twice: the handle's
 * declared size before any decoding, then the decoded plane's own size and stride before its rows
 * are handed on.
 */
#include "imaging/heif_image.h"

#include "gfx/bitmap.h"
#include "gfx/rgb_rows.h"

#include <libheif/heif.h>

namespace orvel {

namespace {

// One deleter with an overload per libheif type, so Heif<T> picks the matching free or release
// call from the pointer type alone.
struct HeifDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
    void operator()(heif_image* i) const { heif_image_release(i); }
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
template <class T> using Heif = std::unique_ptr<T, HeifDeleter>;

// Not a HEIF file at all, as opposed to a damaged one.
bool notHeif(const heif_error& error) {
    // Used only for the read step, where these two codes become UnknownFormat and any other code
    // becomes Corrupt.
    return error.code == heif_error_Unsupported_filetype ||
           error.code == heif_error_Unsupported_feature;
}

} // namespace

DecodeResult decodeHeif(FileBytes file, const PictureFormat&, const DecodeRequest&) {
    Heif<heif_context> context(heif_context_alloc());
    // A failed context allocation is reported as TooLarge.
    if (!context) return {nullptr, LoadError::TooLarge};
    // libheif refuses images wider or higher than this before it allocates;
    // the picture budget is checked against the declared size below.
    heif_context_set_maximum_image_size_limit(context.get(), 1 << 16);
    // Without a copy, libheif reads file's bytes in place. The context is freed when this function
    // returns, so the bytes outlive it.
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), file.data(),
                                                                  file.size(), nullptr);
    if (error.code != heif_error_Ok)
        return {nullptr, notHeif(error) ? LoadError::UnknownFormat : LoadError::Corrupt};
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    // Wrapped before the error check, so a handle returned alongside an error is still released.
    Heif<heif_image_handle> handle(rawHandle);
    if (error.code != heif_error_Ok || !handle) return {nullptr, LoadError::Corrupt};
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0) return {nullptr, LoadError::Corrupt};
    if (!pictureSizeAllowed(width, height)) return {nullptr, LoadError::TooLarge};

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    Heif<heif_decoding_options> options(heif_decoding_options_alloc());
    if (!options) return {nullptr, LoadError::TooLarge};
    options->ignore_transformations = 0; // rotation, mirror and crop: upright
    heif_image* rawImage = nullptr;
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                              options.get());
    Heif<heif_image> image(rawImage);
    if (error.code != heif_error_Ok || !image) return {nullptr, LoadError::Corrupt};
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* rows =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // A row must fit in the stride: 4 bytes a pixel with alpha, 3 without. For example, an RGB
    // plane 100 wide needs a stride of at least 300. The decoded plane is checked on its own
    // rather than trusted from the handle's size.
    if (!rows || w <= 0 || h <= 0 || !pictureSizeAllowed(w, h) || stride < w * (alpha ? 4 : 3))
        return {nullptr, LoadError::Corrupt};
    return {graphicFromRgbRows(rows, std::size_t(stride), w, h, alpha)};
}

} // namespace orvel
