// The show on a desktop of several monitors, and on a screen whose size the
// desktop changes under it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "saver_process.h"

namespace orvel::test {
namespace {

// Waits until `window` lies at `geometry` ({x, y, width, height}).
bool WaitForGeometry(const XDisplay& x, Window window, const std::vector<int>& geometry) {
    return WaitUntil([&] { return x.Geometry(window) == geometry; });
}

TEST(MonitorsTest, EveryMonitorShowsItsOwnSlideshowAndInputOnAnyEndsThemAll) {
    TempFolder folder;
    XDisplay x({{640, 480}, {400, 300}}, folder.Path());
    ASSERT_TRUE(x.Ok()) << "no display server with two monitors";
    ASSERT_TRUE(x.XDoTool({"mousemove", "0", "0"}));
    SaverFolder saver;
    saver.RequirePassword(true); // every attempt to end is noted
    SaverProcess show(x, saver, {"/s"});

    // One window on each monitor, each with its own slideshow, the second
    // starting at the second picture.
    ASSERT_TRUE(WaitUntil([&] { return x.FindWindows("Screen Show").size() == 2; }));
    std::vector<std::vector<int>> geometries;
    for (Window w : x.FindWindows("Screen Show"))
        geometries.push_back(x.Geometry(w));
    std::sort(geometries.begin(), geometries.end());
    EXPECT_EQ(geometries, (std::vector<std::vector<int>>{{0, 0, 640, 480}, {640, 0, 400, 300}}));
    EXPECT_TRUE(WaitUntil([&] {
        return x.Pixel(x.Root(), 320, 240) == kRed && x.Pixel(x.Root(), 840, 150) == kGreen &&
               x.Pixel(x.Root(), 1, 1) == kBlue && x.Pixel(x.Root(), 641, 1) == kBlue &&
               x.Pixel(x.Root(), 1038, 298) == kBlue;
    })) << "each monitor's picture centred on it";
    EXPECT_TRUE(WaitUntil([&] {
        return x.Pixel(x.Root(), 320, 240) == kGreen && x.Pixel(x.Root(), 840, 150) == kRed;
    })) << "both go on to their next pictures";

    // A click on the second monitor ends the show everywhere, asking once.
    ASSERT_TRUE(x.XDoTool({"mousemove", "840", "150", "click", "1"}));
    EXPECT_EQ(show.WaitExit(), 0);
    EXPECT_EQ(saver.Calls().size(), 1u);
}

TEST(MonitorsTest, TheShowFollowsTheScreenShrinking) {
    TempFolder folder;
    XDisplay x({{800, 600}}, folder.Path());
    ASSERT_TRUE(x.Ok()) << "no display server";
    ASSERT_TRUE(x.XDoTool({"mousemove", "0", "0"}));
    SaverFolder saver;
    SaverProcess show(x, saver, {"/s"});
    ASSERT_TRUE(WaitUntil([&] { return x.Pixel(x.Root(), 400, 300) == kRed; }));
    const Window window = x.FindWindow("Screen Show");
    ASSERT_NE(window, 0u);

    ASSERT_TRUE(x.Run({"xrandr", "--fb", "640x480", "--output", "VNC-0", "--mode", "640x480"}));
    EXPECT_TRUE(WaitForGeometry(x, window, {0, 0, 640, 480}));
    // The pictures come to the middle of the smaller screen, on the background.
    for (const std::uint32_t picture : {kRed, kGreen}) {
        EXPECT_TRUE(WaitUntil([&] {
            return x.Pixel(x.Root(), 320, 240) == picture && x.Pixel(x.Root(), 1, 1) == kBlue &&
                   x.Pixel(x.Root(), 638, 478) == kBlue && x.Pixel(x.Root(), 320, 478) == kBlue;
        })) << std::hex
            << picture;
    }
    show.Signal(SIGTERM);
    EXPECT_EQ(show.WaitExit(), 0);
}

TEST(MonitorsTest, OfOneSaverPerMonitorOnlyTheOneOnTheFirstPlaysTheMusic) {
    TempFolder folder;
    XDisplay x({{640, 480}, {400, 300}}, folder.Path());
    ASSERT_TRUE(x.Ok()) << "no display server with two monitors";
    SaverFolder saver("PlayMusic=1\nLoopMusic=1", "[Music]\ntune.wav=1\n");
    WriteFile(saver.Folder() + "/tune.wav", SilentWav());
    // As a screen-saver daemon does: a window over each monitor, a saver in
    // each, here the second monitor's started first. Sound output is a file
    // that appears once a saver opens it.
    struct Lent {
        Window window;
        std::string audio;
    };
    const Lent lent[] = {
        {x.CreateWindow(x.Root(), 640, 0, 400, 300), saver.Folder() + "/second.raw"},
        {x.CreateWindow(x.Root(), 0, 0, 640, 480), saver.Folder() + "/first.raw"}};
    std::vector<std::unique_ptr<SaverProcess>> shows;
    for (const Lent& l : lent) {
        shows.push_back(std::make_unique<SaverProcess>(
            x, saver, std::vector<std::string>{"-root"},
            std::vector<std::string>{"XSCREENSAVER_WINDOW=" + std::to_string(l.window),
                                     "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + l.audio}));
    }
    ASSERT_TRUE(WaitUntil([&] {
        return x.Pixel(lent[0].window, 200, 150) == kRed &&
               x.Pixel(lent[1].window, 320, 240) == kRed;
    })) << "both savers show";
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(lent[1].audio); }))
        << "the first monitor's saver plays";
    usleep(500 * 1000);
    EXPECT_FALSE(std::filesystem::exists(lent[0].audio)) << "the second one stays silent";
    for (auto& show : shows) {
        show->Signal(SIGTERM);
        EXPECT_EQ(show->WaitExit(), 0);
    }
}

} // namespace
} // namespace orvel::test
