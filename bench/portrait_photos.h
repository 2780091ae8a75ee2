#pragma once
// Portrait photographs for the benchmarks that prepare portraits: the middles
// of the 2560x1600 photographs of plasma-workspace-wallpapers (1000x1600, cut
// once per run), synthetic portraits without the package.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_photos.h"
#include "gfx/raster.h"
#include "imaging/picture_formats.h"
#include "imaging/prepare_picture.h"

namespace orvel::bench {

constexpr int kPortraitW = 1000, kPortraitH = 1600;

struct Portraits {
    std::vector<std::string> files;
    bool real = false;
};

// Up to four photographs cut to their middle 1000x1600, else two synthetic
// portraits.
inline const Portraits& PortraitPhotos() {
    static const Portraits portraits = [] {
        Portraits p;
        const std::vector<std::string>& photos = Photographs();
        for (std::size_t i = 0; i < photos.size() && p.files.size() < 4; ++i) {
            DecodeResult photo = PictureFormats::decodeFile(photos[i]);
            auto* plain = dynamic_cast<BitmapGraphic*>(photo.graphic.get());
            if (!plain || plain->bitmap().width() < kPortraitW ||
                plain->bitmap().height() != kPortraitH)
                continue;
            Bitmap cut(kPortraitW, kPortraitH);
            draw(cut, -(plain->bitmap().width() - kPortraitW) / 2, 0, plain->bitmap());
            const std::string path = (std::filesystem::temp_directory_path() /
                                      ("orvel-bench-portrait-" + std::to_string(i) + ".jpg"))
                                         .string();
            const test::Bytes bytes = test::encodeJpeg(cut, 92);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            p.files.push_back(path);
        }
        p.real = !p.files.empty();
        if (!p.real)
            p.files = {SyntheticJpeg(kPortraitW, kPortraitH, 0),
                       SyntheticJpeg(kPortraitW, kPortraitH, 1)};
        return p;
    }();
    return portraits;
}

// A picture fitted to a 1920x1080 screen as the show brings it, enlarged,
// with FillMode `fill`.
inline PictureRequest ScreenRequest(const std::string& path, int fill) {
    PictureRequest request;
    request.fileName = path;
    request.width = 1920;
    request.height = 1080;
    request.fit = request.enlarge = true;
    request.fill = TFillMode(fill);
    return request;
}

} // namespace orvel::bench
