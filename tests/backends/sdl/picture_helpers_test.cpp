// Pictures prepared in the confined decoding helper: the same pictures as in
// this process, bad files passed over with one line said, a helper that
// hangs stopped at its deadline and one that dies replaced.

#include "imaging/picture_helpers.h"
#include "support/exiftool.h"
#include "support/fuzz_seeds.h"
#include "support/picture_files.h"
#include "support/sdl_pictures_platform.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvel {
namespace {

using test::Bytes;

// Path to the real helper program, built from the ORVEL_BINARY_DIR macro at compile time; the
// tests that use fakeHelper start a shell script in its place instead.
const std::string kHelper = ORVEL_BINARY_DIR "/orvel-picture-helper";

// The standard error descriptor sent to a file while one lives.
class StandardErrorToFile {
  public:
    // A duplicate of the current standard error is kept so the destructor can put it back. The
    // file is created or truncated with owner-only permissions. Once dup2 has pointed descriptor 2
    // at it, the extra descriptor is closed, because descriptor 2 now holds the file.
    explicit StandardErrorToFile(const std::string& path) : saved_(dup(STDERR_FILENO)) {
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    // Puts the saved descriptor back on standard error and closes the copy. Only writes made while
    // the object lives go to the file.
    ~StandardErrorToFile() {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

  private:
    // Duplicate of the original standard error descriptor; this object owns it and closes it.
    int saved_;
};

// Reads the whole file as text. A file that cannot be opened gives an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Members are built in declaration order, so platform exists before installed takes it in and is
// destroyed after installed lets it go. folder holds every file a test writes.
class PictureHelpersTest : public ::testing::Test {
  protected:
    test::SdlPicturesPlatform platform;
    ScopedPlatform installed{platform};
    test::TempFolder folder;

    // Every request asks for a 64 by 48 target with the same colour and enlarging on. Only path,
    // fit, fill and compose vary, so a helper result and an in-process result can be built from
    // one identical request.
    PictureRequest request(const std::string& path, bool fit, TFillMode fill = TFillMode::Fit,
                           bool compose = true) const {
        PictureRequest r;
        r.fileName = path;
        r.color = rgb(10, 20, 30);
        r.width = 64;
        r.height = 48;
        r.compose = compose;
        r.fit = fit;
        r.enlarge = true;
        r.fill = fill;
        return r;
    }

    // A helper program of our own making: a shell script.
    std::string fakeHelper(const std::string& body) const {
        // Every call writes to the same file name, so each script replaces the one before. chmod
        // 0700 lets the owner run it as a program.
        const std::string path = folder.file("fake-helper");
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0700);
        return path;
    }
};

// Binary mode keeps the bytes unaltered for the in-process reference, which decodes from memory,
// not from the path.
Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Compares error, steps, area and then the pixels. Colour rows are compared over width times 3
// bytes, and any alpha plane over width times height bytes; for example, 64 by 48 gives 192 bytes
// per row and 3072 alpha bytes.
void expectSamePicture(const PreparedPicture& got, const PreparedPicture& want) {
    // A differing error stops the comparison there and prints the helper's reason.
    ASSERT_EQ(got.error, want.error) << got.reason;
    ASSERT_TRUE(got.graphic && want.graphic);
    EXPECT_EQ(got.replacingSteps, want.replacingSteps);
    EXPECT_EQ(got.area, want.area);
    // A graphic is taken as either an alpha graphic or a bitmap graphic. A dynamic_cast to a
    // reference throws std::bad_cast if it is neither.
    const auto* alpha = dynamic_cast<const AlphaGraphic*>(got.graphic.get());
    const auto* wantAlpha = dynamic_cast<const AlphaGraphic*>(want.graphic.get());
    // Both sides must be of the same kind before their planes are read.
    ASSERT_EQ(alpha != nullptr, wantAlpha != nullptr);
    const Bitmap& a =
        alpha ? alpha->colour() : dynamic_cast<const BitmapGraphic&>(*got.graphic).bitmap();
    const Bitmap& b = wantAlpha ? wantAlpha->colour()
                                : dynamic_cast<const BitmapGraphic&>(*want.graphic).bitmap();
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y) {
        // Only width times 3 bytes of each row are compared, and the row number is reported on a
        // mismatch.
        ASSERT_EQ(0, std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 3)) << "row " << y;
    }
    if (alpha) {
        EXPECT_EQ(0, std::memcmp(alpha->alpha(), wantAlpha->alpha(),
                                 std::size_t(a.width()) * std::size_t(a.height())));
    }
}

// Each case is prepared twice, once by the helper from the path and once in this process from the
// file's bytes, and the two results must agree.
TEST_F(PictureHelpersTest, HelperPreparesWhatThisProcessPrepares) {
    const std::string jpeg = folder.write("photo.jpg", test::encodeJpeg(test::gradient(200, 90)));
    const std::string bmp = folder.write("small.bmp", test::encodeBmp(test::gradient(30, 50)));
    const std::string png = folder.file("clear.png");
    // Uses ImageMagick's convert to make a 40 by 30 PNG at 40% alpha. std::system returns 0 only
    // when the command succeeds, so the test stops if it fails.
    ASSERT_EQ(0, std::system(("convert -size 40x30 gradient:red-blue -alpha set -channel A "
                              "-evaluate set 40% +channel png32:" +
                              png)
                                 .c_str()));
    struct Case {
        std::string path;
        bool fit;
        TFillMode fill;
        bool compose;
    } cases[] = {
        {jpeg, true, TFillMode::Fit, true},         {jpeg, true, TFillMode::Crop, true},
        {jpeg, true, TFillMode::BlurredBars, true}, {jpeg, false, TFillMode::Fit, true},
        {bmp, true, TFillMode::BlurredBars, true},  {png, true, TFillMode::Fit, true},
        {png, false, TFillMode::Fit, false}, // decoded only: transparency kept
    };
    // Copied into a vector so the fuzz-seed files can be appended to the fixed cases.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Formats whose libraries start threads or read a container of boxes.
    for (const auto& [seed, name] : {std::pair{"heic-64x32-orientation6", "turned.heic"},
                                     {"avif-64x32-orientation5", "t.avif"},
                                     {"tiff-exif-date", "dated.tif"},
                                     {"webp-exif-date", "dated.webp"},
                                     {"gif-interlaced", "lines.gif"}})
        all.push_back({folder.write(name, test::fuzzSeed(seed)), true, TFillMode::Fit, true});
    // One helpers object serves every case in turn.
    PictureHelpers helpers(kHelper);
    for (const Case& c : all) {
        SCOPED_TRACE(c.path + " fill " + std::to_string(int(c.fill)));
        const PictureRequest r = request(c.path, c.fit, c.fill, c.compose);
        const Bytes bytes = fileBytes(c.path);
        expectSamePicture(helpers.Prepare(r), PreparePictureBytes(bytes, r));
    }
    // One helper served them all, one after another.
    EXPECT_EQ(helpers.Waiting(), 1u);
}

// InstallPictureHelpers returns the previously installed pointer. It is put back straight away
// because helpers is local, and a pointer to it left installed would outlive it.
TEST_F(PictureHelpersTest, InstalledHelpersServePreparePicture) {
    const std::string jpeg = folder.write("photo.jpg", test::encodeJpeg(test::gradient(80, 60)));
    PictureHelpers helpers(kHelper);
    PictureHelpers* before = InstallPictureHelpers(&helpers);
    const PreparedPicture prepared = PreparePicture(request(jpeg, true));
    InstallPictureHelpers(before);
    EXPECT_EQ(prepared.error, LoadError::None);
    // One waiting helper shows that PreparePicture went through this helpers object.
    EXPECT_EQ(helpers.Waiting(), 1u);
}

TEST_F(PictureHelpersTest, BadFilesArePassedOverWithOneLineEach) {
    // The file that once froze the show: a palette picture with neither
    // palette nor image data, ending in a tRNS chunk with a wrong CRC.
    const std::string frozen = folder.write(
        "frozen.png", test::joined({test::pngStart(15, 14, 3), test::pngChunk("vLTE", Bytes(48, 7)),
                                    test::pngChunk("tRNS", Bytes(16), true)}));
    const std::string cut =
        folder.write("cut.gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0x80, 0, 0});
    const std::string log = folder.file("log");
    PictureHelpers helpers(kHelper);
    // Results are only gathered while standard error goes to the log. They are checked after it is
    // restored, so test failure output does not land in the log.
    PreparedPicture results[3];
    {
        StandardErrorToFile to(log);
        results[0] = helpers.Prepare(request(frozen, true));
        results[1] = helpers.Prepare(request(cut, true));
        results[2] = helpers.Prepare(request(folder.file("missing.jpg"), true));
    }
    EXPECT_EQ(results[0].error, LoadError::Corrupt);
    EXPECT_EQ(results[1].error, LoadError::Corrupt);
    EXPECT_EQ(results[2].error, LoadError::CannotOpen);
    // A missing file is the picture list's business, not the decoder's.
    const std::string said = readText(log);
    // Two lines, one for each damaged file and none for the missing one.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("orvelsaver: " + frozen + ": damaged"), std::string::npos) << said;
    EXPECT_NE(said.find("orvelsaver: " + cut + ": "), std::string::npos) << said;
    // Damaged files do not cost the helper: it is still waiting afterwards.
    EXPECT_EQ(helpers.Waiting(), 1u);
}

TEST_F(PictureHelpersTest, HelperThatHangsIsStoppedAtItsDeadline) {
    const std::string jpeg = folder.write("photo.jpg", test::encodeJpeg(test::gradient(80, 60)));
    struct Case {
        const char* helper;
        const char* reason;
        int deadlineMs;
    } cases[] = {
        // never takes the file up
        {"exec sleep 60", "did not start in time", TakeUpDeadlineMs()},
        // takes it up, its header declaring nothing, and never finishes
        {"printf "
         "'\\001\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000' "
         ">&3\nexec sleep 60",
         "took longer than", PreparationDeadlineMs(0)},
        // dies on the picture
        {"head -c1 <&3 >/dev/null; kill -SEGV $$", "ended early (killed by signal 11)", 0},
    };
    // Each script gets a helpers object of its own, and standard error goes to the log while it
    // runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helper);
        PictureHelpers helpers(fakeHelper(c.helper));
        const auto start = std::chrono::steady_clock::now();
        PreparedPicture result;
        {
            StandardErrorToFile quiet(folder.file("log"));
            result = helpers.Prepare(request(jpeg, true));
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
        EXPECT_EQ(result.error, LoadError::Corrupt);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        // The time budget is the take-up deadline plus the case's deadline plus 2000 ms of slack.
        // For the crashing script, deadlineMs is 0, so only the take-up deadline and the slack
        // bound it.
        EXPECT_LT(took, TakeUpDeadlineMs() + c.deadlineMs + 2000);
        // A helper that failed is not kept waiting for the next picture.
        EXPECT_EQ(helpers.Waiting(), 0u);
    }
}

// The state letter in /proc/<pid>/stat follows the ')' that closes the command name and one space,
// so the search starts from the last ')'. For "123 (orvel) Z", the ')' is at index 10 and text[12]
// is 'Z'. A missing file gives empty text and false.
bool isZombie(long long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// Kills the waiting helper between pictures, then checks that the next Prepare still succeeds with
// a different process.
TEST_F(PictureHelpersTest, HelperThatDiesBetweenPicturesIsReplaced) {
    const std::string jpeg = folder.write("photo.jpg", test::encodeJpeg(test::gradient(80, 60)));
    PictureHelpers helpers(kHelper);
    ASSERT_EQ(helpers.Prepare(request(jpeg, true)).error, LoadError::None);
    const std::vector<long long> pids = helpers.WaitingPids();
    ASSERT_EQ(pids.size(), 1u);
    ::kill(pid_t(pids[0]), SIGKILL);
    // Polls until the helper is dead but not yet reaped, so the next Prepare meets a dead helper
    // rather than one the signal has not reached.
    while (!isZombie(pids[0]))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(helpers.Prepare(request(jpeg, true)).error, LoadError::None);
    ASSERT_EQ(helpers.WaitingPids().size(), 1u);
    EXPECT_NE(helpers.WaitingPids()[0], pids[0]);
}

// A picture's metadata is parsed in the helper too: the same facts as this
// process reads from files exiftool tagged, and none (with one line said)
// from a helper that hangs or dies, where the file's time stands in.
TEST_F(PictureHelpersTest, HelperReadsTheFactsThisProcessReads) {
    const std::string jpeg = folder.write("tram.jpg", test::encodeJpeg(test::gradient(8, 8)));
    const std::string png = folder.write("sea.png", test::fuzzSeed("png-exif-date"));
    const std::string long_ = folder.write("long.jpg", test::encodeJpeg(test::gradient(8, 8)));
    const std::string heic = folder.write("turned.heic", test::fuzzSeed("heic-64x32-orientation6"));
    // Writes the tags with exiftool. The IPTC caption is 1022 'a' characters followed by a
    // two-byte UTF-8 character and " end".
    ASSERT_TRUE(test::TagWithExiftool(
        folder,
        {{jpeg,
          "-EXIF:ImageDescription=Tram 28\n-DateTimeOriginal=2021:05:17 08:09:10" ORVEL_LISBON_GPS},
         {png, "-XMP-dc:Description=Sea at dusk"},
         {long_, "-IPTC:Caption-Abstract=" + std::string(1022, 'a') + "\u00E9 end"}}));
    PictureHelpers helpers(kHelper);
    // The HEIC file is untagged and is compared as it is.
    for (const std::string& path : {jpeg, png, long_, heic}) {
        SCOPED_TRACE(path);
        const PictureFacts got = helpers.ReadFacts(path);
        const PictureFacts want = readPictureFactsBytes(fileBytes(path), path);
        EXPECT_EQ(got.date, want.date);
        EXPECT_EQ(got.position.has_value(), want.position.has_value());
        // Latitude and longitude are compared exactly, and only when both sides have a position.
        if (got.position && want.position) {
            EXPECT_EQ(got.position->lat, want.position->lat);
            EXPECT_EQ(got.position->lon, want.position->lon);
        }
        // The first 1022 bytes of the reference description are all 'a', so the helper's text must
        // be exactly those, without the two-byte character or " end".
        if (path == long_) // cut to the wire's room, never inside a character
            EXPECT_EQ(got.description, want.description.substr(0, 1022));
        else
            EXPECT_EQ(got.description, want.description);
    }
    // Checks the actual value as well, not just agreement with this process.
    EXPECT_EQ(helpers.ReadFacts(jpeg).description, "Tram 28");
    EXPECT_EQ(helpers.Waiting(), 1u) << "one helper read them all";

    // readPictureFacts goes through whichever helpers are installed, here the working one.
    PictureHelpers* before = InstallPictureHelpers(&helpers);
    const PictureFacts installed = readPictureFacts(jpeg);
    InstallPictureHelpers(before);
    EXPECT_EQ(installed.description, "Tram 28");
    EXPECT_EQ(installed.date, (DateTaken{2021, 5, 17, 8, 9, 10}));

    // One script hangs and the other reads a byte from descriptor 3 and then kills itself with
    // SIGSEGV. In both cases readPictureFacts must fall back to the file's own time.
    for (const char* body : {"exec sleep 60", "head -c1 <&3 >/dev/null; kill -SEGV $$"}) {
        SCOPED_TRACE(body);
        PictureHelpers failing(fakeHelper(body));
        PictureHelpers* was = InstallPictureHelpers(&failing);
        PictureFacts facts;
        {
            StandardErrorToFile quiet(folder.file("log"));
            facts = readPictureFacts(jpeg);
        }
        InstallPictureHelpers(was);
        EXPECT_EQ(facts.description, "");
        EXPECT_FALSE(facts.position);
        EXPECT_TRUE(facts.date) << "the file's time stands in";
        // The date must differ from the tagged one, showing it came from the file and not from the
        // helper.
        EXPECT_NE(facts.date, (DateTaken{2021, 5, 17, 8, 9, 10}));
        std::ifstream log(folder.file("log"));
        const std::string said((std::istreambuf_iterator<char>(log)), {});
        // Exactly one line is logged for each failure.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(failing.Waiting(), 0u);
    }
}

} // namespace
} // namespace orvel
