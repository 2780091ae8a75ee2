/*
 * Drives the picture show on a TOrvelscreen component. A one-shot timer picks the next picture and
 * starts a transition, and the component's completion callback re-enables the timer, so waiting
 * and transitions alternate. The first tick comes 100 ms after construction. Each tick sets the
 * interval to ImageInterval seconds for the wait that follows.
 */
#include "shell/run_orvelscreen.h"

#include <algorithm>

#include "platform/random.h"

namespace orvel {

namespace {

// Step and Delay for each EffectSpeed; other speeds keep the component's own.
struct EffectSpeedRow {
    int speed;
    int step;
    std::uint16_t delay;
};
// Example: EffectSpeed 2 sets Step 6 and Delay 20; a speed of 0 or 6 matches no row and leaves
// both as the component set them.
constexpr EffectSpeedRow kEffectSpeeds[] = {
    {1, 10, 1}, {2, 6, 20}, {3, 4, 30}, {4, 2, 30}, {5, 1, 30},
};

constexpr std::uint32_t kFirstPictureDelayMs = 100;

} // namespace

// Also true for an empty list; adjacent_find finds no differing neighbours, so a list like {a, a,
// a} counts as one picture.
bool AllPicturesSame(const TextList& pictures) {
    return std::adjacent_find(pictures.begin(), pictures.end(), std::not_equal_to<>()) ==
           pictures.end();
}

TRunOrvelscreen::TRunOrvelscreen(ControlHost* host, bool preview, const TSaverSetting& settings,
                                 EventLoop& loop)
    : settings_(settings), FPictureTimer(loop) {
    FPictureTimer.SetEnabled(false);
    // An exception before the last step leaves the timer disabled, so no picture is ever chosen.
    try {
        FDisplay = std::make_unique<TOrvelscreen>(host);
        FDisplay->SetColor(0);
        FDisplay->SetAlign(TAlign::alClient);
        FDisplay->SetAutoSize(false);
        FDisplay->SetBgMode(TBackgroundMode::bmNone);
        FDisplay->SetCenter(true);
        FDisplay->SetStretch(false);
        FDisplay->SetStretchFine(false);
        ApplySettings();
        FPreview = preview;
        FDisplay->FitPicture = true;
        // A backwards transition still brings the chosen picture.
        FDisplay->ReverseEndsOnPicture = true;
        if (FPreview) FDisplay->PreviewMode = true;
        FDisplay->OnComplete = [this](TCustomOrvelscreen*) { TransitionComplete(); };
        FCurrentFile.clear();
        FSequenceIndex = -1;
        FPictureTimer.OnTimer = [this] { PictureTimerTick(); };
        FPictureTimer.SetInterval(kFirstPictureDelayMs);
        FPictureTimer.SetEnabled(true);
    } catch (...) {
        // The driver stays in whatever state it reached.
    }
}

TRunOrvelscreen::~TRunOrvelscreen() {
    FPictureTimer.SetEnabled(false);
    if (FDisplay) FDisplay->OnComplete = nullptr;
}

void TRunOrvelscreen::ApplySettings() {
    TOrvelscreen& d = *FDisplay;
    d.EnlargePicture = settings_.StetchImage;
    d.SetColor(static_cast<TColor>(settings_.BackgroundColor));
    for (const EffectSpeedRow& row : kEffectSpeeds) {
        if (row.speed != settings_.EffectSpeed) continue;
        d.SetStep(row.step);
        d.SetDelay(row.delay);
    }
    d.CaptionPosition = settings_.Position;
    d.CaptionX = settings_.X;
    d.CaptionY = settings_.Y;
    TFont& font = d.CaptionFont;
    font.Name = settings_.FontName;
    font.Size = settings_.FontSize;
    font.Color = static_cast<TColor>(settings_.FontColor);
    font.Bold = settings_.FontBold;
    font.Italic = settings_.FontItalic;
    font.Underline = settings_.FontUnderline;
    font.StrikeOut = settings_.FontStrikeout;
}

void TRunOrvelscreen::PictureTimerTick() {
    // Disabled first so that no tick arrives while the transition runs; TransitionComplete enables
    // it again.
    FPictureTimer.SetEnabled(false);
    // A negative interval in the settings file would wrap to weeks; it counts
    // as 0, which never fires, like an interval of 0.
    FPictureTimer.SetInterval(static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(settings_.ImageInterval, 0, 0x7FFFFFFF / 1000) * 1000));
    ChooseNextPicture();
    BeginTransition();
}

void TRunOrvelscreen::TransitionComplete() {
    FPictureTimer.SetEnabled(true);
}

void TRunOrvelscreen::ChooseNextPicture() {
    try {
        const TextList& pictures = settings_.Pictures;
        if (!pictures.empty()) {
            const int count = static_cast<int>(pictures.size());
            int index;
            // Identical entries or a single picture give index 0, so the random loop below cannot
            // spin forever looking for a different name.
            if (AllPicturesSame(pictures)) {
                index = 0;
            } else if (settings_.RandomImage) {
                // Draws again until the name differs from the current file; with {a, b, c} while b
                // is showing, only a or c can come out.
                do
                    index = Random(count);
                while (pictures[index] == FCurrentFile);
            } else {
                // Wraps to 0 past the last entry; the constructor's -1 makes the first pick index
                // 0.
                if (++FSequenceIndex > count - 1) FSequenceIndex = 0;
                index = FSequenceIndex;
            }
            FCurrentFile = pictures[index];
        }
        // With an empty list FCurrentFile keeps its old value, and a missing file leaves both the
        // previous picture and its caption in place.
        if (FDisplay && FileExists(FCurrentFile)) {
            ComposeCaption();
            FDisplay->LoadPictureFile(FCurrentFile);
        }
    } catch (...) {
        // A picture that cannot be chosen or loaded is passed over.
    }
}

void TRunOrvelscreen::BeginTransition() {
    if (settings_.Pictures.empty() || !FDisplay) return;
    try {
        TOrvelscreen& d = *FDisplay;
        if (d.Busy()) {
            d.StopTransition();
            ChooseNextPicture();
        }
        // Style 0 is never drawn; a set holding nothing else counts as empty, so
        // the draw below always ends.
        TTransitionSet drawable = settings_.Transitions;
        drawable.reset(0);
        TShowStyle style = 0;
        if (drawable.any()) {
            // Draws styles until one in the set comes up; when the set has no drawable style, the
            // style stays 0.
            do
                style = static_cast<TShowStyle>(Random(127) + 1);
            while (!drawable.test(style));
        }
        d.RandomPlacement = settings_.RandomPosition;
        d.SetStyle(style);
        if (settings_.AllowReverseTransition) d.SetReverse(Random(3) == 0);
        if (settings_.ClearOldImage) {
            d.ClearImage();
            d.Update();
        }
        d.StartTransition();
    } catch (...) {
        // A transition that cannot start leaves the timer off until the next
        // completion, as a stopped one does.
    }
}

void TRunOrvelscreen::ComposeCaption() {
    TOrvelscreen& d = *FDisplay;
    d.CaptionText.clear();
    // The caption is emptied first so that a hidden caption or a preview keeps no text from the
    // previous picture.
    if (settings_.ForceHide || settings_.Position == 0 || FPreview) return;
    std::string caption;
    if (settings_.IncludeFilename) {
        const std::string_view name = FileNamePart(FCurrentFile);
        const std::string_view base = WithoutExtension(name);
        // The path is the text before the name and the extension is the name's text after the
        // base, so with both flags on the caption is the whole file string.
        if (settings_.Filepath) caption = FCurrentFile.substr(0, FCurrentFile.size() - name.size());
        caption += base;
        if (settings_.FileExt) caption += name.substr(base.size());
    }
    if (settings_.IncludeAdditionalText) caption.insert(0, settings_.AddtionalText);
    d.CaptionText = caption;
    if (!d.CaptionText.empty()) d.Refresh();
}

} // namespace orvel
