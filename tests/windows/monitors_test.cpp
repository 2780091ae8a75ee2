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

class MonitorsTest : public ::testing::Test {
  protected:
    // A desktop of `monitors` side by side, the pointer at rest in its corner.
    void StartDesktop(const std::vector<MonitorSize>& monitors) {
        x = std::make_unique<XDisplay>(monitors, folder.Path());
        ASSERT_TRUE(x->Ok()) << "no display server";
        ASSERT_TRUE(x->XDoTool({"mousemove", "0", "0"}));
    }
    // The show on it, once the first monitor shows the first picture at (px, py).
    void StartShow(int px, int py) {
        show = std::make_unique<SaverProcess>(*x, saver, std::vector<std::string>{"/s"});
        ASSERT_TRUE(WaitUntil([&] { return At(px, py) == kRed; })) << "no picture on screen";
    }
    void EndShow() {
        show->Signal(SIGTERM);
        EXPECT_EQ(show->WaitExit(), 0);
    }
    std::uint32_t At(int px, int py) const { return x->Pixel(x->Root(), px, py); }
    std::vector<std::vector<int>> ShowWindows() const {
        std::vector<std::vector<int>> geometries;
        for (Window w : x->FindWindows("Screen Show"))
            geometries.push_back(x->Geometry(w));
        std::sort(geometries.begin(), geometries.end());
        return geometries;
    }

    TempFolder folder;
    std::unique_ptr<XDisplay> x;
    SaverFolder saver;
    std::unique_ptr<SaverProcess> show;
};

TEST_F(MonitorsTest, EveryMonitorShowsItsOwnSlideshowAndInputOnAnyEndsThemAll) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop({{640, 480}, {400, 300}}));
    saver.RequirePassword(true); // every attempt to end is noted
    ASSERT_NO_FATAL_FAILURE(StartShow(320, 240));

    // One window on each monitor, each with its own slideshow, the second
    // starting at the second picture.
    EXPECT_EQ(ShowWindows(), (std::vector<std::vector<int>>{{0, 0, 640, 480}, {640, 0, 400, 300}}));
    EXPECT_TRUE(WaitUntil([&] {
        return At(320, 240) == kRed && At(840, 150) == kGreen && At(1, 1) == kBlue &&
               At(641, 1) == kBlue && At(1038, 298) == kBlue;
    })) << "each monitor's picture centred on it";
    EXPECT_TRUE(WaitUntil([&] { return At(320, 240) == kGreen && At(840, 150) == kRed; }))
        << "both go on to their next pictures";

    // A click on the second monitor ends the show everywhere, asking once.
    ASSERT_TRUE(x->XDoTool({"mousemove", "840", "150", "click", "1"}));
    EXPECT_EQ(show->WaitExit(), 0);
    EXPECT_EQ(saver.Calls().size(), 1u);
}

TEST_F(MonitorsTest, EveryXineramaHeadGetsAWindowWhereRandrSeesOneMonitor) {
    // The server lays both heads out from the top-left corner.
    x = std::make_unique<XDisplay>(std::vector<std::pair<int, int>>{{640, 480}, {320, 240}});
    ASSERT_TRUE(x->Ok()) << "no display server";
    ASSERT_TRUE(x->Run({"xrandr", "--listmonitors"})) << "RandR answers on this server";
    ASSERT_TRUE(x->XDoTool({"mousemove", "0", "0"}));
    ASSERT_NO_FATAL_FAILURE(StartShow(320, 240));
    EXPECT_EQ(ShowWindows(), (std::vector<std::vector<int>>{{0, 0, 320, 240}, {0, 0, 640, 480}}));
    EndShow();
}

TEST_F(MonitorsTest, AMonitorPluggedInDuringTheShowGetsItsOwnSlideshow) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop({{640, 480}}));
    ASSERT_NO_FATAL_FAILURE(StartShow(320, 240));

    ASSERT_TRUE(x->SetMonitors({{640, 480}, {400, 300}}));
    EXPECT_TRUE(WaitUntil([&] { return ShowWindows().size() == 2; }));
    EXPECT_TRUE(WaitUntil([&] {
        return At(840, 150) == kGreen && At(641, 1) == kBlue && At(1038, 298) == kBlue;
    })) << "the new monitor starts at the second picture, centred on it";
    EndShow();
}

TEST_F(MonitorsTest, TheShowFollowsTheScreenShrinking) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop({{800, 600}}));
    ASSERT_NO_FATAL_FAILURE(StartShow(400, 300));

    ASSERT_TRUE(x->Run({"xrandr", "--fb", "640x480", "--output", "VNC-0", "--mode", "640x480"}));
    EXPECT_TRUE(WaitUntil([&] {
        return ShowWindows() == std::vector<std::vector<int>>{{0, 0, 640, 480}};
    }));
    // The pictures come to the middle of the smaller screen, on the background.
    for (const std::uint32_t picture : {kRed, kGreen}) {
        EXPECT_TRUE(WaitUntil([&] {
            return At(320, 240) == picture && At(1, 1) == kBlue && At(638, 478) == kBlue &&
                   At(320, 478) == kBlue;
        })) << std::hex
            << picture;
    }
    EndShow();
}

TEST_F(MonitorsTest, OfOneSaverPerMonitorOnlyTheOneOnTheFirstPlaysTheMusic) {
    ASSERT_NO_FATAL_FAILURE(StartDesktop({{640, 480}, {400, 300}}));
    SaverFolder withMusic("PlayMusic=1\nLoopMusic=1", "[Music]\ntune.wav=1\n");
    WriteFile(withMusic.Folder() + "/tune.wav", SilentWav());
    // As a screen-saver daemon does: a window over each monitor, a saver in
    // each, here the second monitor's started first. Sound output is a file
    // that appears once a saver opens it.
    struct Lent {
        Window window;
        std::string audio;
    };
    const Lent lent[] = {
        {x->CreateWindow(x->Root(), 640, 0, 400, 300), withMusic.Folder() + "/second.raw"},
        {x->CreateWindow(x->Root(), 0, 0, 640, 480), withMusic.Folder() + "/first.raw"}};
    std::vector<std::unique_ptr<SaverProcess>> shows;
    for (const Lent& l : lent) {
        shows.push_back(std::make_unique<SaverProcess>(
            *x, withMusic, std::vector<std::string>{"-root"},
            std::vector<std::string>{"XSCREENSAVER_WINDOW=" + std::to_string(l.window),
                                     "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + l.audio}));
    }
    ASSERT_TRUE(WaitUntil([&] {
        return x->Pixel(lent[0].window, 200, 150) == kRed &&
               x->Pixel(lent[1].window, 320, 240) == kRed;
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
