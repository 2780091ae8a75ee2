// The show of a classic settings file, frame for frame: every key of our own
// at its default, whether the file leaves it out or spells it out, must draw
// what the saver drew before those keys existed. The reference figures below
// were taken from the saver as it stood before the latest options were added
// (photo pairs, the weighted deck, folder watching, the remote, hiding and the
// caption's place and time tokens), running this same test.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "base/random.h"
#include "config/ini_file.h"
#include "headless/headless_platform.h"
#include "imaging/picture_formats.h"
#include "loop_helpers.h"
#include "sdl/ttf_text_renderer.h"
#include "settings/load_steps.h"
#include "settings/setting_table.h"
#include "show/run_orvelscreen.h"
#include "support/picture_files.h"
#include "ui/control.h"

namespace orvel {
namespace {

using testing::RunUntil;

// What this test drew before those options existed.
constexpr std::uint64_t kReferenceDigest = 0xe03602eeaf260e28;
constexpr int kReferenceFrames = 115;

// ".PAT" files hold width, height and a seed: a picture of diagonal bands, so
// that every transition's frames differ from one another.
DecodeResult DecodePattern(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const int w = in.get(), h = in.get(), seed = in.get();
    if (!in) return {nullptr, LoadError::Corrupt};
    Bitmap picture(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y,
                             rgb((x + y + seed) * 9 & 0xFF, (x * 3 + seed * 40) & 0xFF,
                                 (y * 5 + seed * 70) & 0xFF));
    return {std::make_unique<BitmapGraphic>(std::move(picture)), LoadError::None};
}

// Captions are drawn as on screen, in the face fontconfig picks.
class PatternPlatform final : public HeadlessPlatform {
  public:
    FileDecoder DecoderOf(std::string_view extension) const override {
        return extension == ".PAT" ? FileDecoder(DecodePattern) : nullptr;
    }
    TextRenderer* Text() override { return &text_; }

  private:
    TtfTextRenderer text_;
};

// A host that folds every frame it is given into one running digest.
class FrameDigestHost final : public ControlHost {
  public:
    using ControlHost::ControlHost;
    std::uint64_t Digest() const { return digest_; }
    int Frames() const { return frames_; }

  protected:
    void present(const Region&) override {
        ++frames_;
        const Bitmap& s = Surface();
        const int rowBytes = s.width() * Bitmap::kBytesPerPixel;
        for (int y = 0; y < s.height(); ++y)
            for (const std::uint8_t* p = s.row(y); p != s.row(y) + rowBytes; ++p) {
                digest_ ^= *p;
                digest_ *= 0x100000001B3ull; // FNV-1a
            }
    }

  private:
    std::uint64_t digest_ = 0xCBF29CE484222325ull;
    int frames_ = 0;
};

struct ShowDigest {
    std::uint64_t digest;
    int frames;
    bool operator==(const ShowDigest&) const = default;
};

// Runs ten pictures of the show the settings file `text` describes, with the
// generator seeded, and digests every frame drawn.
ShowDigest RunShow(const test::TempFolder& folder, const std::string& text) {
    const std::string path = folder.file("Show.002");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    TSaverSetting settings;
    ReadSetting(IniFile(path), settings);
    for (const char* name : {"a.pat", "b.pat", "c.pat", "d.pat", "e.pat", "f.pat"})
        settings.Pictures.push_back(folder.file(name));

    FrameDigestHost host{96, 54};
    SetRandSeed(2024);
    {
        TRunOrvelscreen driver(&host, false, settings);
        driver.PictureTimer().SetEnabled(false); // ticked by hand
        TOrvelscreen& d = *driver.Display();
        for (int i = 0; i < 10; ++i) {
            driver.PictureTimerTick();
            RunUntil([&] { return !driver.WaitingForPicture() && !d.Busy(); });
        }
        driver.Stop();
    }
    testing::Drain();
    return {host.Digest(), host.Frames()};
}

TEST(DefaultShow, EveryOptionAtItsDefaultDrawsAsBefore) {
    PatternPlatform platform;
    ScopedPlatform installed{platform};
    test::TempFolder folder;
    // Landscapes and portraits, smaller and larger than the screen.
    const int sizes[][3] = {{40, 30, 1}, {20, 44, 2}, {120, 70, 3},
                            {30, 80, 4}, {96, 54, 5}, {18, 36, 6}};
    char name[] = "a.pat";
    for (const auto& [w, h, seed] : sizes) {
        folder.write(name, {std::uint8_t(w), std::uint8_t(h), std::uint8_t(seed)});
        ++name[0];
    }

    const std::string set = "[Set]\r\nRandomImage=1\r\nAllowReverseTransition=1\r\n"
                            "EffectSpeed=1\r\nImageInterval=3600\r\nStetchImage=1\r\n";
    const std::string caption = "[Caption]\r\nPosition=3\r\nFontSize=7\r\n"
                                "AddtionalText=%name% %date% \r\n";
    std::string ours;
    for (const SettingKey& key : kOptionKeys)
        ours += std::string(key.Key) + "=" + SettingValueText(DefaultSetting(), key) + "\r\n";
    const std::string classic = set + caption, spelledOut = set + ours + caption;

    const ShowDigest left = RunShow(folder, classic);
    const ShowDigest spelled = RunShow(folder, spelledOut);
    EXPECT_EQ(left, spelled) << "a key of our own at its default changed the show";
    // Printed so that a deliberate change of the classic show can take new figures.
    std::printf("show digest %016llx over %d frames\n", (unsigned long long)left.digest,
                left.frames);
    EXPECT_EQ(left, (ShowDigest{kReferenceDigest, kReferenceFrames}));
}

} // namespace
} // namespace orvel
