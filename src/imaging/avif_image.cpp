#include "imaging/avif_image.h"

#include "gfx/bitmap.h"
#include "gfx/rgb_rows.h"

#include <avif/avif.h>

namespace orvel {

Orientation orientationOfTransforms(int angle, int mirrorMode) {
    // Rows: no mirror, top and bottom exchanged, left and right exchanged;
    // columns: quarter turns anticlockwise.
    static constexpr int kOrientation[3][4] = {{1, 8, 3, 6}, {4, 5, 2, 7}, {2, 7, 4, 5}};
    return Orientation(kOrientation[mirrorMode < 0 ? 0 : 1 + (mirrorMode & 1)][angle & 3]);
}

namespace {

struct AvifDeleter {
    void operator()(avifDecoder* d) const { avifDecoderDestroy(d); }
};

struct RgbPixels {
    avifRGBImage rgb{};
    ~RgbPixels() { avifRGBImageFreePixels(&rgb); }
};

} // namespace

DecodeResult decodeAvif(FileBytes file, const PictureFormat&, const DecodeRequest&) {
    std::unique_ptr<avifDecoder, AvifDeleter> decoder(avifDecoderCreate());
    if (!decoder) return {nullptr, LoadError::TooLarge};
    // libavif refuses larger images before it allocates; the picture budget
    // is checked against the declared size below.
    decoder->imageSizeLimit = std::uint32_t(kMaxPictureBytes / Bitmap::kBytesPerPixel);
    decoder->imageDimensionLimit = 1 << 16;
    // A clean aperture that the strict rules call invalid (photographs from
    // phones carry such) is no reason to refuse the picture: it shows uncropped.
    decoder->strictFlags &= ~avifStrictFlags(AVIF_STRICT_CLAP_VALID);
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    if (avifDecoderSetIOMemory(decoder.get(), file.data(), file.size()) != AVIF_RESULT_OK)
        return {nullptr, LoadError::Corrupt};
    const avifResult parsed = avifDecoderParse(decoder.get());
    if (parsed == AVIF_RESULT_INVALID_FTYP) return {nullptr, LoadError::UnknownFormat};
    if (parsed != AVIF_RESULT_OK) return {nullptr, LoadError::Corrupt};
    const avifImage* declared = decoder->image;
    if (!declared || declared->width == 0 || declared->height == 0)
        return {nullptr, LoadError::Corrupt};
    if (!pictureSizeAllowed(declared->width, declared->height))
        return {nullptr, LoadError::TooLarge};
    if (avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK) return {nullptr, LoadError::Corrupt};

    avifImage* image = decoder->image;
    const bool alpha = image->alphaPlane != nullptr;
    RgbPixels pixels;
    avifRGBImageSetDefaults(&pixels.rgb, image);
    pixels.rgb.format = alpha ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
    pixels.rgb.depth = 8;
    avifRGBImageAllocatePixels(&pixels.rgb);
    if (!pixels.rgb.pixels || avifImageYUVToRGB(image, &pixels.rgb) != AVIF_RESULT_OK)
        return {nullptr, LoadError::Corrupt};

    // The clean aperture crops the picture before it is turned or mirrored.
    avifCropRect crop{0, 0, pixels.rgb.width, pixels.rgb.height};
    avifDiagnostics diagnostics;
    if ((image->transformFlags & AVIF_TRANSFORM_CLAP) &&
        !avifCropRectConvertCleanApertureBox(&crop, &image->clap, image->width, image->height,
                                             image->yuvFormat, &diagnostics))
        crop = {0, 0, pixels.rgb.width, pixels.rgb.height};
    const std::uint32_t bytesPerPixel = alpha ? 4 : 3;
    const std::uint8_t* first =
        pixels.rgb.pixels + std::size_t(crop.y) * pixels.rgb.rowBytes + crop.x * bytesPerPixel;

    PictureMetadata metadata;
    const bool turned = image->transformFlags & AVIF_TRANSFORM_IROT;
    const bool mirrored = image->transformFlags & AVIF_TRANSFORM_IMIR;
    metadata.orientation =
        orientationOfTransforms(turned ? image->irot.angle : 0, mirrored ? image->imir.mode : -1);
    return {
        graphicFromRgbRows(first, pixels.rgb.rowBytes, int(crop.width), int(crop.height), alpha),
        LoadError::None, metadata};
}

} // namespace orvel
