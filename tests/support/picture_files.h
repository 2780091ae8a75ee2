#pragma once
// Picture files made at run time for tests: encoders for the formats the
// saver reads and a temporary folder that removes itself.

#include "gfx/bitmap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gif_lib.h>
#include <jpeglib.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace orvel::test {

using Bytes = std::vector<std::uint8_t>;

class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvel-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file(name);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A picture whose every pixel differs from its neighbours: colour (x, y, x ^ y).
inline Bitmap gradient(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, rgb(std::uint8_t(x * 7), std::uint8_t(y * 5), std::uint8_t(x ^ y)));
    return b;
}

// Encodes height rows of width x components samples in colour space space;
// row(y) returns a pointer to row y's samples.
template <class Row>
Bytes encodeJpegRows(int width, int height, int components, J_COLOR_SPACE space, Row&& row,
                     int quality = 95) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = const_cast<JSAMPROW>(row(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

inline Bytes encodeJpeg(const Bitmap& b, int quality = 95) {
    return encodeJpegRows(
        b.width(), b.height(), 3, JCS_EXT_BGR, [&](int y) { return b.row(y); }, quality);
}

// Rewrites the frame header's declared size of a baseline JPEG.
inline Bytes withJpegSize(Bytes jpeg, int w, int h) {
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = std::uint8_t(h >> 8);
            jpeg[i + 6] = std::uint8_t(h);
            jpeg[i + 7] = std::uint8_t(w >> 8);
            jpeg[i + 8] = std::uint8_t(w);
            break;
        }
    return jpeg;
}

// The JPEG with an APP1 segment holding `block` right after its start marker.
inline Bytes withApp1(const Bytes& jpeg, const Bytes& block) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    const std::size_t length = block.size() + 2;
    out.insert(out.end(), {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)});
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// Sets a file's modification time to noon of a day, local time.
inline bool setFileDay(const std::string& path, int year, int month, int day) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Puts an EXIF block naming `orientation` right after the start marker, in
// the byte order of Intel ("II") or Motorola ("MM") files.
inline Bytes withExifOrientation(const Bytes& jpeg, int orientation, bool motorola = false) {
    Bytes exif{'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](unsigned v) {
        const std::uint8_t lo = std::uint8_t(v), hi = std::uint8_t(v >> 8);
        exif.push_back(motorola ? hi : lo);
        exif.push_back(motorola ? lo : hi);
    };
    auto u32 = [&](unsigned v) {
        u16(motorola ? v >> 16 : v & 0xFFFF);
        u16(motorola ? v & 0xFFFF : v >> 16);
    };
    const std::uint8_t order = motorola ? 'M' : 'I';
    exif.insert(exif.end(), {order, order});
    u16(42);
    u32(8); // the first directory follows the header
    u16(1); // one entry: Orientation, one SHORT
    u16(0x112);
    u16(3);
    u32(1);
    u16(unsigned(orientation));
    u16(0);
    u32(0); // no next directory
    return withApp1(jpeg, exif);
}

// Puts an EXIF block with the given dates ("YYYY:MM:DD HH:MM:SS"; empty for
// none) right after the start marker: `modified` as the primary picture's
// DateTime, `original` and `digitized` in the EXIF directory. Intel order.
inline Bytes withExifDates(const Bytes& jpeg, const std::string& original,
                           const std::string& digitized = {}, const std::string& modified = {}) {
    struct Entry {
        unsigned tag;
        std::string text; // empty for the pointer to the EXIF directory
    };
    std::vector<Entry> first, exifDir;
    if (!modified.empty()) first.push_back({0x132, modified});
    if (!original.empty()) exifDir.push_back({0x9003, original});
    if (!digitized.empty()) exifDir.push_back({0x9004, digitized});
    if (!exifDir.empty()) first.push_back({0x8769, {}});
    const unsigned firstAt = 8, exifAt = firstAt + 2 + 12 * unsigned(first.size()) + 4;
    const unsigned dataAt = exifAt + (exifDir.empty() ? 0 : 2 + 12 * unsigned(exifDir.size()) + 4);
    Bytes tiff{'I', 'I', 42, 0, 8, 0, 0, 0}, data;
    auto u16 = [](Bytes& b, unsigned v) {
        b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    auto u32 = [&](Bytes& b, unsigned v) {
        u16(b, v & 0xFFFF);
        u16(b, v >> 16);
    };
    auto directory = [&](const std::vector<Entry>& entries) {
        u16(tiff, unsigned(entries.size()));
        for (const Entry& e : entries) {
            u16(tiff, e.tag);
            if (e.text.empty()) { // LONG offset of the EXIF directory
                u16(tiff, 4);
                u32(tiff, 1);
                u32(tiff, exifAt);
                continue;
            }
            u16(tiff, 2); // ASCII with its terminating zero
            u32(tiff, unsigned(e.text.size() + 1));
            u32(tiff, dataAt + unsigned(data.size()));
            data.insert(data.end(), e.text.begin(), e.text.end());
            data.push_back(0);
        }
        u32(tiff, 0);
    };
    directory(first);
    if (!exifDir.empty()) directory(exifDir);
    tiff.insert(tiff.end(), data.begin(), data.end());
    Bytes exif{'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), tiff.begin(), tiff.end());
    return withApp1(jpeg, exif);
}

struct GifLayout {
    int width = 4, height = 3;                                                  // logical screen
    int left = 0, top = 0, imageW = 4, imageH = 3;                              // first image
    std::vector<std::uint32_t> palette{0x000000, 0x0000FF, 0x00FF00, 0xFF0000}; // 0xRRGGBB
    int background = 0;
    int transparent = -1;
    bool interlace = false;
    int frames = 1;
};

// A GIF whose pixel (x, y) of image k holds index (x + y + k) % palette size.
inline Bytes encodeGif(const GifLayout& layout) {
    Bytes out;
    auto writer = [](GifFileType* gif, const GifByteType* data, int n) {
        auto* bytes = static_cast<Bytes*>(gif->UserData);
        bytes->insert(bytes->end(), data, data + n);
        return n;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writer, &error);
    int bits = 1;
    while ((1 << bits) < int(layout.palette.size()))
        ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    for (std::size_t i = 0; i < layout.palette.size(); ++i)
        map->Colors[i] = {GifByteType(layout.palette[i] >> 16), GifByteType(layout.palette[i] >> 8),
                          GifByteType(layout.palette[i])};
    EGifPutScreenDesc(gif, layout.width, layout.height, bits, layout.background, map);
    for (int k = 0; k < layout.frames; ++k) {
        if (layout.transparent >= 0) {
            GifByteType gce[4] = {1, 0, 0, GifByteType(layout.transparent)};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
        }
        EGifPutImageDesc(gif, layout.left, layout.top, layout.imageW, layout.imageH,
                         layout.interlace, nullptr);
        std::vector<std::vector<GifPixelType>> rows(std::size_t(layout.imageH));
        for (int y = 0; y < layout.imageH; ++y)
            for (int x = 0; x < layout.imageW; ++x)
                rows[std::size_t(y)].push_back(GifPixelType((x + y + k) % layout.palette.size()));
        if (layout.interlace) {
            constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < layout.imageH; y += step[pass])
                    EGifPutLine(gif, rows[std::size_t(y)].data(), layout.imageW);
        } else {
            for (auto& row : rows)
                EGifPutLine(gif, row.data(), layout.imageW);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

inline void put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A 24-bit bottom-up BMP.
inline Bytes encodeBmp(const Bitmap& b) {
    const int rowBytes = (b.width() * 3 + 3) & ~3;
    Bytes out{'B', 'M'};
    put32(out, std::uint32_t(54 + rowBytes * b.height()));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, std::uint32_t(b.width()));
    put32(out, std::uint32_t(b.height()));
    put16(out, 1);
    put16(out, 24);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    for (int y = b.height() - 1; y >= 0; --y) {
        out.insert(out.end(), b.row(y), b.row(y) + b.width() * 3);
        out.resize(out.size() + std::size_t(rowBytes - b.width() * 3));
    }
    return out;
}

// A 32-bit icon: pixel (x, y) is opaque blue when x < w / 2, else fully transparent.
inline Bytes encodeIcon(int w, int h) {
    Bytes out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.push_back(std::uint8_t(w));
    out.push_back(std::uint8_t(h));
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    const int maskRow = ((w + 31) / 32) * 4;
    put32(out, std::uint32_t(40 + w * h * 4 + maskRow * h));
    put32(out, 22);
    put32(out, 40);
    put32(out, std::uint32_t(w));
    put32(out, std::uint32_t(h * 2));
    put16(out, 1);
    put16(out, 32);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const bool opaque = x < w / 2;
            out.insert(out.end(), {0xFF, 0, 0, std::uint8_t(opaque ? 0xFF : 0)});
        }
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < maskRow; ++i) {
            std::uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = i * 8 + bit;
                if (x < w && x >= w / 2) bits |= std::uint8_t(0x80 >> bit);
            }
            out.push_back(bits);
        }
    return out;
}

// PNG files chunk by chunk, for layouts no encoder writes.
inline void putBig32(Bytes& b, std::uint32_t v) {
    b.insert(b.end(),
             {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

// A chunk of `type` holding `body`, its header claiming `length` (the body's
// size when none). Its CRC is right unless `badCrc`.
inline Bytes pngChunk(const char (&type)[5], const Bytes& body, bool badCrc = false,
                      std::int64_t length = -1) {
    Bytes out;
    putBig32(out, std::uint32_t(length < 0 ? std::int64_t(body.size()) : length));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 4; i < out.size(); ++i) {
        crc ^= out[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    putBig32(out, ~crc ^ (badCrc ? 1 : 0));
    return out;
}

// The signature and an IHDR of w x h, 8 bits a sample, of PNG colour type
// `colourType` (2 true colour, 3 palette).
inline Bytes pngStart(std::uint32_t w, std::uint32_t h, std::uint8_t colourType) {
    Bytes header;
    putBig32(header, w);
    putBig32(header, h);
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const Bytes ihdr = pngChunk("IHDR", header);
    out.insert(out.end(), ihdr.begin(), ihdr.end());
    return out;
}

inline Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A HEIF-family file of boxes only: a file type naming `brand` and item
// properties declaring one image of w x h, turned by `irot` quarter turns
// when given, with no image data at all.
inline Bytes isobmff(const char* brand, std::uint32_t w, std::uint32_t h, int irot = -1) {
    auto be = [](Bytes& b, std::uint32_t v) {
        b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                           std::uint8_t(v)});
    };
    auto box = [&](const char* type, const Bytes& body) {
        Bytes b;
        be(b, std::uint32_t(body.size() + 8));
        b.insert(b.end(), type, type + 4);
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    Bytes ftypBody(brand, brand + 4);
    be(ftypBody, 0);
    ftypBody.insert(ftypBody.end(), {'m', 'i', 'f', '1'});
    Bytes ispe(4, 0);
    be(ispe, w);
    be(ispe, h);
    Bytes properties = box("ispe", ispe);
    if (irot >= 0) {
        const Bytes turn = box("irot", {std::uint8_t(irot)});
        properties.insert(properties.end(), turn.begin(), turn.end());
    }
    Bytes meta(4, 0);
    const Bytes iprp = box("iprp", box("ipco", properties));
    meta.insert(meta.end(), iprp.begin(), iprp.end());
    Bytes out = box("ftyp", ftypBody);
    const Bytes m = box("meta", meta);
    out.insert(out.end(), m.begin(), m.end());
    return out;
}

} // namespace orvel::test
