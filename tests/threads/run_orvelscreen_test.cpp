#include "show/run_orvelscreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bitset>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "headless/headless_platform.h"
#include "imaging/date_taken.h"
#include "imaging/picture_formats.h"
#include "loop_helpers.h"
#include "show/hidden_pictures.h"
#include "show/list_edit.h"
#include "support/picture_files.h"
#include "ui/control.h"

namespace orvel {
namespace {

using testing::Drain;
using testing::RunUntil;

// Pictures of the test format ".TST" decode to an 8 x 6 bitmap of one colour.
DecodeResult DecodeTestPicture(const std::string&) {
    return {std::make_unique<BitmapGraphic>(Bitmap(8, 6, rgb(10, 200, 30))), LoadError::None};
}

// ".TSZ" files hold width, height and a grey level; ".BAD" files never decode
// and count the attempts; ".GAT" files decode only once the gate is opened.
DecodeResult DecodeSizedPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const int w = in.get(), h = in.get(), grey = in.get();
    if (!in) return {nullptr, LoadError::Corrupt};
    return {std::make_unique<BitmapGraphic>(Bitmap(w, h, rgb(grey, grey, grey))), LoadError::None};
}
std::atomic<int> badAttempts{0};
DecodeResult DecodeBadPicture(const std::string&) {
    ++badAttempts;
    return {nullptr, LoadError::Corrupt};
}
std::shared_future<void> gate;
DecodeResult DecodeGatedPicture(const std::string& path) {
    gate.wait();
    return DecodeTestPicture(path);
}

// The test's picture formats, decoded from the file name alone.
class TestFormatsPlatform final : public HeadlessPlatform {
  public:
    FileDecoder DecoderOf(std::string_view extension) const override {
        if (extension == ".TST") return DecodeTestPicture;
        if (extension == ".TSZ") return DecodeSizedPicture;
        if (extension == ".BAD") return DecodeBadPicture;
        if (extension == ".GAT") return DecodeGatedPicture;
        return nullptr;
    }
};

class Slideshow : public ::testing::Test {
  protected:
    TestFormatsPlatform platform;
    ScopedPlatform installed{platform};

    Slideshow() {
        badAttempts = 0;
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

    // One picture-timer tick, waiting for its picture but not for its transition.
    void Tick() {
        driver->PictureTimerTick();
        RunUntil([&] { return !driver->WaitingForPicture(); });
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

TEST_F(Slideshow, RandomPlayWithoutShuffleDrawsAsAlways) {
    settings.Pictures = {"a", "b", "c", "d", "e"};
    for (const bool shuffleInOrder : {false, true}) {
        // ShuffleMode changes nothing unless the play is random.
        settings.RandomImage = !shuffleInOrder;
        settings.ShuffleMode = shuffleInOrder;
        SetRandSeed(99);
        Start();
        const auto chosen = Choices(30);
        SetRandSeed(99);
        std::string current;
        for (int i = 0; i < 30; ++i) {
            int index = i % 5;
            if (!shuffleInOrder) do
                    index = Random(5);
                while (settings.Pictures[std::size_t(index)] == current);
            current = settings.Pictures[std::size_t(index)];
            ASSERT_EQ(chosen[std::size_t(i)], current) << i;
        }
    }
}

TEST_F(Slideshow, MonitorsInRandomOrderStartApart) {
    // As many monitors as pictures, and two monitors over a list with a twin:
    // each starts at a picture of its own, and the first draws as if alone.
    const struct {
        TextList list;
        std::size_t monitors;
    } lists[] = {{{"a", "b", "c"}, 3}, {{"a", "a", "b"}, 2}};
    for (const int shuffle : {0, 1, 2})
        for (const auto& c : lists)
            for (std::uint32_t seed = 1; seed <= 20; ++seed) {
                SCOPED_TRACE(::testing::PrintToString(c.list) + " shuffle " +
                             std::to_string(shuffle) + " seed " + std::to_string(seed));
                settings.Pictures = c.list;
                settings.RandomImage = true;
                settings.ShuffleMode = std::uint8_t(shuffle);
                SetRandSeed(seed);
                Start().SetShuffleStateFile("");
                const std::string alone = Choices(1)[0];
                driver.reset();

                SetRandSeed(seed);
                std::vector<std::string> firsts;
                std::vector<std::unique_ptr<HeadlessHost>> hosts;
                std::vector<std::unique_ptr<TRunOrvelscreen>> drivers;
                for (std::size_t m = 0; m < c.monitors; ++m) {
                    hosts.push_back(std::make_unique<HeadlessHost>(32, 24));
                    drivers.push_back(
                        std::make_unique<TRunOrvelscreen>(hosts.back().get(), false, settings));
                    drivers.back()->SetShuffleStateFile("");
                    drivers.back()->StartApartFrom(firsts);
                }
                for (const auto& d : drivers)
                    d->ChooseNextPicture();
                ASSERT_EQ(firsts.size(), c.monitors);
                EXPECT_EQ(firsts[0], alone);
                EXPECT_EQ(std::set<std::string>(firsts.begin(), firsts.end()).size(), c.monitors);
                // The last monitor's round still shows every picture once.
                if (shuffle && c.monitors == c.list.size()) {
                    std::set<std::string> round{drivers.back()->CurrentFile()};
                    for (std::size_t i = 1; i < c.list.size(); ++i) {
                        drivers.back()->ChooseNextPicture();
                        round.insert(drivers.back()->CurrentFile());
                    }
                    EXPECT_EQ(round.size(), c.list.size());
                }
                drivers.clear();
                Drain();
            }
}

TEST_F(Slideshow, ShuffleShowsEveryPictureOnceAcrossRuns) {
    settings.Pictures = MakePictures({"1.tst", "2.tst", "3.tst", "4.tst", "5.tst", "6.tst"});
    settings.RandomImage = true;
    // The fair shuffle, and the weighted one, which also keeps the dates taken.
    for (const auto& [mode, header] : {std::pair{1, "orvel shuffle 1"}, {2, "orvel weighted 1"}}) {
        SCOPED_TRACE(header);
        settings.ShuffleMode = std::uint8_t(mode);
        const std::string stateFile = folder.file("state/Show" + std::to_string(mode) + ".shuffle");
        std::vector<std::string> shown;
        for (const int run : {4, 2}) {
            Start(); // a later run starts with the place kept
            driver->SetShuffleStateFile(stateFile);
            for (int i = 0; i < run; ++i) {
                Tick();
                shown.push_back(driver->CurrentFile());
                RunUntil([&] { return !driver->Display()->Busy(); });
            }
            driver.reset();
            Drain();
        }
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 6u);
        EXPECT_EQ(
            std::filesystem::exists(folder.file("state/Show" + std::to_string(mode) + ".dates")),
            mode == 2);

        // A damaged state file is replaced by a sound one.
        std::ofstream(stateFile, std::ios::trunc) << "\x01garbage";
        Start();
        driver->SetShuffleStateFile(stateFile);
        Tick();
        std::ifstream in(stateFile);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, header);
    }

    Start(true);
    EXPECT_EQ(driver->ShuffleStateFileName(), "") << "the preview keeps no place";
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
    EXPECT_EQ(d.CaptionPosition, TCaptionPosition::ScreenBottom);
    EXPECT_EQ(d.CaptionX, 7);
    EXPECT_EQ(d.CaptionFont.Name, "Serif");
    EXPECT_EQ(d.CaptionFont.Size, 14);
    EXPECT_TRUE(d.CaptionFont.Bold && d.CaptionFont.StrikeOut);
    EXPECT_FALSE(d.CaptionFont.Italic || d.CaptionFont.Underline);
    EXPECT_TRUE(driver->PictureTimer().Enabled());
    EXPECT_EQ(driver->PictureTimer().Interval(), 100u);
}

TEST_F(Slideshow, PanZoomDriftsAsLongAsThePictureStands) {
    const struct {
        bool panZoom;
        int interval;
        std::uint32_t driftMs;
    } cases[] = {{false, 3, 3000}, {true, 7, 7000}, {true, 0, 20000}, {true, -5, 20000}};
    for (const auto& c : cases) {
        settings.PanZoom = c.panZoom;
        settings.ImageInterval = c.interval;
        for (const bool preview : {false, true}) {
            const TOrvelscreen& d = *Start(preview).Display();
            EXPECT_EQ(d.PanZoom, c.panZoom);
            EXPECT_EQ(d.PanZoomMs, c.driftMs) << "ImageInterval " << c.interval;
        }
    }
}

// The show's own choices, picture by picture: the drift between them draws
// frames in the show and in the preview, and takes nothing from the sequence.
TEST_F(Slideshow, PanZoomLeavesTheRandomSequenceAlone) {
    settings.Pictures = MakePictures({"a.tst", "b.tst", "c.tst"});
    settings.RandomImage = true;
    settings.AllowReverseTransition = true;
    settings.ImageInterval = 3600; // ticked by hand
    for (const bool preview : {false, true}) {
        std::vector<std::string> shows[2];
        for (const bool panZoom : {false, true}) {
            settings.PanZoom = panZoom;
            SetRandSeed(4321);
            Start(preview).PictureTimer().SetEnabled(false);
            TOrvelscreen& d = *driver->Display();
            for (int i = 0; i < 4; ++i) {
                Tick();
                RunUntil([&] { return !d.Busy(); });
                const int presents = host.Presents();
                if (panZoom) RunUntil([&] { return host.Presents() >= presents + 2; });
                EXPECT_EQ(d.Drifting(), panZoom);
                shows[panZoom].push_back(driver->CurrentFile() + " " + std::to_string(d.Style()) +
                                         (d.Reverse() ? " back" : ""));
            }
            driver->Stop();
            EXPECT_FALSE(d.Drifting());
        }
        EXPECT_EQ(shows[0], shows[1]) << (preview ? "preview" : "show");
    }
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

TEST_F(Slideshow, CaptionTokensNameThePictureItsFolderAndItsDate) {
    std::filesystem::create_directory(folder.file("Alps"));
    const std::string path = folder.write("Alps/Summit.tst", {'p'});
    ASSERT_TRUE(test::setFileDay(path, 2018, 3, 4));
    const std::string date = formatDate({2018, 3, 4, 12, 0, 0}, userLocale());
    settings.Pictures = {path};
    settings.Position = 3;
    settings.IncludeAdditionalText = true;
    settings.IncludeFilename = true;
    settings.AddtionalText = "%folder%, %date%: 100%% %other% ";
    const struct {
        bool tokens;
        std::string caption;
    } cases[] = {
        {false, "%folder%, %date%: 100%% %other% Summit"},
        {true, "Alps, " + date + ": 100% %other% Summit"},
    };
    for (const auto& c : cases) {
        settings.CaptionTokens = c.tokens;
        Start();
        Tick(); // the date is read beside the decoding
        EXPECT_EQ(driver->Display()->CaptionText, c.caption);
        driver->ChooseNextPicture(); // read when the caption is composed
        EXPECT_EQ(driver->Display()->CaptionText, c.caption);
    }

    // A picture listed by its bare name, found in the current folder, is in
    // that folder all the same.
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(folder.file("Alps"));
    settings.Pictures = {"Summit.tst"};
    Start();
    Tick();
    std::filesystem::current_path(was);
    EXPECT_EQ(driver->Display()->CaptionText, "Alps, " + date + ": 100% %other% Summit");
}

// The metadata tokens come from one read of the file, beside the decoding or
// when the caption is composed; a picture with no place leaves no separator.
TEST_F(Slideshow, CaptionTokensSayHowLongAgoWithoutAPlaceTheFileLacks) {
    const std::string path = folder.write("Today.tst", {'p'});
    const DateTaken now = localNow();
    ASSERT_TRUE(test::setFileDay(path, now.year, now.month, now.day));
    settings.Pictures = {path};
    settings.Position = 3;
    settings.IncludeAdditionalText = true;
    settings.CaptionTokens = true;
    settings.IncludeFilename = false;
    settings.AddtionalText = "%place% \u00B7 %ago%%description%";
    Start();
    Tick();
    EXPECT_EQ(driver->Display()->CaptionText, "today");
    driver->ChooseNextPicture();
    EXPECT_EQ(driver->Display()->CaptionText, "today");
}

TEST_F(Slideshow, CarriesFillModeAndCaptionOutlineToTheComponent) {
    settings.FillMode = 2;
    settings.CaptionOutline = true;
    EXPECT_EQ(Start().Display()->FillMode, TFillMode::BlurredBars);
    EXPECT_TRUE(driver->Display()->CaptionOutline);
    settings.FillMode = 0;
    settings.CaptionOutline = false;
    EXPECT_EQ(Start().Display()->FillMode, TFillMode::Fit);
    EXPECT_FALSE(driver->Display()->CaptionOutline);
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
        Tick();
        RunUntil([&] { return !d.Busy(); });
    }
    ASSERT_FALSE(placementAtLoad.empty());
    EXPECT_FALSE(placementAtLoad.front());
    EXPECT_TRUE(placementAtLoad.back());
}

TEST_F(Slideshow, EntriesThatDoNotLoadArePassedOverWithinTheTick) {
    const auto good = MakePictures({"a.tst", "b.tst"});
    const std::string broken = folder.write("broken.bad", {'x'}), gone = folder.file("gone.tst");
    const struct {
        TextList list;
        std::vector<std::string> shown; // after each tick
        int sequenceIndex, badAttempts;
    } cases[] = {
        {{good[0], broken, gone, "http://example.org/c.jpg", good[1]}, {good[0], good[1]}, 4, 1},
        // Once round the list, ending on the picture already shown; the next
        // tick's look-ahead tries the broken entry again.
        {{good[0], broken, gone}, {good[0], good[0]}, 0, 2},
    };
    for (const auto& c : cases) {
        settings.Pictures = c.list;
        settings.RandomImage = false;
        badAttempts = 0;
        Start();
        TOrvelscreen& d = *driver->Display();
        int completions = 0;
        d.OnComplete = [&](TCustomOrvelscreen*) {
            ++completions;
            driver->TransitionComplete();
        };
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            Tick();
            RunUntil([&] { return !d.Busy(); });
            shown.push_back(driver->CurrentFile());
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(completions, int(c.shown.size())); // every tick brought a picture
        EXPECT_EQ(driver->SequenceIndex(), c.sequenceIndex);
        driver.reset(); // the look-ahead of the next tick has finished too
        EXPECT_EQ(badAttempts, c.badAttempts);
    }
}

TEST_F(Slideshow, WhenNothingLoadsTheShowKeepsItsState) {
    settings.Pictures = {folder.write("one.bad", {'x'}), folder.file("gone.tst"),
                         folder.write("two.bad", {'y'})};
    for (bool random : {false, true}) {
        settings.RandomImage = random;
        badAttempts = 0;
        Start();
        Tick();
        TOrvelscreen& d = *driver->Display();
        EXPECT_FALSE(d.Picture().hasGraphic());
        EXPECT_FALSE(d.Busy()); // nothing to show: no transition, the timer stays off
        EXPECT_FALSE(driver->PictureTimer().Enabled());
        EXPECT_LE(badAttempts, 3); // at most once round the list
    }
}

TEST_F(Slideshow, TickDuringATransitionStopsItAndChoosesOnceMore) {
    settings.Pictures = MakePictures({"a.tst", "b.tst", "c.tst"});
    settings.RandomImage = false;
    Start();
    TOrvelscreen& d = *driver->Display();
    int completions = 0;
    d.OnComplete = [&](TCustomOrvelscreen*) { ++completions; };
    d.SetManual(true); // holds each transition open
    Tick();
    ASSERT_TRUE(d.Busy());
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[0]);
    Tick(); // b is chosen, the held transition stopped, then c
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[2]);
    EXPECT_EQ(driver->SequenceIndex(), 2);
    EXPECT_TRUE(d.Busy());
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(driver->PictureTimer().Enabled());
}

// The look-ahead chooses and composes exactly what a tick that loads its
// picture itself would: same entries, same random draws in the same order
// (the frames of some styles draw too), and the border of each picture taken
// from the picture before it.
TEST_F(Slideshow, LookAheadShowsWhatLoadingAtTheTickWould) {
    std::vector<std::string> files;
    const int sizes[][2] = {{40, 10}, {8, 6}, {30, 24}, {16, 20}, {12, 30}};
    for (int i = 0; i < 5; ++i)
        files.push_back(folder.write(
            "p" + std::to_string(i) + ".tsz",
            {std::uint8_t(sizes[i][0]), std::uint8_t(sizes[i][1]), std::uint8_t(40 * i + 20)}));
    settings.Pictures = files;
    settings.AllowReverseTransition = true;
    settings.IncludeFilename = true;
    settings.ImageInterval = 3600; // the timer never ticks by itself here
    struct Shown {
        std::string file;
        int style;
        bool reverse;
        Bitmap picture;
        TSize last;
        bool operator==(const Shown&) const = default;
    };
    auto run = [&](bool lookAhead) {
        SetRandSeed(2024);
        Start();
        TOrvelscreen& d = *driver->Display();
        driver->PictureTimer().SetEnabled(false); // the test ticks
        if (!lookAhead) d.OnComplete = nullptr;   // nothing looks ahead
        std::vector<Shown> shown;
        for (int i = 0; i < 14; ++i) {
            if (lookAhead) {
                Tick();
            } else {
                driver->ChooseNextPicture(); // loads on the main thread, as a tick once did
                driver->BeginTransition();
            }
            RunUntil([&] { return !d.Busy(); });
            shown.push_back({driver->CurrentFile(),
                             d.Style(),
                             d.Reverse(),
                             d.Picture().bitmap(),
                             {d.LastPicture()->width(), d.LastPicture()->height()}});
        }
        return shown;
    };
    // Random order, placement and captions; then in order, where each border
    // follows the size of the picture before.
    for (bool random : {true, false}) {
        settings.RandomImage = settings.RandomPosition = random;
        settings.Position = random ? 1 : 0;
        const std::vector<Shown> loadingAtTheTick = run(false);
        EXPECT_TRUE(run(true) == loadingAtTheTick) << "random " << random;
    }
}

TEST_F(Slideshow, FirstPictureIsPreparedWhileTheFirstTickIsDue) {
    settings.Pictures = MakePictures({"a.tst", "b.tst", "c.tst"});
    settings.RandomImage = true;
    SetRandSeed(7);
    // The first tick stays due but far off, so that a slow machine cannot
    // reach it while the test waits for the preparation.
    Start().PictureTimer().SetInterval(3600 * 1000);
    // Chosen and prepared on the loop's first turns, shown only by the tick,
    // with the draw the tick itself would have made.
    RunUntil([&] { return driver->NextPictureReady(); });
    EXPECT_EQ(driver->CurrentFile(), "");
    Tick();
    const std::string early = driver->CurrentFile();
    driver.reset(); // its transition's frames may draw too
    Drain();

    SetRandSeed(7);
    Start().PictureTimer().SetEnabled(false); // no tick due: nothing chosen early
    Drain();
    EXPECT_FALSE(driver->NextPictureReady());
    Tick();
    EXPECT_EQ(driver->CurrentFile(), early);
}

TEST_F(Slideshow, TickWaitsForItsPictureWhileTheLoopServesInput) {
    std::promise<void> open;
    gate = open.get_future().share();
    settings.Pictures = {folder.write("slow.gat", {'p'}), folder.write("other.gat", {'q'})};
    settings.RandomImage = false;
    Start().PictureTimerTick();
    EXPECT_TRUE(driver->WaitingForPicture());
    bool served = false;
    EventLoop::Main().PostMessage({WM_KEYDOWN, 0, 0}, [&](const TMessage&) { served = true; });
    RunUntil([&] { return served; });
    EXPECT_TRUE(driver->WaitingForPicture());
    EXPECT_FALSE(driver->Display()->Picture().hasGraphic());
    open.set_value();
    RunUntil([&] { return !driver->WaitingForPicture(); });
    EXPECT_TRUE(driver->Display()->Picture().hasGraphic());
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[0]);
}

// Steering by hand: back through the pictures shown (passing over one gone
// since), nothing past the first, forward through the same ones again, then
// on to new ones as in-order play would have chosen them.
TEST_F(Slideshow, StepsBackThroughWhatItShowedAndForwardAgain) {
    settings.Pictures = MakePictures({"a.tst", "b.tst", "c.tst", "d.tst", "e.tst"});
    const TextList& p = settings.Pictures;
    settings.RandomImage = false;
    settings.ImageInterval = 3600; // the test steps
    Start().PictureTimer().SetEnabled(false);
    TOrvelscreen& d = *driver->Display();
    auto settle = [&] {
        RunUntil([&] { return !driver->WaitingForPicture() && !d.Busy(); });
        return driver->CurrentFile();
    };
    for (int i = 0; i < 4; ++i) {
        Tick();
        settle();
    }
    ASSERT_EQ(driver->CurrentFile(), p[3]);
    std::filesystem::remove(p[1]);

    enum Step { Back, Forward };
    const struct {
        Step step;
        std::string shown;
    } steps[] = {
        {Back, p[2]},    {Back, p[0]},    // b is gone
        {Back, p[0]},                     // nothing before the first
        {Forward, p[2]}, {Forward, p[3]}, //
        {Forward, p[4]},                  // a new one
        {Forward, p[0]},                  // round to the list's start
    };
    int i = 0;
    for (const auto& s : steps) {
        if (s.step == Back)
            driver->ShowPrevious();
        else
            driver->ShowNext();
        EXPECT_EQ(settle(), s.shown) << "step " << i++;
    }
    EXPECT_EQ(driver->SequenceIndex(), 0);
    EXPECT_TRUE(driver->PictureTimer().Enabled()) << "the show goes on";
}

// Stepping back and forward again leaves random play where it was: the
// picture chosen before the steps comes next, as if nobody had stepped.
TEST_F(Slideshow, StepsBackAndForwardKeepTheShowsNextChoice) {
    settings.Pictures = MakePictures({"a.tst", "b.tst", "c.tst", "d.tst", "e.tst", "f.tst"});
    settings.ImageInterval = 3600;
    auto run = [&](bool stepping) {
        SetRandSeed(77);
        Start().PictureTimer().SetEnabled(false);
        TOrvelscreen& d = *driver->Display();
        auto settle = [&] { RunUntil([&] { return !driver->WaitingForPicture() && !d.Busy(); }); };
        std::vector<std::string> shown;
        for (int i = 0; i < 3; ++i) {
            Tick();
            settle();
            shown.push_back(driver->CurrentFile());
        }
        if (stepping) {
            driver->ShowPrevious();
            settle();
            driver->ShowNext();
            settle();
            EXPECT_EQ(driver->CurrentFile(), shown.back());
        }
        driver->ShowNext();
        settle();
        shown.push_back(driver->CurrentFile());
        return shown;
    };
    EXPECT_EQ(run(true), run(false));
}

TEST_F(Slideshow, NextCutsARunningTransitionShortAndPauseHoldsTheTimer) {
    settings.Pictures = MakePictures({"a.tst", "b.tst", "c.tst"});
    settings.RandomImage = false;
    settings.ImageInterval = 3600;
    Start().PictureTimer().SetEnabled(false);
    TOrvelscreen& d = *driver->Display();
    d.SetManual(true); // holds each transition open
    Tick();
    ASSERT_TRUE(d.Busy());
    driver->ShowNext();
    RunUntil([&] { return !driver->WaitingForPicture(); });
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[1]) << "the next one, none skipped";
    EXPECT_TRUE(d.Busy());

    // Paused during a transition: it finishes, and the timer waits for the resume.
    driver->TogglePause();
    EXPECT_TRUE(driver->Paused());
    d.SetManual(false);
    RunUntil([&] { return !d.Busy(); });
    EXPECT_FALSE(driver->PictureTimer().Enabled());
    driver->ShowNext(); // stepping works while paused, and keeps the pause
    RunUntil([&] { return !driver->WaitingForPicture() && !d.Busy(); });
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[2]);
    EXPECT_FALSE(driver->PictureTimer().Enabled());
    driver->TogglePause();
    EXPECT_FALSE(driver->Paused());
    EXPECT_TRUE(driver->PictureTimer().Enabled());
    EXPECT_EQ(driver->PictureTimer().Interval(), 3600u * 1000);

    driver->Stop(); // nothing steers a stopped show
    driver->TogglePause();
    driver->ShowNext();
    driver->ShowPrevious();
    EXPECT_FALSE(driver->WaitingForPicture() || d.Busy() || driver->PictureTimer().Enabled());
}

TEST_F(Slideshow, PauseHoldsTheDrift) {
    settings.Pictures = MakePictures({"a.tst", "b.tst"});
    settings.ImageInterval = 3600;
    settings.PanZoom = true;
    Start().PictureTimer().SetEnabled(false);
    TOrvelscreen& d = *driver->Display();
    Tick();
    RunUntil([&] { return !d.Busy(); });
    ASSERT_TRUE(d.Drifting());
    driver->TogglePause();
    const int presents = host.Presents();
    const std::uint32_t paused = TickCount();
    RunUntil([&] { return TickDiff(TickCount(), paused) > 5 * d.DriftPeriodMs(); });
    EXPECT_EQ(host.Presents(), presents);
    driver->TogglePause();
    RunUntil([&] { return host.Presents() > presents; });
}

TEST_F(Slideshow, HiddenPicturesArePassedOverAndTheShuffleCompletesItsRounds) {
    for (const char name : {'a', 'b', 'c', 'd'})
        settings.Pictures.push_back(
            folder.write(std::string(1, name) + ".tst", {std::uint8_t(name)}));
    const std::string hiddenOne = settings.Pictures[1];
    auto hidden = std::make_shared<HiddenPictures>(folder.file("state/hidden"));
    ASSERT_TRUE(hidden->Hide(*PictureKey(hiddenOne), hiddenOne));
    settings.RandomImage = true;
    settings.ShuffleMode = 1;
    Start();
    driver->SetHiddenPictures(hidden);
    driver->SetShuffleStateFile("");
    std::vector<std::string> shown;
    for (int i = 0; i < 6; ++i) {
        Tick();
        shown.push_back(driver->CurrentFile());
        RunUntil([&] { return !driver->Display()->Busy(); });
    }
    // Each round of four shows the other three once.
    for (const auto round : {shown.begin(), shown.begin() + 3}) {
        const std::set<std::string> seen(round, round + 3);
        EXPECT_EQ(seen.size(), 3u) << ::testing::PrintToString(shown);
        EXPECT_FALSE(seen.contains(hiddenOne));
    }
}

TEST_F(Slideshow, HidingThePictureOnScreenKeepsItAwayFromNowOn) {
    for (const char name : {'a', 'b', 'c', 'd'})
        settings.Pictures.push_back(
            folder.write(std::string(1, name) + ".tst", {std::uint8_t(name)}));
    const TextList& p = settings.Pictures;
    settings.RandomImage = false;
    settings.KeyboardPress = false; // the keys steer: each picture's key is read beforehand
    settings.ShowControls = true;
    settings.ImageInterval = 3600;
    auto hidden = std::make_shared<HiddenPictures>(folder.file("state/hidden"));
    Start().PictureTimer().SetEnabled(false);
    driver->SetHiddenPictures(hidden);
    const auto tick = [&] {
        Tick();
        RunUntil([&] { return !driver->Display()->Busy(); });
        return driver->CurrentFile();
    };
    EXPECT_EQ(tick(), p[0]);
    // b, already prepared as the next picture, is hidden elsewhere (another
    // monitor's show, another saver): its tick passes it over.
    RunUntil([&] { return driver->NextPictureReady(); });
    ASSERT_TRUE(hidden->Hide(*PictureKey(p[1]), p[1]));
    EXPECT_EQ(tick(), p[2]);
    // Hidden by the key, the show moves on at once, as the next control does.
    ASSERT_TRUE(driver->HideCurrent());
    driver->ShowNext();
    RunUntil([&] { return !driver->WaitingForPicture() && !driver->Display()->Busy(); });
    EXPECT_EQ(driver->CurrentFile(), p[3]);
    EXPECT_EQ(tick(), p[0]);
    EXPECT_EQ(tick(), p[3]);
    EXPECT_TRUE(HiddenPictures(folder.file("state/hidden")).Look(p[2], false).hidden);
}

// On a landscape screen a portrait comes beside the next portrait of the
// list, each half with its own caption; the partner is not brought again
// where it stood, and stepping back brings the pair again.
TEST_F(Slideshow, PairsTwoPortraitsSideBySideEachWithItsCaption) {
    const TColor red = rgb(220, 30, 30), blue = rgb(30, 30, 220), ink = rgb(255, 255, 0);
    settings.Pictures = {folder.write("red.jpg", test::encodeJpeg(Bitmap(60, 120, red))),
                         folder.write("wide.jpg", test::encodeJpeg(Bitmap(120, 60, red))),
                         folder.write("blue.jpg", test::encodeJpeg(Bitmap(60, 120, blue)))};
    settings.PairPortraits = true;
    settings.RandomImage = false;
    settings.ImageInterval = 3600; // the test steps
    settings.Position = 3;         // the screen's bottom, on each picture's side
    settings.FontColor = ink;
    settings.FontSize = 6;
    settings.BackgroundColor = 0;
    host.SetClientSize(160, 90);
    Start().PictureTimer().SetEnabled(false);
    TOrvelscreen& d = *driver->Display();
    auto step = [&](bool back = false) {
        if (back)
            driver->ShowPrevious();
        else
            Tick();
        RunUntil([&] { return !driver->WaitingForPicture() && !d.Busy(); });
    };
    auto near = [](TColor a, TColor b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
        return true;
    };
    // Halves of 79 with a gap of 2; each portrait fitted to 45 x 90, the two
    // side by side across the gap (34..78 and 81..125).
    auto expectPair = [&] {
        ASSERT_EQ(d.CaptionParts.size(), 2u);
        EXPECT_EQ(d.CaptionParts[0].text, "red");
        EXPECT_EQ(d.CaptionParts[1].text, "blue");
        const Bitmap& b = d.Picture().bitmap();
        ASSERT_EQ(b.width(), 160);
        EXPECT_TRUE(near(b.pixel(39, 30), red));
        EXPECT_TRUE(near(b.pixel(120, 30), blue));
        for (const int x : {10, 79, 80, 150}) // beside the pictures, and the gap
            EXPECT_EQ(b.pixel(x, 30), rgb(0, 0, 0)) << x;
        // Each caption stands at the bottom, on its own side of the gap.
        int inkLeft = 0, inkRight = 0;
        for (int y = 60; y < 90; ++y)
            for (int x = 0; x < 160; ++x)
                if (b.pixel(x, y) == ink) ++(x < 80 ? inkLeft : inkRight);
        EXPECT_GT(inkLeft, 0);
        EXPECT_GT(inkRight, 0);
        // In blocks 8 high, the bottom 10 above the screen's, centred on each picture.
        EXPECT_EQ(b.pixel(56, 75), ink);  // "red": 50..61
        EXPECT_EQ(b.pixel(102, 75), ink); // "blue": 95..110
    };
    step();
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[0]);
    expectPair();
    step();
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[1]); // a landscape stands alone
    EXPECT_TRUE(d.CaptionParts.empty());
    step(true);
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[0]);
    expectPair();
    step();
    step(); // the partner was passed over: the list starts again
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[0]);
    expectPair();
}

TEST_F(Slideshow, StopDropsATickThatWaitsForItsPicture) {
    std::promise<void> open;
    gate = open.get_future().share();
    settings.Pictures = {folder.write("slow.gat", {'p'})};
    Start().PictureTimerTick();
    ASSERT_TRUE(driver->WaitingForPicture());
    driver->Stop();
    EXPECT_FALSE(driver->WaitingForPicture());
    driver->PictureTimerTick(); // nothing restarts a stopped show
    EXPECT_FALSE(driver->WaitingForPicture());
    open.set_value();
    driver.reset(); // waits for the worker; its report finds no driver
    Drain();
}

// The list changing under the show (WatchFolders): the pictures on screen and
// prepared next may leave it, new ones join it, and the show goes on from its
// place in the new list.
TEST_F(Slideshow, FollowsTheListChangingUnderIt) {
    settings.Pictures = MakePictures({"a.tst", "b.tst", "c.tst", "d.tst"});
    settings.RandomImage = false;
    settings.ImageInterval = 3600;
    Start().PictureTimer().SetEnabled(false);
    TOrvelscreen& d = *driver->Display();
    const auto step = [&] {
        Tick();
        RunUntil([&] { return !d.Busy() && driver->NextPictureReady(); });
        return driver->CurrentFile();
    };
    step();
    ASSERT_EQ(step(), settings.Pictures[1]);
    // b on screen and c prepared next both leave; "ba" joins in b's place.
    const TextList before = settings.Pictures;
    settings.Pictures = {before[0], folder.write("ba.tst", {'p'}), before[3]};
    driver->FollowList(EditBetween(before, settings.Pictures));
    EXPECT_EQ(step(), settings.Pictures[1]);
    EXPECT_EQ(step(), settings.Pictures[2]);
    // Back through the history, past the pictures that left the list, and on again.
    driver->ShowPrevious();
    RunUntil([&] { return !driver->WaitingForPicture() && !d.Busy(); });
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[1]);
    EXPECT_EQ(step(), settings.Pictures[2]);
    EXPECT_EQ(step(), settings.Pictures[0]);
    // Every picture left: the show stands on what it holds.
    settings.Pictures.clear();
    driver->FollowList(EditBetween({before[0], folder.file("ba.tst"), before[3]}, {}));
    Tick();
    EXPECT_EQ(driver->CurrentFile(), before[0]);
}

TEST_F(Slideshow, APictureThatLeftWhileItsTickWaitsForItIsPassedOver) {
    std::promise<void> open;
    gate = open.get_future().share();
    const std::string slow = folder.write("slow.gat", {'p'});
    settings.Pictures = {slow, folder.write("other.tst", {'q'})};
    settings.RandomImage = false;
    Start().PictureTimerTick();
    ASSERT_TRUE(driver->WaitingForPicture());
    const TextList before = settings.Pictures;
    settings.Pictures.erase(settings.Pictures.begin());
    driver->FollowList(EditBetween(before, settings.Pictures));
    RunUntil([&] { return !driver->WaitingForPicture(); });
    EXPECT_EQ(driver->CurrentFile(), settings.Pictures[0]);
    open.set_value(); // the worker stepped away from ends on its own
    RunUntil([&] { return !driver->Display()->Busy(); });
}

TEST_F(Slideshow, NewPicturesJoinTheShufflesCurrentRound) {
    for (const std::uint8_t mode : {1, 2}) { // fair rounds, weighted rounds
        SCOPED_TRACE(int(mode));
        settings.Pictures = MakePictures({"1.tst", "2.tst", "3.tst", "4.tst", "5.tst", "6.tst"});
        settings.RandomImage = true;
        settings.ShuffleMode = mode;
        settings.ImageInterval = 3600;
        Start().PictureTimer().SetEnabled(false);
        TOrvelscreen& d = *driver->Display();
        std::set<std::string> shown;
        const auto step = [&] {
            Tick();
            RunUntil([&] { return !d.Busy() && driver->NextPictureReady(); });
            return driver->CurrentFile();
        };
        shown.insert(step());
        shown.insert(step());
        const TextList before = settings.Pictures;
        settings.Pictures.push_back(folder.write("7.tst", {'p'}));
        settings.Pictures.insert(settings.Pictures.begin(), folder.write("0.tst", {'p'}));
        driver->FollowList(EditBetween(before, settings.Pictures));
        // The rest of this round: the four not shown yet and the two new ones.
        std::set<std::string> rest;
        for (int i = 0; i < 6; ++i)
            rest.insert(step());
        std::set<std::string> expected;
        for (const std::string& picture : settings.Pictures)
            if (!shown.contains(picture)) expected.insert(picture);
        EXPECT_EQ(rest, expected);
        driver.reset();
        Drain();
    }
}

} // namespace
} // namespace orvel
