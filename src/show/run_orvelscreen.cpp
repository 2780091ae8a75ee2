#include "show/run_orvelscreen.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include "base/random.h"
#include "config/ini_file.h"
#include "imaging/date_taken.h"
#include "os/background_thread.h"
#include "os/file_reading.h"
#include "os/state_folder.h"
#include "show/caption_text.h"
#include "transitions/prepare_picture.h"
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

// A shuffle state file is a few lines; anything larger is not one.
constexpr std::size_t kMaxShuffleStateSize = 4096;

} // namespace

// One chosen entry and its preparation on a worker. The worker only reads
// `request` and writes `result`, then sets `done`; the main thread reads the
// result after joining it.
struct TRunOrvelscreen::LookAhead {
    std::string entry;
    int sequenceIndex = -1;
    int historyPos = -1;
    PictureRequest request;
    PreparedPicture result;
    // The caption's %date%, read beside the decoding when the caption shows it.
    bool wantsDate = false;
    std::optional<DateTaken> dateTaken;
    std::atomic<bool> done{false};
    std::thread worker;

    ~LookAhead() {
        if (worker.joinable()) worker.join();
    }
    void Prepare() {
        result = PreparePicture(request);
        if (wantsDate) dateTaken = pictureDateTaken(entry);
    }
};

bool AllPicturesSame(const TextList& pictures) {
    return std::adjacent_find(pictures.begin(), pictures.end(), std::not_equal_to<>()) ==
           pictures.end();
}

TRunOrvelscreen::TRunOrvelscreen(ControlHost* host, bool preview, const TSaverSetting& settings,
                                 EventLoop& loop)
    : settings_(settings), loop_(loop), FPictureTimer(loop), FFirstChoice(loop) {
    FPictureTimer.SetEnabled(false);
    FFirstChoice.SetEnabled(false);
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
        if (!FPreview) FShuffleStateFile = ShuffleStateFile(SettingsName(), SettingsPath());
        FPictureTimer.OnTimer = [this] { PictureTimerTick(); };
        FPictureTimer.SetInterval(kFirstPictureDelayMs);
        ArmTimer(true);
        // The first tick's picture is chosen on the loop's first turn, after
        // the host has finished starting (its music draws from the generator
        // first, as before), and prepared while the tick's delay runs out.
        FFirstChoice.OnTimer = [this] {
            FFirstChoice.SetEnabled(false);
            if (FNext || FStopped || FTickWaiting || !FPictureTimer.Enabled()) return;
            try {
                LookAheadNext();
            } catch (...) {
                // The tick chooses again.
            }
        };
        FFirstChoice.SetInterval(1);
        FFirstChoice.SetEnabled(true);
    } catch (...) {
        // The driver stays in whatever state it reached.
    }
}

TRunOrvelscreen::~TRunOrvelscreen() {
    FTickWaiting = false;
    FPictureTimer.SetEnabled(false);
    FFirstChoice.SetEnabled(false);
    if (FDisplay) FDisplay->OnComplete = nullptr;
    FNext.reset(); // waits for a preparation still running
}

void TRunOrvelscreen::Stop() {
    FTickWaiting = false;
    FStopped = true;
    if (FDisplay) FDisplay->StopTransition();
    ArmTimer(false);
    FFirstChoice.SetEnabled(false);
}

void TRunOrvelscreen::ArmTimer(bool on) {
    FTimerWanted = on;
    FPictureTimer.SetEnabled(on && !FPaused);
}

void TRunOrvelscreen::StartAtEntry(int index) {
    const int count = static_cast<int>(settings_.Pictures.size());
    if (count > 0 && index >= 0) FSequenceIndex = index % count - 1;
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
    ArmTimer(false);
    FPictureTimer.SetInterval(PictureIntervalMs(settings_.ImageInterval));
    if (FTickWaiting || FStopped) return; // the tick before still waits for its picture
    try {
        if (settings_.Pictures.empty() || !FDisplay) {
            BeginTransition();
            return;
        }
        if (!FNext) LookAheadNext(); // nothing chosen yet: choose now
        FTriesLeft = int(settings_.Pictures.size());
        FTickWaiting = true;
    } catch (...) {
        FTickWaiting = false;
    }
    ContinueTick();
}

void TRunOrvelscreen::ContinueTick() {
    while (FTickWaiting) {
        try {
            if (!FNext) LookAheadNext();
            if (!FNext->done.load(std::memory_order_acquire)) return; // resumed by the worker
            const std::shared_ptr<LookAhead> job = std::move(FNext);
            if (job->worker.joinable()) job->worker.join();
            FCurrentFile = job->entry;
            FSequenceIndex = job->sequenceIndex;
            const bool loaded = job->result.error == LoadError::None && job->result.graphic;
            if (loaded && !(job->request == FDisplay->PictureRequestFor(job->entry))) {
                // The component changed size or switches since: the same entry again.
                StartLookAhead(job->entry, job->sequenceIndex, job->historyPos);
                continue;
            }
            if (loaded) {
                ComposeCaption(job->wantsDate ? &job->dateTaken : nullptr);
                FDisplay->TakePreparedPicture(std::move(job->result));
                FHistory.Remember(job->historyPos, FCurrentFile, FSequenceIndex);
                SaveShufflePlace();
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
        } catch (...) {
            // A picture that cannot be chosen or loaded is passed over.
        }
        FTickWaiting = false;
        BeginTransition();
    }
}

bool TRunOrvelscreen::NextPictureReady() const {
    return FNext && FNext->done.load(std::memory_order_acquire);
}

int TRunOrvelscreen::PickEntry(int& sequenceIndex) {
    const TextList& pictures = settings_.Pictures;
    const int count = static_cast<int>(pictures.size());
    if (AllPicturesSame(pictures)) return 0;
    if (settings_.RandomImage) {
        const int index = settings_.ShuffleMode ? NextShuffled() : NextRandom();
        if (FFirstPictures) FFirstPictures->push_back(pictures[std::size_t(index)]);
        FFirstPictures = nullptr;
        return index;
    }
    if (++sequenceIndex > count - 1) sequenceIndex = 0;
    return sequenceIndex;
}

int TRunOrvelscreen::NextRandom() {
    const TextList& pictures = settings_.Pictures;
    const int count = static_cast<int>(pictures.size());
    if (FFirstPictures && !FFirstPictures->empty()) {
        // One draw among the pictures no other monitor started at.
        std::vector<int> apart;
        for (int i = 0; i < count; ++i)
            if (std::ranges::find(*FFirstPictures, pictures[std::size_t(i)]) ==
                FFirstPictures->end())
                apart.push_back(i);
        if (!apart.empty()) return apart[std::size_t(Random(int(apart.size())))];
    }
    int index;
    do
        index = Random(count);
    while (pictures[index] == FCurrentFile);
    return index;
}

int TRunOrvelscreen::NextShuffled() {
    // Each round's seed comes from the process-wide generator, so a seeded
    // show repeats its order.
    const auto seed = [] { return std::uint32_t(Random(0x7FFFFFFF)); };
    if (!FShuffle) {
        FShuffle = std::make_unique<ShuffleOrder>(settings_.Pictures, seed());
        // A damaged state file, or one of another list, leaves the fresh round.
        if (const SmallFile saved = ReadSmallFile(FShuffleStateFile, kMaxShuffleStateSize);
            saved.status == SmallFile::Outcome::Read)
            FShuffle->Restore(saved.bytes);
    }
    if (FFirstPictures) FShuffle->BringForward(*FFirstPictures);
    return FShuffle->Next(FCurrentFile, seed());
}

void TRunOrvelscreen::SaveShufflePlace() {
    if (!FShuffle || FShuffleStateFile.empty()) return;
    // A place that cannot be kept costs only fairness across runs.
    if (MakeFolders(FolderOf(FShuffleStateFile)))
        WriteFileSafely(FShuffleStateFile, FShuffle->State());
}

void TRunOrvelscreen::LookAheadNext() {
    FNext.reset();
    if (settings_.Pictures.empty()) return;
    // After steps back, the show goes forward through what it showed before.
    if (const std::optional<ShowHistory::Place> next = FHistory.After()) {
        StartLookAhead(next->shown.entry, next->shown.sequenceIndex, next->position);
        return;
    }
    // Back at the newest, the show goes on with what it had chosen before
    // the steps back.
    if (FAhead) {
        FNext = std::move(FAhead);
        return;
    }
    int sequenceIndex = FSequenceIndex;
    const int index = PickEntry(sequenceIndex);
    StartLookAhead(settings_.Pictures[index], sequenceIndex);
}

void TRunOrvelscreen::StartLookAhead(std::string entry, int sequenceIndex, int historyPos) {
    auto job = std::make_shared<LookAhead>();
    job->entry = std::move(entry);
    job->sequenceIndex = sequenceIndex;
    job->historyPos = historyPos;
    // A preparation stepped away from finishes on its own; waiting for it
    // here would hold up the show.
    std::erase_if(FDropped, [](const auto& dropped) { return dropped->done.load(); });
    if (FNext && !FNext->done.load()) FDropped.push_back(std::move(FNext));
    FNext = job;
    if (!FDisplay || !FileExists(job->entry)) {
        job->result.error = LoadError::CannotOpen;
        job->done = true;
        return;
    }
    job->request = FDisplay->PictureRequestFor(job->entry);
    job->wantsDate = CaptionShowsDate(settings_);
    // The worker's report reaches the driver only while this very preparation
    // is still the one it waits for; a dropped one (driver gone) is ignored.
    std::weak_ptr<LookAhead> weak = job;
    try {
        job->worker = std::thread([raw = job.get(), weak, loop = &loop_, this] {
            YieldToForeground();
            raw->Prepare();
            raw->done.store(true, std::memory_order_release);
            loop->Post([weak, this] {
                const std::shared_ptr<LookAhead> current = weak.lock();
                if (current && current == FNext && FTickWaiting) ContinueTick();
            });
        });
    } catch (const std::system_error&) {
        // No thread to be had: prepare here.
        job->Prepare();
        job->done = true;
    }
}

void TRunOrvelscreen::TransitionComplete() {
    ArmTimer(true);
    // The next picture is chosen here, after the frames of this transition
    // have drawn from the generator, just as the tick itself would choose it.
    if (FNext || FStopped) return;
    try {
        LookAheadNext();
    } catch (...) {
        // The tick chooses again.
    }
}

void TRunOrvelscreen::ShowNext() {
    if (FStopped || FTickWaiting || !FDisplay) return;
    FDisplay->StopTransition(); // cut short, it reports no completion
    PictureTimerTick();
}

void TRunOrvelscreen::ShowPrevious() {
    if (FStopped || !FDisplay) return;
    try {
        // Pictures gone since they were shown are passed over on the way back.
        const std::optional<ShowHistory::Place> previous =
            FHistory.Before([](const std::string& entry) { return FileExists(entry); });
        if (!previous) return;
        FDisplay->StopTransition();
        // A new choice already made waits for the way forward again.
        if (FNext && FNext->historyPos < 0) FAhead = std::move(FNext);
        StartLookAhead(previous->shown.entry, previous->shown.sequenceIndex, previous->position);
    } catch (...) {
        return; // the show stays where it is
    }
    // A tick still waiting for its picture takes this one instead.
    if (FTickWaiting)
        ContinueTick();
    else
        PictureTimerTick();
}

void TRunOrvelscreen::TogglePause() {
    if (FStopped) return;
    FPaused = !FPaused;
    FPictureTimer.SetEnabled(FTimerWanted && !FPaused);
    if (FDisplay) FDisplay->HoldDrift(FPaused); // a paused show stands still
}

void TRunOrvelscreen::ChooseNextPicture() {
    try {
        const TextList& pictures = settings_.Pictures;
        if (!pictures.empty()) FCurrentFile = pictures[PickEntry(FSequenceIndex)];
        if (FDisplay && FileExists(FCurrentFile)) {
            ComposeCaption();
            FDisplay->LoadPictureFile(FCurrentFile);
            SaveShufflePlace();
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
    } catch (...) {
        // A transition that cannot start leaves the timer off until the next
        // completion, as a stopped one does.
    }
}

void TRunOrvelscreen::ComposeCaption(const std::optional<DateTaken>* dateTaken) {
    TOrvelscreen& d = *FDisplay;
    d.CaptionText = CaptionTextFor(FCurrentFile, settings_, FPreview, [&] {
        const std::optional<DateTaken> date =
            dateTaken ? *dateTaken : pictureDateTaken(FCurrentFile);
        return date ? formatDate(*date, userLocale()) : std::string();
    });
    if (!d.CaptionText.empty()) d.Refresh();
}

} // namespace orvel
