#include "show/run_orvelscreen.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "base/random.h"
#include "os/paths.h"
#include "show/caption_text.h"
#include "show/portrait_pairs.h"
#include "show/shuffle_order.h"
#include "transitions/style_numbers.h"

namespace orvel {

namespace {

// Step and Delay for each EffectSpeed; other speeds keep the component's own.
struct EffectSpeedRow {
    int speed;
    int step;
    std::uint16_t delay;
};
constexpr EffectSpeedRow kEffectSpeeds[] = {
    {1, 10, 1}, {2, 6, 20}, {3, 4, 30}, {4, 2, 30}, {5, 1, 30},
};

constexpr std::uint32_t kFirstPictureDelayMs = 100;

// The picture timer's interval for ImageInterval seconds. A negative interval
// in the settings file would wrap to weeks; it counts as 0, which never
// fires, like an interval of 0.
std::uint32_t PictureIntervalMs(std::int32_t seconds) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(seconds, 0, 0x7FFFFFFF / 1000) *
                                      1000);
}

// How long a picture drifts when it stands until a key or the mouse ends the
// show (an interval of 0): it zooms this long, then holds.
constexpr std::uint32_t kDriftWithoutIntervalMs = 20000;

} // namespace

TRunOrvelscreen::TRunOrvelscreen(ControlHost* host, bool preview, const TSaverSetting& settings,
                                 EventLoop& loop)
    : settings_(settings), loop_(loop), FPictureTimer(loop), FFirstChoice(loop) {
    FPictureTimer.SetEnabled(false);
    FFirstChoice.SetEnabled(false);
    FLookAhead.Hidden = UsersHiddenPictures();
    FLookAhead.OnReady = [this] {
        if (FPhase == ShowPhase::Preparing) ContinueTick();
    };
    try {
        FDisplay = std::make_unique<TOrvelscreen>(host);
    } catch (const std::bad_alloc&) {
        return; // no component: every tick passes
    }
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
    if (!FPreview) FChooser.SetStateFile(ShuffleStateFile(SettingsName(), SettingsPath()));
    FPictureTimer.OnTimer = [this] { PictureTimerTick(); };
    FPictureTimer.SetInterval(kFirstPictureDelayMs);
    EnterPhase(ShowPhase::Standing);
    // The first tick's picture is chosen on the loop's first turn, after
    // the host has finished starting (its music draws from the generator
    // first, as before), and prepared while the tick's delay runs out.
    FFirstChoice.OnTimer = [this] {
        FFirstChoice.SetEnabled(false);
        if (FLookAhead.Next() || FPhase != ShowPhase::Standing || !FPictureTimer.Enabled()) return;
        try {
            LookAheadNext();
        } catch (const std::bad_alloc&) {
            // The tick chooses again.
        }
    };
    FFirstChoice.SetInterval(1);
    FFirstChoice.SetEnabled(true);
}

TRunOrvelscreen::~TRunOrvelscreen() {
    FPhase = ShowPhase::Stopped;
    FPictureTimer.SetEnabled(false);
    FFirstChoice.SetEnabled(false);
    if (FDisplay) FDisplay->OnComplete = nullptr;
    FLookAhead.Clear(); // waits for a preparation still running
}

void TRunOrvelscreen::Stop() {
    FPhase = ShowPhase::Stopped;
    if (FDisplay) FDisplay->StopTransition();
    FPictureTimer.SetEnabled(false);
    FFirstChoice.SetEnabled(false);
}

void TRunOrvelscreen::EnterPhase(ShowPhase phase) {
    FPhase = phase;
    FPictureTimer.SetEnabled(phase == ShowPhase::Standing && !FPaused);
}

void TRunOrvelscreen::StartAtEntry(int index) {
    const int count = static_cast<int>(settings_.Pictures.size());
    if (count > 0 && index >= 0) FSequenceIndex = index % count - 1;
}

void TRunOrvelscreen::FollowList(const ListEdit& edit) {
    if (FPhase == ShowPhase::Stopped) return;
    FSequenceIndex = edit.Follow(FSequenceIndex);
    FHistory.Renumber([&edit](int index) { return edit.Follow(index); });
    try {
        FChooser.Follow(edit);
        if (!FLookAhead.Follow(edit)) return;
        if (FPhase == ShowPhase::Preparing)
            ContinueTick();
        else if (FPhase == ShowPhase::Standing)
            LookAheadNext();
    } catch (const std::bad_alloc&) {
        // The tick chooses again.
    }
}

void TRunOrvelscreen::ApplySettings() {
    TOrvelscreen& d = *FDisplay;
    d.EnlargePicture = settings_.StetchImage;
    d.AutoRotate = settings_.AutoRotate;
    d.FillMode = TFillMode(settings_.FillMode);
    d.CaptionOutline = settings_.CaptionOutline;
    // A picture drifts for as long as it stands before the next tick.
    d.PanZoom = settings_.PanZoom;
    const std::uint32_t interval = PictureIntervalMs(settings_.ImageInterval);
    d.PanZoomMs = interval > 0 ? interval : kDriftWithoutIntervalMs;
    d.SetColor(static_cast<TColor>(settings_.BackgroundColor));
    for (const EffectSpeedRow& row : kEffectSpeeds) {
        if (row.speed != settings_.EffectSpeed) continue;
        d.SetStep(row.step);
        d.SetDelay(row.delay);
    }
    d.CaptionPosition = TCaptionPosition(settings_.Position);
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
    FPictureTimer.SetEnabled(false);
    FPictureTimer.SetInterval(PictureIntervalMs(settings_.ImageInterval));
    // The tick before still waits for its picture, or the show has ended.
    if (FPhase == ShowPhase::Preparing || FPhase == ShowPhase::Stopped) return;
    EnterPhase(ShowPhase::Changing);
    if (settings_.Pictures.empty() || !FDisplay) {
        BeginTransition();
        return;
    }
    FTriesLeft = int(settings_.Pictures.size());
    EnterPhase(ShowPhase::Preparing);
    ContinueTick();
}

void TRunOrvelscreen::ContinueTick() {
    while (FPhase == ShowPhase::Preparing) {
        try {
            if (!FLookAhead.Next()) LookAheadNext(); // nothing chosen yet: choose now
            if (!FLookAhead.Ready()) return;         // resumed by the worker
            const std::shared_ptr<PictureJob> job = FLookAhead.TakeReady();
            FCurrentFile = job->entry;
            FSequenceIndex = job->sequenceIndex;
            // A picture hidden since it was prepared, here or on another
            // monitor, is passed over all the same.
            const bool loaded =
                job->result.error == LoadError::None && job->result.graphic &&
                !(job->key && FLookAhead.Hidden && FLookAhead.Hidden->Lists(*job->key));
            if (loaded && !(job->request == FDisplay->PictureRequestFor(job->entry))) {
                // The component changed size or switches since: the same entry again.
                if (job->pairing) job->pairing->chosen = -1;
                StartLookAhead(job->entry, job->sequenceIndex, job->historyPos,
                               std::move(job->pairing));
                continue;
            }
            if (loaded) {
                ComposeCaption(job->wantsFacts ? &job->facts : nullptr);
                const std::string* partner = TakePair(*job);
                FDisplay->TakePreparedPicture(std::move(job->result));
                FShownFile = FCurrentFile;
                FShownKey = job->key;
                FHistory.Remember(job->historyPos, FCurrentFile, FSequenceIndex,
                                  partner ? *partner : std::string());
                FChooser.SavePlace();
            } else if (const std::optional<ShowHistory::Shown> onScreen =
                           FHistory.Forget(job->historyPos, job->entry)) {
                // A picture gone since it was shown is forgotten; the show
                // goes on from the one on screen.
                FCurrentFile = onScreen->entry;
                FSequenceIndex = onScreen->sequenceIndex;
                LookAheadNext();
                continue;
            } else if (--FTriesLeft > 0) {
                LookAheadNext(); // passed over within the same tick
                continue;
            }
        } catch (const std::bad_alloc&) {
            // No memory to choose or take this picture: the transition runs
            // with what the component holds.
        }
        EnterPhase(ShowPhase::Changing);
        BeginTransition();
    }
}

void TRunOrvelscreen::LookAheadNext() {
    FLookAhead.Clear();
    if (settings_.Pictures.empty()) return;
    // After steps back, the show goes forward through what it showed before.
    if (const std::optional<ShowHistory::Place> next = FHistory.After()) {
        StartLookAhead(next->shown.entry, next->shown.sequenceIndex, next->position,
                       PairingOf(next->shown));
        return;
    }
    // Back at the newest, the show goes on with what it had chosen before
    // the steps back.
    if (FLookAhead.TakeUpSetAside()) return;
    int sequenceIndex = FSequenceIndex;
    const int index = FChooser.Pick(FCurrentFile, sequenceIndex);
    const std::string& entry = settings_.Pictures[std::size_t(index)];
    StartLookAhead(entry, sequenceIndex, -1, PairingFor(entry, sequenceIndex));
}

std::optional<PairingJob> TRunOrvelscreen::PairingFor(const std::string& entry, int sequenceIndex) {
    // A portrait screen shows one picture at a time: nothing is looked at ahead.
    if (!settings_.PairPortraits || !FDisplay || FDisplay->Width() <= FDisplay->Height())
        return std::nullopt;
    PairingJob pairing;
    pairing.indices = FChooser.Upcoming(entry, sequenceIndex, kPartnerLookAhead, kRoundEndLook);
    for (const int index : pairing.indices)
        pairing.candidates.push_back(settings_.Pictures[std::size_t(index)]);
    return pairing;
}

std::optional<PairingJob> TRunOrvelscreen::PairingOf(const ShowHistory::Shown& shown) const {
    if (!settings_.PairPortraits || shown.partner.empty()) return std::nullopt;
    PairingJob pairing;
    pairing.candidates = {shown.partner};
    pairing.indices = {-1};
    pairing.fixed = true;
    return pairing;
}

const std::string* TRunOrvelscreen::TakePair(const PictureJob& job) {
    const PairingJob* pair = job.pairing ? &*job.pairing : nullptr;
    const std::string* partner = pair ? pair->Partner() : nullptr;
    if (!partner) return nullptr;
    // The partner is shown now: the order passes over it where it stood.
    if (const int index = pair->indices[std::size_t(pair->chosen)]; !pair->fixed && index >= 0)
        FChooser.TakeUpcoming(index);
    TOrvelscreen& d = *FDisplay;
    std::string second = CaptionOf(*partner, job.wantsFacts ? &pair->facts : nullptr);
    if (!d.CaptionText.empty() || !second.empty())
        d.CaptionParts = {{pair->sides[0], pair->areas[0], d.CaptionText},
                          {pair->sides[1], pair->areas[1], std::move(second)}};
    return partner;
}

void TRunOrvelscreen::StartLookAhead(std::string entry, int sequenceIndex, int historyPos,
                                     std::optional<PairingJob> pairing) {
    std::optional<PictureRequest> request;
    if (FDisplay && FileExists(entry)) request = FDisplay->PictureRequestFor(entry);
    // Only the show's own keys hide a picture (where keys do not end the
    // show), so only then is each picture's key wanted at hand.
    FLookAhead.WantsKeys = settings_.ShowControls && !settings_.KeyboardPress && !FPreview;
    FLookAhead.Start(std::move(entry), sequenceIndex, historyPos, std::move(request),
                     CaptionShowsFacts(settings_), std::move(pairing));
}

void TRunOrvelscreen::TransitionComplete() {
    if (FPhase == ShowPhase::Stopped) return;
    EnterPhase(ShowPhase::Standing);
    // The next picture is chosen here, after the frames of this transition
    // have drawn from the generator, just as the tick itself would choose it.
    if (FLookAhead.Next()) return;
    try {
        LookAheadNext();
    } catch (const std::bad_alloc&) {
        // The tick chooses again.
    }
}

void TRunOrvelscreen::ShowNext() {
    if (FPhase == ShowPhase::Preparing || FPhase == ShowPhase::Stopped || !FDisplay) return;
    FDisplay->StopTransition(); // cut short, it reports no completion
    PictureTimerTick();
}

void TRunOrvelscreen::ShowPrevious() {
    if (FPhase == ShowPhase::Stopped || !FDisplay) return;
    // Pictures gone since they were shown are passed over on the way back.
    const std::optional<ShowHistory::Place> previous =
        FHistory.Before([](const std::string& entry) { return FileExists(entry); });
    if (!previous) return;
    FDisplay->StopTransition();
    // A new choice already made waits for the way forward again.
    FLookAhead.SetAside();
    try {
        StartLookAhead(previous->shown.entry, previous->shown.sequenceIndex, previous->position,
                       PairingOf(previous->shown));
    } catch (const std::bad_alloc&) {
        return; // the show stays where it is
    }
    // A tick still waiting for its picture takes this one instead.
    if (FPhase == ShowPhase::Preparing)
        ContinueTick();
    else
        PictureTimerTick();
}

void TRunOrvelscreen::TogglePause() {
    if (FPhase == ShowPhase::Stopped) return;
    FPaused = !FPaused;
    EnterPhase(FPhase);
    if (FDisplay) FDisplay->HoldDrift(FPaused); // a paused show stands still
    if (OnStateChanged) OnStateChanged();
}

bool TRunOrvelscreen::HideCurrent() {
    if (FPhase == ShowPhase::Stopped || !FLookAhead.Hidden || FShownFile.empty()) return false;
    // A picture loaded without the look-ahead, or before the keys could hide
    // it, has no key yet.
    const std::optional<std::string> key =
        FShownKey ? FShownKey : FLookAhead.Hidden->KeyOf(FShownFile);
    return key && FLookAhead.Hidden->Hide(*key, AbsolutePath(FShownFile));
}

void TRunOrvelscreen::ChooseNextPicture() {
    try {
        const TextList& pictures = settings_.Pictures;
        bool hidden = false;
        for (std::size_t tries = 0; tries < pictures.size(); ++tries) {
            FCurrentFile = pictures[std::size_t(FChooser.Pick(FCurrentFile, FSequenceIndex))];
            hidden = FLookAhead.Hidden && FLookAhead.Hidden->Look(FCurrentFile, false).hidden;
            if (!hidden) break;
        }
        if (!hidden && FDisplay && FileExists(FCurrentFile)) {
            ComposeCaption();
            FDisplay->LoadPictureFile(FCurrentFile);
            FShownFile = FCurrentFile;
            FShownKey.reset();
            FChooser.SavePlace();
        }
    } catch (const std::bad_alloc&) {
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
            do
                style = static_cast<TShowStyle>(Random(kStyleCount - 1) + 1);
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
    } catch (const std::bad_alloc&) {
        // No memory for the frames: the timer stays off until the next
        // completion, as after a stopped transition.
    } catch (const std::system_error&) {
        // No thread for the pacing worker: the same.
    }
}

std::string TRunOrvelscreen::CaptionOf(const std::string& entry, const CaptionFacts* facts) {
    std::optional<CaptionFacts> read; // read here, once, when not read ahead
    return CaptionTextFor(entry, settings_, FPreview, [&](PictureFact fact) {
        if (!facts) facts = &read.emplace(ReadCaptionFacts(entry));
        return CaptionFactText(*facts, fact, localNow(), userLocale());
    });
}

void TRunOrvelscreen::ComposeCaption(const CaptionFacts* facts) {
    TOrvelscreen& d = *FDisplay;
    d.CaptionText = CaptionOf(FCurrentFile, facts);
    d.CaptionParts.clear(); // a pair sets its own once it is taken
    if (!d.CaptionText.empty()) d.Refresh();
    if (OnStateChanged) OnStateChanged();
}

} // namespace orvel
