// examples/make_example.sh, the first thing a person runs: the saver it lays
// out over a folder of wallpapers, read back through orvel-inspect, and its
// fallback to drawn pictures when there are none.

#include "support/file_tree.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace orvel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

class ExampleSaverTest : public ::testing::Test {
  protected:
    // Lays the example out in saver/ over the wallpapers folder given, links
    // the saver in and returns what make_example.sh said on standard error.
    std::string Make(const std::string& wallpapers) {
        const std::string command = "ORVEL_WALLPAPERS='" + wallpapers +
                                    "' bash '" ORVEL_SOURCE_DIR "/examples/make_example.sh' '" +
                                    Tree.folder("saver") + "' 2>'" + Tree.path("said") + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        fs::create_symlink(fs::path(ORVEL_BINARY_DIR) / "orvelsaver",
                           Tree.path("saver/Example.scr"));
        return Tree.read("said");
    }

    std::vector<std::string> Pictures() {
        const std::string out =
            Output("ORVEL_REGISTRY=/nonexistent.reg '" ORVEL_BINARY_DIR "/orvel-inspect' --exe '" +
                   Tree.path("saver/Example.scr") + "'");
        const Json json = Json::parse(out, nullptr, false);
        if (json.is_discarded()) return {};
        return json["lists"]["Pictures"].get<std::vector<std::string>>();
    }

    // A wallpaper as the package lays one out: a 2560x1600 JPEG of one
    // colour beside its metadata.
    void Wallpaper(const std::string& name, const std::string& author) {
        const std::string images = Tree.folder("wallpapers/" + name + "/contents/images");
        Tree.write("wallpapers/" + name + "/metadata.json",
                   R"({"KPlugin": {"Name": ")" + name + R"(", "Authors": [{"Name": ")" + author +
                       R"("}], "License": "CC-BY-SA-4.0"}})");
        const std::string command =
            "convert -size 2560x1600 xc:'#336699' '" + images + "2560x1600.jpg'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string Size(const std::string& relative) {
        return Output("identify -format '%wx%h' '" + Tree.path(relative) + "'");
    }

    test::FileTree Tree;
};

TEST_F(ExampleSaverTest, LaysOutThePhotographsItFinds) {
    // Three of the wallpapers the example uses: one becomes a landscape PNG,
    // one a portrait JPEG in the folder, one a portrait PNG.
    Wallpaper("EveningGlow", "A. Dusk");
    Wallpaper("ColdRipple", "B. Mist");
    Wallpaper("Path", "C. Wood");
    EXPECT_EQ(Make(Tree.path("wallpapers")), "");

    const std::string saver = Tree.path("saver/");
    EXPECT_EQ(Pictures(),
              (std::vector<std::string>{saver + "Evening Glow.png",
                                        saver + "photos/Cold Ripple.jpg", saver + "Path.png"}));
    EXPECT_EQ(Size("saver/Evening Glow.png"), "2560x1600");
    EXPECT_EQ(Size("saver/photos/Cold Ripple.jpg"), "1000x1600");
    EXPECT_EQ(Size("saver/Path.png"), "1000x1600");

    const std::string credits = Tree.read("saver/photographs.md");
    EXPECT_NE(credits.find("| Evening Glow.png | EveningGlow | A. Dusk | CC-BY-SA-4.0 |"),
              std::string::npos)
        << credits;
    EXPECT_NE(credits.find("| Path.png | Path (portrait cut) | C. Wood | CC-BY-SA-4.0 |"),
              std::string::npos)
        << credits;
}

TEST_F(ExampleSaverTest, WithoutWallpapersDrawsPicturesAndSaysSoOnce) {
    const std::string said = Make(Tree.folder("no-wallpapers"));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("plasma-workspace-wallpapers"), std::string::npos) << said;

    const std::vector<std::string> pictures = Pictures();
    EXPECT_EQ(pictures.size(), 8u);
    for (const std::string& picture : pictures)
        EXPECT_TRUE(fs::is_regular_file(picture)) << picture;
    EXPECT_FALSE(fs::exists(Tree.path("saver/photographs.md")));
}

} // namespace
} // namespace orvel
