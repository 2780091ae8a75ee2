/*
 * Decodes the first image of a GIF held in memory through giflib. DGifOpen pulls its bytes through
 * readFromMemory, which serves them from a MemoryReader cursor. The record loop skips extensions,
 * keeping the transparent index of the latest graphic control extension. It then draws the first
 * image descriptor onto a logical-screen-sized bitmap filled with the background colour, row by
 * row and in interlaced order when flagged. bitmap_ is replaced only on success.
 */
#include "imaging/gif_image.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <vector>

namespace orvel {

namespace {

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* buffer, int wanted) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    // A negative request counts as zero, and the request is clamped to the bytes left; at the end
    // it returns 0, which giflib sees as a short read.
    const std::size_t n = std::min(std::size_t(std::max(wanted, 0)), reader->size - reader->offset);
    if (n == 0) return 0;
    std::memcpy(buffer, reader->data + reader->offset, n);
    reader->offset += n;
    return int(n);
}

struct Closer {
    void operator()(GifFileType* gif) const {
        int error = 0;
        // The close error is ignored; this only frees the handle.
        DGifCloseFile(gif, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, Closer>;

// Transparent colour index from a graphic control extension, or -1.
int transparentIndexOf(const GifByteType* block) {
    // block[0] is the sub-block's length, which must be at least 4. Bit 0 of the flags byte
    // block[1] says whether block[4] holds a valid transparent index.
    if (!block || block[0] < 4) return -1;
    return (block[1] & 1) ? block[4] : -1;
}

// Rows of an interlaced image arrive in four passes.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    // For example, a height of 10 gives pass 0: 0, 8; pass 1: 4; pass 2: 2, 6; pass 3: 1, 3, 5, 7,
    // 9, so every row appears exactly once.
    constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            order.push_back(y);
    return order;
}

} // namespace

LoadError TGIFImage::loadFromMemory(const std::uint8_t* data, std::size_t size) {
    MemoryReader reader{data, size};
    int error = 0;
    GifFile gif(DGifOpen(&reader, readFromMemory, &error));
    if (!gif)
        return error == D_GIF_ERR_NOT_GIF_FILE ? LoadError::UnknownFormat : LoadError::Corrupt;

    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return LoadError::Corrupt;
        if (type == TERMINATE_RECORD_TYPE) return LoadError::Corrupt; // no image at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return LoadError::Corrupt;
            // A later graphic control extension overrides an earlier one.
            if (code == GRAPHICS_EXT_FUNC_CODE) transparent = transparentIndexOf(block);
            // All sub-blocks are drained so that the next record type is read from the right
            // place.
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return LoadError::Corrupt;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return LoadError::Corrupt;
        const GifImageDesc& desc = gif->Image;
        // A local colour map takes precedence over the global one.
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!colours || desc.Width <= 0 || desc.Height <= 0) return LoadError::Corrupt;
        int width = gif->SWidth, height = gif->SHeight;
        // When the logical screen size is zero, the image's extent is used instead, e.g. Left 10
        // plus Width 20 gives a width of 30.
        if (width <= 0 || height <= 0) {
            width = desc.Left + desc.Width;
            height = desc.Top + desc.Height;
        }
        // This is checked before the bitmap is allocated at that size.
        if (!pictureSizeAllowed(width, height)) return LoadError::TooLarge;

        TColor background = 0;
        // An index outside the global map leaves the background at 0.
        if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
            const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
            background = rgb(c.Red, c.Green, c.Blue);
        }
        Bitmap picture(width, height, background);
        std::vector<GifPixelType> line(std::size_t(desc.Width));
        // A file cut short shows the rows that arrived on the background, as
        // image viewers show it; one that ends before its first row is
        // passed over.
        bool anyRow = false;
        for (int y : rowOrder(desc.Height, desc.Interlace)) {
            if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) {
                if (!anyRow) return LoadError::Corrupt;
                break;
            }
            anyRow = true;
            const int row = desc.Top + y;
            // Rows outside the screen are still read to keep the stream in step, but are not
            // drawn.
            if (row < 0 || row >= height) continue;
            std::uint8_t* out = picture.row(row);
            const int x0 = std::max(0, desc.Left), x1 = std::min(width, desc.Left + desc.Width);
            for (int x = x0; x < x1; ++x) {
                const int index = line[std::size_t(x - desc.Left)];
                // A transparent index or one beyond the map leaves the background pixel; the -1 of
                // "no transparency" never matches, since indices are never negative.
                if (index == transparent || index >= colours->ColorCount) continue;
                const GifColorType& c = colours->Colors[index];
                // Bitmap rows hold 3 bytes per pixel in blue, green, red order.
                out[x * 3] = c.Blue;
                out[x * 3 + 1] = c.Green;
                out[x * 3 + 2] = c.Red;
            }
        }
        bitmap_ = std::move(picture);
        return LoadError::None;
    }
}

} // namespace orvel
