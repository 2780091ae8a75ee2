#include "imaging/jpeg_image.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace orvel {

namespace {

// A picture whose scans are damaged this often is noise, not a photograph.
constexpr long kMaxDataWarnings = 10000;
// Photographs have a dozen scans; a file of thousands of scans, each a pass
// over every block of the picture, would hold the decoder for minutes.
constexpr int kMaxScans = 500;

// libjpeg reports errors through a callback that must not return; it jumps
// back to the decode call. A warning about the header counts as an error; once
// the scans are under way, damaged or missing data is shown as libjpeg fills
// it in (grey where a copy was cut short), as picture viewers show it.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    bool inScans = false;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void onMessage(j_common_ptr info, int level) {
    if (level >= 0) return; // a trace message
    const auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (!errors->inScans || info->err->num_warnings > kMaxDataWarnings) onError(info);
    ++info->err->num_warnings;
}

void silent(j_common_ptr) {}

void onProgress(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) onError(info);
}

// Each step sets its own return point. Between setjmp and a jump only plain C
// state changes, so a jump skips no destructor.
bool readHeader(jpeg_decompress_struct& info, ErrorManager& errors,
                const std::function<void(jpeg_decompress_struct*)>& source) {
    if (setjmp(errors.escape)) return false;
    source(&info);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    // Print-ready files are CMYK; libjpeg hands those over as CMYK only.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    return true;
}

// Output size at `eighths` / 8 of the stored size.
bool scaleOutput(jpeg_decompress_struct& info, ErrorManager& errors, int eighths) {
    if (setjmp(errors.escape)) return false;
    info.scale_num = unsigned(eighths);
    info.scale_denom = 8;
    jpeg_calc_output_dimensions(&info);
    return true;
}

// CMYK samples to blue-green-red. Files with an Adobe marker store the
// samples inverted (255 = no ink), as nearly all CMYK JPEGs do.
void cmykToBgr(const JSAMPLE* in, std::uint8_t* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        const unsigned c = inverted ? in[0] : 255 - in[0], m = inverted ? in[1] : 255 - in[1];
        const unsigned y = inverted ? in[2] : 255 - in[2], k = inverted ? in[3] : 255 - in[3];
        out[0] = std::uint8_t((y * k + 127) / 255);
        out[1] = std::uint8_t((m * k + 127) / 255);
        out[2] = std::uint8_t((c * k + 127) / 255);
    }
}

// cmykRow: a buffer of width x 4 samples for CMYK files, else nullptr.
bool readRows(jpeg_decompress_struct& info, ErrorManager& errors, Bitmap& out, JSAMPLE* cmykRow) {
    if (setjmp(errors.escape)) return false;
    errors.inScans = true;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW row = cmykRow ? cmykRow : out.row(y);
        jpeg_read_scanlines(&info, &row, 1);
        if (cmykRow) cmykToBgr(cmykRow, out.row(y), out.width(), info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

int reducedScale(TSize stored, TSize wanted) {
    if (wanted.cx >= stored.cx || wanted.cy >= stored.cy) return 8;
    auto reduced = [](int side, int eighths) {
        return int((std::int64_t(side) * eighths + 7) / 8);
    };
    for (const int eighths : {1, 2, 4})
        if (reduced(stored.cx, eighths) >= wanted.cx && reduced(stored.cy, eighths) >= wanted.cy)
            return eighths;
    return 8;
}

LoadError TJPEGImage::loadFromMemory(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return LoadError::Corrupt;
    return decode([&](jpeg_decompress_struct* info) {
        jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    });
}

LoadError TJPEGImage::loadFromFile(const std::string& path) {
    File file(nullptr, std::fclose);
    std::size_t size = 0;
    if (const LoadError error = openFile(path, file, size); error != LoadError::None) return error;
    if (size == 0) return LoadError::Corrupt;
    return decode([&](jpeg_decompress_struct* info) { jpeg_stdio_src(info, file.get()); });
}

LoadError TJPEGImage::decode(const std::function<void(jpeg_decompress_struct*)>& source) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.base.output_message = silent;
    jpeg_create_decompress(&info);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = onProgress;
    info.progress = &progress;
    struct Destroy {
        jpeg_decompress_struct& info;
        ~Destroy() { jpeg_destroy_decompress(&info); }
    } destroy{info};

    if (!readHeader(info, errors, source)) return LoadError::Corrupt;
    stored_ = {int(info.image_width), int(info.image_height)};
    const TSize wanted = WantedSize ? WantedSize(stored_) : stored_;
    const int eighths = reducedScale(stored_, wanted);
    if (!scaleOutput(info, errors, eighths)) return LoadError::Corrupt;
    // libjpeg rounds each reduced side up, so the result is never below what
    // was asked for; should a build of it round otherwise, decode in full.
    if (eighths < 8 &&
        (int(info.output_width) < wanted.cx || int(info.output_height) < wanted.cy) &&
        !scaleOutput(info, errors, 8))
        return LoadError::Corrupt;
    const long long width = info.output_width, height = info.output_height;
    if (width <= 0 || height <= 0) return LoadError::Corrupt;
    // The declared size is checked before anything large is allocated.
    if (!pictureSizeAllowed(width, height)) return LoadError::TooLarge;
    Bitmap picture = Bitmap::uninitialized(int(width), int(height));
    std::vector<JSAMPLE> cmykRow(info.out_color_space == JCS_CMYK ? std::size_t(width) * 4 : 0);
    if (!readRows(info, errors, picture, cmykRow.empty() ? nullptr : cmykRow.data()))
        return LoadError::Corrupt;
    bitmap_ = std::move(picture);
    return LoadError::None;
}

} // namespace orvel
