#include "shell/run_orvelscreen.h"

#include <gtest/gtest.h>

#include <bitset>
#include <set>
#include <string>
#include <vector>

#include "loop_helpers.h"
#include "platform/control.h"
#include "platform/picture_formats.h"
#include "platform/random.h"
#include "support/picture_files.h"

namespace orvel {
namespace {

using testing::Drain;
using testing::RunUntil;

// Pictures of the test format ".TST" decode to an 8 x 6 bitmap of one colour.
DecodeResult DecodeTestPicture(const std::string&) {
    return {std::make_unique<BitmapGraphic>(Bitmap(8, 6, rgb(10, 200, 30))), LoadError::None};
}

class Slideshow : public ::testing::Test {
  protected:
    Slideshow() {
        PictureFormats::registerFormat(".TST", DecodeTestPicture);
        SetRandSeed(12345);
        settings.EffectSpeed = 1; // Step 10, Delay 1: quick transitions
    }
    ~Slideshow() override {
        driver.reset();
        Drain();
    }

    // Makes picture files in the test's temporary folder and returns their paths.
    std::vector<std::string> MakePictures(std::initializer_list<const char*> names) {
        std::vector<std::string> paths;
        for (const char* name : names)
            paths.push_back(folder.write(name, {'p'}));
        return paths;
    }

    TRunOrvelscreen& Start(bool preview = false) {
        driver = std::make_unique<TRunOrvelscreen>(&host, preview, settings);
        return *driver;
    }

    // The choices of `ticks` picture-timer ticks, without waiting for the timer.
    std::vector<std::string> Choices(int ticks) {
        std::vector<std::string> chosen;
        for (int i = 0; i < ticks; ++i) {
            driver->ChooseNextPicture();
            chosen.push_back(driver->CurrentFile());
        }
        return chosen;
    }

    HeadlessHost host{32, 24};
    TSaverSetting settings;
    test::TempFolder folder;
    std::unique_ptr<TRunOrvelscreen> driver;
};

TEST(AllPicturesSame, ComparesExactText) {
    const struct {
        TextList list;
        bool same;
    } cases[] = {
        {{}, true},
        {{"a"}, true},
        {{"a", "a", "a"}, true},
        {{"a", "A"}, false}, // letter case counts
        {{"a", "a", "b"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllPicturesSame(c.list), c.same) << ::testing::PrintToString(c.list);
}

TEST_F(Slideshow, ChoosesEntries) {
    const struct {
        TextList list;
        bool random;
        std::vector<std::string> expected;
    } cases[] = {
        {{"one"}, true, {"one", "one", "one"}},
        {{"x", "x", "x"}, true, {"x", "x", "x"}},
        {{"a", "b", "c"}, false, {"a", "b", "c", "a", "b"}},
        {{"a", "A"}, true, {}}, // alternation checked below
        {{"p", "q"}, true, {}},
    };
    for (const auto& c : cases) {
        settings.Pictures = c.list;
        settings.RandomImage = c.random;
        Start();
        const auto chosen = Choices(c.expected.empty() ? 40 : int(c.expected.size()));
        if (!c.expected.empty()) {
            EXPECT_EQ(chosen, c.expected);
        } else {
            for (std::size_t i = 1; i < chosen.size(); ++i)
                ASSERT_NE(chosen[i], chosen[i - 1]) << "two entries must alternate strictly";
        }
        if (c.random) {
            EXPECT_EQ(driver->SequenceIndex(), -1); // moves only in order
        }
    }
}

TEST_F(Slideshow, RandomPlayNeverRepeatsAnEntryTwiceInARow) {
    settings.Pictures = {"a", "b", "c", "b"};
    Start();
    const auto chosen = Choices(200);
    std::set<std::string> seen(chosen.begin(), chosen.end());
    EXPECT_EQ(seen.size(), 3u);
    for (std::size_t i = 1; i < chosen.size(); ++i)
        ASSERT_NE(chosen[i], chosen[i - 1]);
}

TEST_F(Slideshow, AppliesSettingsOnCreation) {
    const struct {
        int speed, step, delay;
    } speeds[] = {{0, 4, 30}, {1, 10, 1}, {2, 6, 20}, {3, 4, 30},
                  {4, 2, 30}, {5, 1, 30}, {6, 4, 30}};
    for (const auto& s : speeds) {
        settings.EffectSpeed = s.speed;
        Start();
        EXPECT_EQ(driver->Display()->Step(), s.step) << "EffectSpeed " << s.speed;
        EXPECT_EQ(driver->Display()->Delay(), s.delay) << "EffectSpeed " << s.speed;
    }

    settings.BackgroundColor = 0x123456;
    settings.StetchImage = true;
    settings.Position = 3;
    settings.X = 7;
    settings.FontName = "Serif";
    settings.FontSize = 14;
    settings.FontBold = true;
    settings.FontStrikeout = true;
    TOrvelscreen& d = *Start(true).Display();
    EXPECT_EQ(d.Color(), 0x123456u);
    EXPECT_TRUE(d.EnlargePicture);
    EXPECT_TRUE(d.FitPicture);
    EXPECT_TRUE(d.PreviewMode);
    EXPECT_TRUE(d.ReverseEndsOnPicture); // a backwards transition still brings the picture
    EXPECT_TRUE(d.Center());
    EXPECT_FALSE(d.AutoSize());
    EXPECT_EQ(d.Align(), TAlign::alClient);
    EXPECT_EQ(d.CaptionPosition, 3);
    EXPECT_EQ(d.CaptionX, 7);
    EXPECT_EQ(d.CaptionFont.Name, "Serif");
    EXPECT_EQ(d.CaptionFont.Size, 14);
    EXPECT_TRUE(d.CaptionFont.Bold && d.CaptionFont.StrikeOut);
    EXPECT_FALSE(d.CaptionFont.Italic || d.CaptionFont.Underline);
    EXPECT_TRUE(driver->PictureTimer().Enabled());
    EXPECT_EQ(driver->PictureTimer().Interval(), 100u);
}

TEST_F(Slideshow, ComposesCaptions) {
    struct Case {
        const char* entry;
        bool filename, path, ext, additional;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {"C:\\Pics\\Sea.jpg", true, false, false, false, "", "Sea"},
        {"C:\\Pics\\Sea.jpg", true, true, false, false, "", "C:\\Pics\\Sea"},
        {"C:\\Pics\\Sea.jpg", true, true, true, false, "", "C:\\Pics\\Sea.jpg"},
        {"C:\\Pics\\Sea.jpg", false, true, true, true, "Night", "Night"},
        {"C:\\Pics\\Sea.jpg", false, false, false, true, "", ""},
        {"C:\\Pics\\Sea.jpg", true, false, false, true, "At ", "At Sea"},
        {"C:\\Pics\\a.jpg.jpg", true, false, false, false, "", "a.jpg"},
        {"C:\\Pics\\a.jpg.jpg", true, false, true, false, "", "a.jpg.jpg"},
        {"/srv/pics/Sea", true, true, true, false, "", "/srv/pics/Sea"},
        {"D:Sea.png", true, true, false, false, "", "D:Sea"},
    };
    settings.Position = 1;
    for (const Case& c : cases) {
        settings.Pictures = {c.entry};
        settings.IncludeFilename = c.filename;
        settings.Filepath = c.path;
        settings.FileExt = c.ext;
        settings.IncludeAdditionalText = c.additional;
        settings.AddtionalText = c.text;
        Start().ChooseNextPicture();
        driver->ComposeCaption();
        EXPECT_EQ(driver->Display()->CaptionText, c.caption) << c.entry;
    }
}

TEST_F(Slideshow, NoCaptionWhenHiddenUnplacedOrInPreview) {
    settings.Pictures = {"C:\\Pics\\Sea.jpg"};
    settings.Position = 2;
    settings.AddtionalText = "text";
    const struct {
        bool forceHide;
        int position;
        bool preview;
    } cases[] = {{true, 2, false}, {false, 0, false}, {false, 2, true}};
    for (const auto& c : cases) {
        settings.ForceHide = c.forceHide;
        settings.Position = std::uint8_t(c.position);
        Start(c.preview).ChooseNextPicture();
        driver->Display()->CaptionText = "old";
        driver->ComposeCaption();
        EXPECT_EQ(driver->Display()->CaptionText, "");
    }
}

TEST_F(Slideshow, DrawsStylesFromTheEnabledSet) {
    settings.Pictures = {"missing-a", "missing-b"}; // nothing loads: no transition runs
    const struct {
        std::vector<int> enabled;
        std::set<int> expected;
    } cases[] = {
        {{}, {0}},
        {{0}, {0}}, // a set holding only 0 draws nothing else
        {{5, 77}, {5, 77}},
        {{127}, {127}},
    };
    for (const auto& c : cases) {
        settings.Transitions.reset();
        for (int s : c.enabled)
            settings.Transitions.set(s);
        Start();
        std::set<int> drawn;
        for (int i = 0; i < 60; ++i) {
            driver->PictureTimerTick();
            drawn.insert(driver->Display()->Style());
        }
        EXPECT_EQ(drawn, c.expected);
    }
}

TEST_F(Slideshow, ReverseOnlyWhenAllowed) {
    settings.Pictures = {"missing"};
    for (bool allowed : {false, true}) {
        settings.AllowReverseTransition = allowed;
        Start();
        int reversed = 0;
        for (int i = 0; i < 90; ++i) {
            driver->PictureTimerTick();
            reversed += driver->Display()->Reverse();
        }
        if (allowed) {
            EXPECT_GT(reversed, 10); // about one in three
            EXPECT_LT(reversed, 60);
        } else {
            EXPECT_EQ(reversed, 0);
        }
    }
}

TEST_F(Slideshow, EmptyListStopsTheCycle) {
    Start().PictureTimerTick();
    EXPECT_FALSE(driver->PictureTimer().Enabled());
    EXPECT_FALSE(driver->Display()->Busy());
    EXPECT_EQ(driver->CurrentFile(), "");
}

TEST_F(Slideshow, IntervalZeroStaysOnTheFirstPicture) {
    settings.Pictures = MakePictures({"first.tst", "second.tst"});
    settings.RandomImage = false;
    settings.ImageInterval = 0;
    Start();
    int completions = 0;
    driver->Display()->OnComplete = [&](TCustomOrvelscreen*) {
        ++completions;
        driver->TransitionComplete();
    };
    RunUntil([&] { return completions == 1; }); // the 100 ms timer, then one transition
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[0]);
    EXPECT_TRUE(driver->PictureTimer().Enabled());
    EXPECT_EQ(driver->PictureTimer().Interval(), 0u);
    EXPECT_EQ(EventLoop::Main().MillisecondsToNextTimer(), -1); // never fires again
}

TEST_F(Slideshow, RandomPositionFromTheSecondPictureOn) {
    settings.Pictures = MakePictures({"a.tst", "b.tst", "c.tst"});
    settings.RandomPosition = true;
    Start();
    std::vector<bool> placementAtLoad;
    TOrvelscreen& d = *driver->Display();
    d.OnChange = [&](TCustomOrvelscreen*) { placementAtLoad.push_back(d.RandomPlacement); };
    for (int i = 0; i < 3; ++i) {
        driver->PictureTimerTick();
        RunUntil([&] { return !d.Busy(); });
    }
    ASSERT_FALSE(placementAtLoad.empty());
    EXPECT_FALSE(placementAtLoad.front());
    EXPECT_TRUE(placementAtLoad.back());
}

TEST_F(Slideshow, MissingEntryRunsTheTransitionAgainOnThePreviousPicture) {
    const auto files = MakePictures({"shown.tst"});
    settings.Pictures = {files[0], folder.file("gone.tst")};
    settings.RandomImage = false;
    Start();
    TOrvelscreen& d = *driver->Display();
    int completions = 0;
    d.OnComplete = [&](TCustomOrvelscreen*) { ++completions; };
    for (int i = 0; i < 2; ++i) {
        driver->PictureTimerTick();
        RunUntil([&] { return !d.Busy(); });
    }
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(driver->SequenceIndex(), 1); // in-order play moved past the missing entry
}

TEST_F(Slideshow, TickDuringATransitionStopsItAndChoosesOnceMore) {
    settings.Pictures = MakePictures({"a.tst", "b.tst", "c.tst"});
    settings.RandomImage = false;
    Start();
    TOrvelscreen& d = *driver->Display();
    int completions = 0;
    d.OnComplete = [&](TCustomOrvelscreen*) { ++completions; };
    d.SetManual(true); // holds each transition open
    driver->PictureTimerTick();
    ASSERT_TRUE(d.Busy());
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[0]);
    driver->PictureTimerTick(); // b is chosen, the held transition stopped, then c
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[2]);
    EXPECT_EQ(driver->SequenceIndex(), 2);
    EXPECT_TRUE(d.Busy());
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(driver->PictureTimer().Enabled());
}

} // namespace
} // namespace orvel
