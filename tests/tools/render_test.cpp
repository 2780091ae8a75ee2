// orvel-render, run as a program: its frames are the renderer's own, and bad
// input ends with status 2 and one line.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/random.h"
#include "support/picture_files.h"
#include "transitions/frame_pictures.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;

// Result of one run: status is the exit code, or -1 when the process did not exit normally (for
// example, killed by a signal on abort), so it can never be confused with a code from 0 to 255;
// err is the whole of stderr.
struct RenderRun {
    int status = -1;
    std::string err;
};

// Each test gets a fresh directory from mkdtemp in SetUp, and TearDown deletes it with everything
// inside, so every file a test names through Path lives only for that test.
class Render : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvel-render-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in the buffer in place, so after success pattern holds the
        // real directory name; an ASSERT failing in SetUp stops the test before its body runs.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // `shell` goes before the command, for limits such as "ulimit -v N; exec ".
    RenderRun Run(const std::vector<std::string>& args, const std::string& shell = "") const {
        // ORVEL_BINARY_DIR is a string literal joined at compile time; the binary path and every
        // argument are wrapped in single quotes so paths with spaces reach the tool as one word
        // each.
        std::string command = shell + "'" ORVEL_BINARY_DIR "/orvel-render'";
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        // Stderr goes to one file in the test directory that each Run overwrites, and stdout is
        // thrown away, so err reflects only this run.
        command += " 2>'" + Path("stderr") + "' >/dev/null";
        RenderRun run;
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code; WEXITSTATUS extracts the code only
        // when WIFEXITED says the process ended by exiting.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(Path("stderr"));
        run.err.assign(std::istreambuf_iterator<char>(in), {});
        return run;
    }

    // A binary PPM of w by h whose bytes follow `seed`.
    Bitmap WritePpm(const std::string& name, int w, int h, int seed) const {
        Bitmap b(w, h);
        std::ofstream out(Path(name), std::ios::binary);
        out << "P6\n" << w << " " << h << "\n255\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TColor c =
                    rgb(std::uint8_t(x * seed), std::uint8_t(y * 7 + seed), std::uint8_t(x + y));
                b.setPixel(x, y, c);
                out.put(char(redOf(c))).put(char(greenOf(c))).put(char(blueOf(c)));
            }
        return b;
    }

    // Reads only binary PPMs with a maxval of 255, the form the tool writes; the header is parsed
    // as whitespace-separated tokens.
    Bitmap ReadPpm(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxval = 0;
        in >> magic >> w >> h >> maxval;
        // Consumes the single whitespace after maxval; without it the first pixel would start with
        // that newline and every channel would shift by one.
        in.get();
        Bitmap b(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Init-declarators in one declaration are evaluated in order, so r, g and bl take
                // successive bytes.
                const int r = in.get(), g = in.get(), bl = in.get();
                b.setPixel(x, y, rgb(std::uint8_t(r), std::uint8_t(g), std::uint8_t(bl)));
            }
        return b;
    }

    fs::path dir_;
};

// The tool's frame must equal FrameDrawer's with the same style and step when the generator is
// seeded with 77 just before Draw, so styles that use random numbers match only if the tool seeds
// at that same point.
TEST_F(Render, FrameIsTheComponentsFrameWithTheSeedSetBeforeIt) {
    const Bitmap from = WritePpm("from.ppm", 37, 23, 3), to = WritePpm("to.ppm", 37, 23, 11);
    // Style 127 is the last of the 128 cells the sheet test counts, and 128 is refused in the
    // bad-input test.
    for (int style : {14, 101, 127}) {
        SCOPED_TRACE(style);
        const RenderRun run = Run({"frame", "--from", Path("from.ppm"), "--to", Path("to.ppm"),
                                   "--style", std::to_string(style), "--progress", "45", "--step",
                                   "6", "--seed", "77", "--out", Path("frame.ppm")});
        ASSERT_EQ(run.status, 0) << run.err;
        test::FrameDrawer frames(from, to);
        frames.style = style;
        frames.step = 6;
        SetRandSeed(77);
        EXPECT_TRUE(ReadPpm("frame.ppm") == frames.Draw(45));
    }
}

// Step 6 in reverse: 100 − 6 × 16 = 4, giving the 17 values 100 to 4, then a closing 0, which
// makes 18 files.
TEST_F(Render, SequenceWritesOneFilePerStep) {
    WritePpm("from.ppm", 20, 10, 3);
    WritePpm("to.ppm", 20, 10, 11);
    struct Case {
        std::vector<std::string> extra;
        int files;
    };
    const Case cases[] = {
        {{"--style", "60", "--step", "10"}, 11},             // 0, 10, ..., 100
        {{"--style", "60", "--step", "6", "--reverse"}, 18}, // 100, 94, ..., 4, 0
        {{"--style", "0"}, 1},                               // jumps to the end at once
    };
    for (const Case& c : cases) {
        // Clearing the folder before each case keeps the count to the files of this run only.
        fs::remove_all(Path("seq"));
        fs::create_directory(Path("seq"));
        std::vector<std::string> args = {"sequence",     "--from", Path("from.ppm"), "--to",
                                         Path("to.ppm"), "--out",  Path("seq/f.ppm")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(Run(args).status, 0);
        const auto count =
            std::distance(fs::directory_iterator(Path("seq")), fs::directory_iterator());
        // extra[1] is the style value, naming the failing case.
        EXPECT_EQ(count, c.files) << c.extra[1];
        // Output names get a three-digit, zero-padded index inserted before the extension.
        EXPECT_TRUE(fs::exists(Path("seq/f-000.ppm")));
    }
}

TEST_F(Render, ReverseShowStartsOnTheSnapshotAndEndsOnThePicture) {
    const Bitmap from = WritePpm("from.ppm", 20, 10, 3), to = WritePpm("to.ppm", 20, 10, 11);
    for (const char* style : {"0", "57", "101", "118"}) {
        SCOPED_TRACE(style);
        fs::remove_all(Path("seq"));
        fs::create_directory(Path("seq"));
        const RenderRun run =
            Run({"sequence", "--from", Path("from.ppm"), "--to", Path("to.ppm"), "--style", style,
                 "--step", "10", "--reverse-show", "--out", Path("seq/f.ppm")});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto count =
            std::distance(fs::directory_iterator(Path("seq")), fs::directory_iterator());
        char last[32];
        // The last name is built from count − 1, which holds only if frames are numbered without
        // gaps from 000.
        std::snprintf(last, sizeof last, "seq/f-%03d.ppm", int(count) - 1);
        // A style that jumps to the end writes a single file, which is both first and last, so
        // only the check on the last file applies to it.
        if (count > 1) {
            EXPECT_TRUE(ReadPpm("seq/f-000.ppm") == from);
        }
        EXPECT_TRUE(ReadPpm(last) == to);
    }
    // Asking for both --reverse and --reverse-show is refused with status 2.
    EXPECT_EQ(Run({"sequence", "--from", Path("from.ppm"), "--to", Path("to.ppm"), "--style", "1",
                   "--reverse", "--reverse-show", "--out", Path("seq/f.ppm")})
                  .status,
              2);
}

TEST_F(Render, SheetHoldsAllStylesInLabelledCells) {
    WritePpm("from.ppm", 40, 20, 3);
    WritePpm("to.ppm", 40, 20, 11);
    ASSERT_EQ(Run({"sheet", "--from", Path("from.ppm"), "--to", Path("to.ppm"), "--progress", "50",
                   "--cell", "40", "--out", Path("sheet.ppm")})
                  .status,
              0);
    const Bitmap sheet = ReadPpm("sheet.ppm");
    // 16 columns and 8 rows of 40 by 20 cells under 16-pixel labels, 4 pixels apart.
    EXPECT_EQ(sheet.width(), 4 + 16 * 44);
    // With cells of 40 by 20, the sheet is 708 by 324.
    EXPECT_EQ(sheet.height(), 4 + 8 * (16 + 20 + 4));
}

// Cells average the frame's pixels: columns alternating 0 and 128 in red
// shrink to an even 64, where picking pixels would keep stripes.
TEST_F(Render, SheetCellsAverageTheFrame) {
    // Both pictures share the striped red channel; cells of 20 halve the 40 by 20 frame to 20 by
    // 10, so each pair of columns 0 and 128 must come out as 64.
    WritePpm("from.ppm", 40, 20, 128);
    WritePpm("to.ppm", 40, 20, 128);
    ASSERT_EQ(Run({"sheet", "--from", Path("from.ppm"), "--to", Path("to.ppm"), "--progress", "50",
                   "--cell", "20", "--out", Path("sheet.ppm")})
                  .status,
              0);
    const Bitmap sheet = ReadPpm("sheet.ppm");
    // The first cell starts 4 pixels in and below its 16-pixel label, and spans 20 by 10.
    for (int y = 4 + 16; y < 4 + 16 + 10; ++y)
        for (int x = 4; x < 4 + 20; ++x)
            ASSERT_EQ(redOf(sheet.pixel(x, y)), 64) << x << "," << y;
}

// frame and sheet draw the frames of a reverse transition too: style 0 without
// a handler jumps to the end, which for --reverse is the snapshot.
TEST_F(Render, FrameHonoursReverse) {
    const Bitmap from = WritePpm("from.ppm", 20, 10, 3), to = WritePpm("to.ppm", 20, 10, 11);
    // Style 0 at progress 40 with the given options appended; the run's status is only an EXPECT,
    // so the picture read is whatever o.ppm holds.
    const auto frame = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "frame",      "--from", Path("from.ppm"), "--to",       Path("to.ppm"), "--style", "0",
            "--progress", "40",     "--out",          Path("o.ppm")};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(Run(args).status, 0);
        return ReadPpm("o.ppm");
    };
    EXPECT_TRUE(frame({}) == to);
    EXPECT_TRUE(frame({"--reverse"}) == from);
    EXPECT_TRUE(frame({"--reverse-show"}) == to); // the pictures trade places
}

TEST_F(Render, BadInputEndsWithStatusTwoAndOneLine) {
    WritePpm("from.ppm", 20, 10, 3);
    WritePpm("to.ppm", 20, 10, 11);
    WritePpm("small.ppm", 10, 10, 5);
    // An ASCII "P3" header, which the tool must reject just like a missing file.
    std::ofstream(Path("junk.ppm")) << "P3 not binary";
    const std::string from = Path("from.ppm"), to = Path("to.ppm");
    // Cases in order: sizes that differ, a missing file, an ASCII PPM, style out of range, a style
    // that is not a number, progress over 100, an unsupported output type, no --out, an unknown
    // option, and an unknown command.
    const std::vector<std::vector<std::string>> cases = {
        {"frame", "--from", from, "--to", Path("small.ppm"), "--style", "1", "--progress", "5",
         "--out", Path("o.ppm")},
        {"frame", "--from", Path("missing.ppm"), "--to", to, "--style", "1", "--progress", "5",
         "--out", Path("o.ppm")},
        {"frame", "--from", Path("junk.ppm"), "--to", to, "--style", "1", "--progress", "5",
         "--out", Path("o.ppm")},
        {"frame", "--from", from, "--to", to, "--style", "128", "--progress", "5", "--out",
         Path("o.ppm")},
        {"frame", "--from", from, "--to", to, "--style", "x", "--progress", "5", "--out",
         Path("o.ppm")},
        {"frame", "--from", from, "--to", to, "--style", "1", "--progress", "101", "--out",
         Path("o.ppm")},
        {"frame", "--from", from, "--to", to, "--style", "1", "--progress", "5", "--out",
         Path("o.gif")},
        {"frame", "--from", from, "--to", to, "--style", "1", "--progress", "5"},
        {"frame", "--from", from, "--to", to, "--style", "1", "--progress", "5", "--colour", "red",
         "--out", Path("o.ppm")},
        {"slideshow"},
    };
    for (const auto& args : cases) {
        const RenderRun run = Run(args);
        // args[5] names long cases, and the lone "slideshow" case uses index 0, keeping the index
        // in range.
        EXPECT_EQ(run.status, 2) << args[args.size() > 5 ? 5 : 0];
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // No failing case may leave an output file, even those whose fault is found only after the
    // inputs are read.
    EXPECT_FALSE(fs::exists(Path("o.ppm")));
}

TEST_F(Render, ComposeBringsThePictureAsTheShowWould) {
    // The pictures the show loads: a BMP, not the tool's own PPM.
    const std::string picture = Path("portrait.bmp");
    std::ofstream(picture, std::ios::binary) << std::string([] {
        const test::Bytes b = test::encodeBmp(test::gradient(20, 40));
        return std::string(b.begin(), b.end());
    }());
    // The 20 by 40 picture fitted into 64 by 32 is 16 by 32, centred at x 24 to 39, so x 2 lies in
    // the left bar. Fill 0 must leave that pixel black (0), and fill 2 must not.
    for (const char* fill : {"0", "2"}) {
        ASSERT_EQ(Run({"compose", "--picture", picture, "--size", "64x32", "--fill", fill,
                       "--enlarge", "--out", Path("c.ppm")})
                      .status,
                  0);
        const Bitmap out = ReadPpm("c.ppm");
        ASSERT_EQ(out.width(), 64);
        ASSERT_EQ(out.height(), 32);
        // Fitted to 16 x 32 in the middle: the bars are black, or blurred picture.
        EXPECT_EQ(out.pixel(2, 16) == 0, std::string(fill) == "0") << fill;
    }
    // --tokens expands the caption for the picture as the show does.
    auto captioned = [&](std::vector<std::string> args) {
        // Each captioned call shares the picture, size and output, so results differ only by the
        // caption options.
        args.insert(args.begin(), {"compose", "--picture", picture, "--size", "96x48"});
        args.insert(args.end(), {"--out", Path("t.ppm")});
        EXPECT_EQ(Run(args).status, 0);
        return ReadPpm("t.ppm");
    };
    const Bitmap named = captioned({"--caption", "portrait"});
    // With --tokens, %name% expands to the picture's name, "portrait"; without it, the literal
    // text is drawn, so the result differs.
    EXPECT_EQ(captioned({"--caption", "%name%", "--tokens"}), named);
    EXPECT_NE(captioned({"--caption", "%name%"}), named);

    // Two pictures stand side by side across the gap, as a portrait pair
    // does: halves of 47 round a gap of 2, each fitted to 24 x 48 (23..46, 49..72).
    ASSERT_EQ(Run({"compose", "--picture", picture, "--picture", picture, "--size", "96x48",
                   "--enlarge", "--out", Path("p.ppm")})
                  .status,
              0);
    const Bitmap pair = ReadPpm("p.ppm");
    // x 5 and 90 lie outside both fitted pictures, and x 47 and 48 lie in the gap, so all must be
    // black.
    for (const int x : {5, 47, 48, 90})
        EXPECT_EQ(pair.pixel(x, 24), 0u) << x;
    for (const int x : {30, 60})
        EXPECT_NE(pair.pixel(x, 24), 0u) << x;

    // Cases: a missing second picture, three pictures, a --today value that is not a valid date, a
    // size too small, a size without a height, fill 3, and a missing only picture.
    const std::vector<std::vector<std::string>> bad = {
        {"compose", "--picture", picture, "--picture", Path("missing.bmp"), "--size", "64x32",
         "--out", Path("b.ppm")},
        {"compose", "--picture", picture, "--picture", picture, "--picture", picture, "--size",
         "64x32", "--out", Path("b.ppm")},
        {"compose", "--picture", picture, "--size", "64x32", "--caption", "%ago%", "--tokens",
         "--today", "2026-13-01", "--out", Path("b.ppm")},
        {"compose", "--picture", picture, "--size", "8x8", "--out", Path("b.ppm")},
        {"compose", "--picture", picture, "--size", "64", "--out", Path("b.ppm")},
        {"compose", "--picture", picture, "--size", "64x32", "--fill", "3", "--out", Path("b.ppm")},
        {"compose", "--picture", Path("missing.bmp"), "--size", "64x32", "--out", Path("b.ppm")},
    };
    for (const auto& args : bad) {
        const RenderRun run = Run(args);
        // args[4] is the value after the second option, labelling the case.
        EXPECT_EQ(run.status, 2) << args[4];
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_FALSE(fs::exists(Path("b.ppm")));
}

// A sheet too large to draw is refused before anything is allocated for it;
// running out of memory anyway ends with status 2 and one line, not an abort.
TEST_F(Render, OversizeSheetsAndLackOfMemoryEndWithStatusTwo) {
    WritePpm("from.ppm", 32, 18, 3);
    WritePpm("to.ppm", 32, 18, 11);
    const std::vector<std::string> sheet = {
        "sheet",      "--from", Path("from.ppm"), "--to",        Path("to.ppm"),
        "--progress", "50",     "--out",          Path("o.ppm"), "--cell"};
    auto with = [&](const char* cell) {
        std::vector<std::string> args = sheet;
        args.push_back(cell);
        return args;
    };
    // A cell of 1600 makes the sheet 4 + 16 × 1604 = 25668 pixels wide, and it must be refused
    // outright.
    RenderRun run = Run(with("1600"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // (A sanitizer reserves far more address space than any such limit allows.)
    run = Run(with("1000"), "ulimit -v 150000; exec ");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "orvel-render: out of memory\n");
#endif
    // Neither refusal may leave a partial sheet behind.
    EXPECT_FALSE(fs::exists(Path("o.ppm")));
}

} // namespace
} // namespace orvel
