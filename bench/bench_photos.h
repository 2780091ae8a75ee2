#pragma once
// Real photographs for the picture benchmarks: the 2560x1600 JPEGs of
// Debian's plasma-workspace-wallpapers where it is installed, and one of about
// 24 MP made by upscaling a 5120x2880 original of the same package. A camera's
// JPEG carries far more entropy than a drawn test picture, and decoding time
// follows it. Without the package a benchmark times its own synthetic files
// and says so: PhotoLabel() is the label to report.

#include "../tests/support/picture_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace orvel::bench {

// The folder the package installs into; ORVEL_WALLPAPERS names another one
// laid out the same way.
inline std::filesystem::path WallpaperFolder() {
    const char* folder = std::getenv("ORVEL_WALLPAPERS");
    return folder && *folder ? folder : "/usr/share/wallpapers";
}

// Every wallpaper's SIZE.jpg, in name order; empty without the package.
inline std::vector<std::string> Wallpapers(const std::string& size) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(WallpaperFolder(), ec)) {
        const std::filesystem::path file = entry.path() / "contents/images" / (size + ".jpg");
        if (std::filesystem::is_regular_file(file, ec)) files.push_back(file.string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The package's 2560x1600 photographs.
inline const std::vector<std::string>& Photographs() {
    static const std::vector<std::string> files = Wallpapers("2560x1600");
    return files;
}

// Of several JPEGs, the one with the most bytes, which is the most detail at
// one size; empty for none.
inline std::string MostDetailed(const std::vector<std::string>& files) {
    std::string best;
    std::uintmax_t most = 0;
    for (const std::string& file : files) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (!ec && size > most) most = size, best = file;
    }
    return best;
}

// The label a benchmark reports: the kind of picture and which one, by its
// wallpaper's name for a photograph.
inline std::string PhotoLabel(const std::string& path, bool real) {
    const std::filesystem::path file(path);
    if (!real) return "synthetic " + file.filename().string();
    const std::string wallpaper = file.parent_path().parent_path().parent_path().filename();
    return "photographs " + (file.parent_path().filename() == "images" ? wallpaper + "/" : "") +
           file.filename().string();
}

// A synthetic JPEG of w x h pixels, made once per run in the temporary
// folder: smooth gradients with fine detail, so the encoder produces a fair
// amount of data. `variant` tells apart pictures of one size.
inline std::string SyntheticJpeg(int w, int h, int variant = 0) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("orvel-bench-" + std::to_string(w) + "x" + std::to_string(h) + "-" +
                               std::to_string(variant) + ".jpg"))
                                 .string();
    static std::set<std::string> made;
    if (!made.insert(path).second) return path;
    std::vector<std::uint8_t> row(std::size_t(w) * 3);
    const test::Bytes bytes = test::encodeJpegRows(
        w, h, 3, JCS_RGB,
        [&](int y) {
            for (int x = 0; x < w; ++x) {
                row[x * 3] = std::uint8_t(x / 24 + ((x * y) >> 9) + variant * 40);
                row[x * 3 + 1] = std::uint8_t(y / 16 + (x & 7) * 3);
                row[x * 3 + 2] = std::uint8_t((x + y) / 40 + ((x ^ y) & 15));
            }
            return row.data();
        },
        90);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A JPEG of 6528x3672 (24.0 MP) scaled up bilinearly from the package's
// largest 5120x2880 JPEG, the one with the most detail, and kept in the
// temporary folder for later runs. Empty without the package.
inline const std::string& LargePhotograph() {
    static const std::string path = []() -> std::string {
        constexpr int kWidth = 6528, kHeight = 3672;
        const std::string source = MostDetailed(Wallpapers("5120x2880"));
        if (source.empty()) return {};
        std::error_code ec;
        // .../NAME/contents/images/5120x2880.jpg
        const std::string name =
            std::filesystem::path(source).parent_path().parent_path().parent_path().filename();
        const std::filesystem::path target =
            std::filesystem::temp_directory_path() / ("orvel-bench-" + name + "-6528x3672.jpg");
        if (std::filesystem::file_size(target, ec) > 0 && !ec) return target.string();

        // Decode the original whole as RGB.
        std::FILE* file = std::fopen(source.c_str(), "rb");
        if (!file) return {};
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        const int w = int(info.output_width), h = int(info.output_height);
        std::vector<std::uint8_t> pixels(std::size_t(w) * h * 3);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * w * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);

        // Bilinear rows in 8-bit fixed point, the source columns worked out once.
        std::vector<int> x0(kWidth), fx(kWidth);
        for (int x = 0; x < kWidth; ++x) {
            const int at = int((long long)(x * 2 + 1) * w * 128 / kWidth) - 128; // 1/256 pixel
            x0[x] = std::clamp(at >> 8, 0, w - 2);
            fx[x] = std::clamp(at - x0[x] * 256, 0, 256);
        }
        std::vector<std::uint8_t> row(std::size_t(kWidth) * 3);
        const test::Bytes bytes = test::encodeJpegRows(
            kWidth, kHeight, 3, JCS_RGB,
            [&](int y) {
                const int at = int((long long)(y * 2 + 1) * h * 128 / kHeight) - 128;
                const int y0 = std::clamp(at >> 8, 0, h - 2);
                const int fy = std::clamp(at - y0 * 256, 0, 256);
                const std::uint8_t* top = pixels.data() + std::size_t(y0) * w * 3;
                const std::uint8_t* bottom = top + std::size_t(w) * 3;
                for (int x = 0; x < kWidth; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const int i = x0[x] * 3 + c;
                        const int upper = top[i] * (256 - fx[x]) + top[i + 3] * fx[x];
                        const int lower = bottom[i] * (256 - fx[x]) + bottom[i + 3] * fx[x];
                        row[std::size_t(x) * 3 + c] =
                            std::uint8_t((upper * (256 - fy) + lower * fy + 32768) >> 16);
                    }
                return row.data();
            },
            92);

        // Written under another name first, so an interrupted run leaves no
        // half file to be taken up by the next.
        const std::filesystem::path partial = target.string() + ".partial";
        std::ofstream(partial, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::filesystem::rename(partial, target, ec);
        return ec ? std::string() : target.string();
    }();
    return path;
}

} // namespace orvel::bench
