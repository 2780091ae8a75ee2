#include "imaging/png_image.h"

#include "gfx/rgb_rows.h"

#include <csetjmp>
#include <memory>
#include <new>
#include <png.h>

namespace orvel {

namespace {

// What the progressive reader's callbacks fill in. The file is handed over
// whole: libpng passes on each row as soon as the data for it has arrived,
// so a file that ends part-way has given every row it holds, and no row is
// made up of anything past its end.
struct Rows {
    png_uint_32 width = 0, height = 0;
    std::size_t stride = 0;
    std::unique_ptr<png_byte[]> samples; // transparent until a row arrives
    long arrived = 0;
    bool tooLarge = false;
};

[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onInfo(png_structp png, png_infop info) {
    auto& rows = *static_cast<Rows*>(png_get_progressive_ptr(png));
    rows.width = png_get_image_width(png, info);
    rows.height = png_get_image_height(png, info);
    if (rows.width == 0 || rows.height == 0) png_error(png, "no pixels");
    if (!pictureSizeAllowed(rows.width, rows.height)) {
        rows.tooLarge = true;
        png_error(png, "too large");
    }
    // Every colour type as 8-bit red, green, blue and alpha.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    rows.stride = std::size_t(rows.width) * 4;
    if (png_get_rowbytes(png, info) != rows.stride) png_error(png, "unexpected row size");
    rows.samples.reset(new (std::nothrow) png_byte[rows.stride * rows.height]());
    if (!rows.samples) {
        rows.tooLarge = true;
        png_error(png, "out of memory");
    }
}

void onRow(png_structp png, png_bytep row, png_uint_32 y, int) {
    auto& rows = *static_cast<Rows*>(png_get_progressive_ptr(png));
    if (!row || y >= rows.height) return; // an interlaced pass without this row
    // Later passes of an interlaced picture add their pixels to the row.
    png_progressive_combine_row(png, rows.samples.get() + rows.stride * y, row);
    ++rows.arrived;
}

// Between setjmp and a jump only plain C state and the callbacks' record
// change, so a jump skips no destructor.
void readAll(png_structp png, png_infop info, Rows& rows, FileBytes file) {
    if (setjmp(png_jmpbuf(png))) return;
    png_set_progressive_read_fn(png, &rows, onInfo, onRow, nullptr);
    png_process_data(png, info, const_cast<png_bytep>(file.data()), file.size());
}

} // namespace

DecodeResult decodePng(FileBytes file, const PictureFormat&, const DecodeRequest&) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return {nullptr, LoadError::TooLarge};
    png_infop info = png_create_info_struct(png);
    struct Destroy {
        png_structp& png;
        png_infop& info;
        ~Destroy() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    } destroy{png, info};
    if (!info) return {nullptr, LoadError::TooLarge};

    Rows rows;
    readAll(png, info, rows, file);
    if (rows.tooLarge) return {nullptr, LoadError::TooLarge};
    if (rows.arrived == 0) return {nullptr, LoadError::Corrupt};
    return {graphicFromRgbRows(rows.samples.get(), rows.stride, int(rows.width), int(rows.height),
                               true)};
}

} // namespace orvel
