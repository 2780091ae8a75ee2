// orvel-render: draws transition frames with the picture component's own
// renderer.
//
//   orvel-render frame --from SNAPSHOT --to PICTURE --style S --progress P
//                      [--step N] [--seed K] [--reverse | --reverse-show] --out FILE
//   orvel-render sheet --from SNAPSHOT --to PICTURE --progress P [--step N]
//                      [--seed K] [--reverse | --reverse-show] [--columns C]
//                      [--cell WIDTH] --out FILE
//   orvel-render sequence --from SNAPSHOT --to PICTURE --style S [--step N]
//                      [--seed K] [--reverse | --reverse-show] --out FILE
//   orvel-render compose --picture FILE [--picture FILE2] --size WxH
//                      [--fill 0|1|2] [--enlarge] [--caption TEXT [--caption TEXT2]]
//                      [--position P] [--font-size PT] [--outline]
//                      [--tokens [--today YYYY-MM-DD]] --out FILE
//
// SNAPSHOT and PICTURE are pictures of the same size (.ppm, .png and the other
// formats of the back end); FILE is written as .ppm or .png by its extension.
// The generator is seeded with K (default 1) right before a frame is drawn; a
// sheet reseeds before every style, a sequence once before its first frame.
// A sequence writes FILE's name with -000, -001, ... before the extension,
// one file per frame as the animation steps from 0 to 100 (or back).
// --reverse runs the style back from 100 to 0 and ends on SNAPSHOT, as the
// component's Reverse does; --reverse-show runs it back as the slideshow does:
// SNAPSHOT leaves through the style's shape, uncovering PICTURE, and the
// sequence ends on PICTURE. A frame or sheet draws the frames of such a
// transition at P.
// A composition loads FILE into a component of WxH as the slideshow does
// (fitted, on black, with --fill and --enlarge as FillMode and StetchImage)
// and draws the caption TEXT in white at position P (default 3), outlined with
// --outline: the picture the next transition would bring. With --tokens the
// caption's tokens (%place%, %date%, %ago% ...) are expanded for FILE as the
// show expands them, counting %ago% to --today (default: today). With a second
// picture the two stand side by side as a portrait pair does, each fitted in
// its half with its own caption (the second --caption).
// Bad input gets exit status 2 and a one-line message.
#include <charconv>
#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/random.h"
#include "contact_sheet.h"
#include "gfx/raster.h"
#include "imaging/portrait_pair.h"
#include "picture_files.h"
#include "sdl/sdl_platform.h"
#include "show/caption_facts.h"
#include "transitions/frame_renderer.h"
#include "transitions/orvelscreen.h"
#include "transitions/style_table.h"
#include "ui/control.h"

namespace {

using orvel::Bitmap;
using namespace orvel::render;

struct BadInput {
    std::string message;
};

class Options {
  public:
    Options(int argc, char** argv, const std::vector<std::string>& flags) {
        for (int i = 2; i < argc; ++i) {
            const std::string name = argv[i];
            if (name == "--reverse" || name == "--reverse-show" || name == "--enlarge" ||
                name == "--outline" || name == "--tokens") {
                values_[name] = {"1"};
                continue;
            }
            bool known = false;
            for (const std::string& f : flags)
                known |= f == name;
            if (!known) throw BadInput{"unknown option " + name};
            if (i + 1 >= argc) throw BadInput{name + " needs a value"};
            values_[name].push_back(argv[++i]);
        }
    }
    bool Has(const std::string& name) const { return values_.count(name) > 0; }
    // The option's first value.
    std::string Text(const std::string& name) const { return All(name).front(); }
    // Every value an option was given, in order.
    const std::vector<std::string>& All(const std::string& name) const {
        const auto found = values_.find(name);
        if (found == values_.end()) throw BadInput{"missing " + name};
        return found->second;
    }
    long long Number(const std::string& name, long long lo, long long hi,
                     std::optional<long long> fallback = {}) const {
        if (!Has(name) && fallback) return *fallback;
        const std::string text = Text(name);
        long long v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
            throw BadInput{name + " must be a whole number from " + std::to_string(lo) + " to " +
                           std::to_string(hi)};
        return v;
    }

  private:
    std::map<std::string, std::vector<std::string>> values_;
};

Bitmap Read(const std::string& path) {
    std::string error;
    std::optional<Bitmap> b = ReadPicture(path, error);
    if (!b) throw BadInput{error};
    return std::move(*b);
}

void Write(const Bitmap& b, const std::string& path) {
    std::string error;
    if (!WritePicture(b, path, error)) throw BadInput{error};
}

// The two pictures of a transition and the frame drawn between them.
struct Transition {
    Bitmap snapshot, picture, screen;
    std::uint32_t seed;
    int step;
    bool reverse, reverseEndsOnPicture;

    // --reverse-show stages PICTURE as the snapshot and SNAPSHOT as the
    // incoming picture, as a slideshow's reverse transition holds them.
    explicit Transition(const Options& o) : Transition(o, o.Has("--reverse-show")) {}
    Transition(const Options& o, bool swapped)
        : snapshot(Read(o.Text(swapped ? "--to" : "--from"))),
          picture(Read(o.Text(swapped ? "--from" : "--to"))),
          seed(std::uint32_t(o.Number("--seed", 0, 4294967295LL, 1))) {
        if (snapshot.width() != picture.width() || snapshot.height() != picture.height())
            throw BadInput{"the pictures differ in size: " + std::to_string(snapshot.width()) +
                           "x" + std::to_string(snapshot.height()) + " and " +
                           std::to_string(picture.width()) + "x" +
                           std::to_string(picture.height())};
        if (swapped && o.Has("--reverse")) throw BadInput{"choose --reverse or --reverse-show"};
        step = int(o.Number("--step", 1, 100, 4));
        reverse = swapped || o.Has("--reverse");
        reverseEndsOnPicture = swapped;
        screen = snapshot;
    }
    orvel::FrameResult Draw(int style, int p) {
        orvel::FrameJob job(screen, snapshot, picture);
        job.style = style;
        job.progress = p;
        job.step = step;
        job.reverse = reverse;
        job.reverseEndsOnPicture = reverseEndsOnPicture;
        return orvel::RenderFrame(job);
    }
};

constexpr long long kLastStyle = orvel::kStyleCount - 1;

void Frame(const Options& o) {
    const int style = int(o.Number("--style", 0, kLastStyle));
    const int p = int(o.Number("--progress", 0, 100));
    const std::string out = o.Text("--out");
    Transition t(o);
    orvel::SetRandSeed(t.seed);
    Write(*t.Draw(style, p).frame, out);
}

// The largest sheet drawn: 100 million pixels, some 300 MB. A larger one is
// refused before anything is allocated for it.
constexpr long long kMaxSheetPixels = 100'000'000;

void Sheet(const Options& o) {
    const int p = int(o.Number("--progress", 0, 100));
    const int columns = int(o.Number("--columns", 1, 128, 16));
    const int cell = int(o.Number("--cell", 8, 4096, 160));
    const std::string out = o.Text("--out");
    Transition t(o);
    const auto [sheetWidth, sheetHeight] =
        ContactSheetSize(int(kLastStyle + 1), columns, cell, t.picture.width(), t.picture.height());
    if (sheetWidth * sheetHeight > kMaxSheetPixels)
        throw BadInput{"the sheet would be " + std::to_string(sheetWidth) + "x" +
                       std::to_string(sheetHeight) + " pixels; make --cell or --columns smaller"};
    // Each frame goes into its cell as soon as it is drawn: the two pictures,
    // one frame and the sheet are all that is held.
    ContactSheet sheet(int(kLastStyle + 1), columns, cell, t.picture.width(), t.picture.height());
    for (int style = 0; style <= kLastStyle; ++style) {
        orvel::SetRandSeed(t.seed);
        sheet.Place(style, *t.Draw(style, p).frame);
    }
    Write(sheet.Sheet(), out);
}

std::string Numbered(const std::string& path, int n) {
    const std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    char number[16];
    std::snprintf(number, sizeof number, "-%03d", n);
    return path.substr(0, dot) + number + path.substr(dot);
}

void Sequence(const Options& o) {
    const int style = int(o.Number("--style", 0, kLastStyle));
    const std::string out = o.Text("--out");
    Transition t(o);
    orvel::SetRandSeed(t.seed);
    // The start, then one frame per step until the end, as the animation steps.
    int p = t.reverse ? 100 : 0, n = 0;
    for (;;) {
        const orvel::FrameResult frame = t.Draw(style, p);
        Write(*frame.frame, Numbered(out, n++));
        if (frame.ended) break; // style 0 jumps to the end at once
        p = t.reverse ? std::max(frame.progress - t.step, 0)
                      : std::min(frame.progress + t.step, 100);
    }
    std::printf("%d frames\n", n);
}

// `caption` with its tokens expanded for `picture` as the show does.
std::string ExpandTokens(const Options& o, const std::string& caption, const std::string& picture) {
    orvel::DateTaken today = orvel::localNow();
    if (o.Has("--today")) {
        std::string text = o.Text("--today");
        const bool dashed = text.size() == 10 && text[4] == '-' && text[7] == '-';
        if (dashed) text[4] = text[7] = ':';
        const std::optional<orvel::DateTaken> given = orvel::parseExifDate(text);
        if (!dashed || !given) throw BadInput{"--today must be YYYY-MM-DD"};
        today = *given;
    }
    const orvel::CaptionFacts facts = orvel::ReadCaptionFacts(picture);
    return orvel::ExpandCaptionTokens(caption, picture, [&](orvel::PictureFact fact) {
        return orvel::CaptionFactText(facts, fact, today, orvel::userLocale());
    });
}

void Compose(const Options& o) {
    const std::string size = o.Text("--size");
    int width = 0, height = 0;
    char x = 0, rest = 0;
    if (std::sscanf(size.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' ||
        width < 16 || height < 16 || width > 8192 || height > 8192)
        throw BadInput{"--size must be WIDTHxHEIGHT, each from 16 to 8192"};
    const std::string out = o.Text("--out");
    orvel::InstallPlatform(&orvel::TheSdlPlatform());
    orvel::HeadlessHost host(width, height);
    orvel::TOrvelscreen screen(&host);
    screen.SetAlign(orvel::TAlign::alClient);
    screen.SetColor(0);
    screen.FitPicture = true;
    screen.EnlargePicture = o.Has("--enlarge");
    screen.FillMode = orvel::TFillMode(o.Number("--fill", 0, 2, 0));
    screen.CaptionOutline = o.Has("--outline");
    const std::vector<std::string>& pictures = o.All("--picture");
    if (pictures.size() > 2) throw BadInput{"at most two --picture"};
    // Each picture's caption, its tokens expanded for that picture.
    std::vector<std::string> captions;
    if (o.Has("--caption")) captions = o.All("--caption");
    captions.resize(pictures.size());
    if (o.Has("--tokens"))
        for (std::size_t i = 0; i < captions.size(); ++i)
            captions[i] = ExpandTokens(o, captions[i], pictures[i]);
    const orvel::PictureRequest request = screen.PictureRequestFor(pictures.front());
    orvel::PreparedPicture prepared;
    if (o.Has("--caption")) {
        screen.CaptionText = captions.front();
        screen.CaptionPosition = orvel::TCaptionPosition(o.Number("--position", 1, 5, 3));
        screen.CaptionFont.Name = "Arial";
        screen.CaptionFont.Size = int(o.Number("--font-size", 4, 400, 28));
        screen.CaptionFont.Color = orvel::rgb(255, 255, 255);
        screen.CaptionFont.Bold = true;
    }
    if (pictures.size() == 2) {
        orvel::PreparedPair pair = orvel::PreparePair(request, pictures.back());
        if (pair.partnerFailed) throw BadInput{"cannot load " + pictures.back()};
        prepared = std::move(pair.picture);
        for (std::size_t i = 0; i < 2; ++i)
            screen.CaptionParts.push_back({pair.sides[i], pair.areas[i], captions[i]});
    } else {
        prepared = orvel::PreparePicture(request);
    }
    if (prepared.error != orvel::LoadError::None) throw BadInput{"cannot load " + pictures.front()};
    screen.TakePreparedPicture(std::move(prepared));
    // On screen, the composed picture stands centred on the background.
    const Bitmap& composed = screen.Picture().bitmap();
    Bitmap shown(width, height, 0);
    orvel::draw(shown, (width - composed.width()) / 2, (height - composed.height()) / 2, composed);
    Write(shown, out);
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        const std::vector<std::string> common = {"--from", "--to", "--step", "--seed", "--out"};
        auto with = [&](std::vector<std::string> more) {
            more.insert(more.end(), common.begin(), common.end());
            return more;
        };
        if (command == "frame")
            Frame(Options(argc, argv, with({"--style", "--progress"})));
        else if (command == "sheet")
            Sheet(Options(argc, argv, with({"--progress", "--columns", "--cell"})));
        else if (command == "sequence")
            Sequence(Options(argc, argv, with({"--style"})));
        else if (command == "compose")
            Compose(Options(argc, argv,
                            {"--picture", "--size", "--fill", "--caption", "--position",
                             "--font-size", "--today", "--out"}));
        else
            throw BadInput{"usage: orvel-render frame|sheet|sequence --from SNAPSHOT --to PICTURE "
                           "... --out FILE, or compose --picture FILE --size WxH ... --out FILE"};
    } catch (const BadInput& bad) {
        std::fprintf(stderr, "orvel-render: %s\n", bad.message.c_str());
        return 2;
    } catch (const std::bad_alloc&) {
        std::fputs("orvel-render: out of memory\n", stderr);
        return 2;
    }
    return 0;
}
