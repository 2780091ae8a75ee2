#pragma once
// The slideshow driver: turns the picture list into a slideshow on one
// TOrvelscreen that fills its host window.
//
// Its picture timer fires 100 ms after creation, then ImageInterval seconds
// after each completed transition: the interval runs from the end of one
// transition to the loading of the next picture. A tick takes the next
// entry, composes its caption, has the component compose it, draws a
// transition style and direction, and starts the transition.
//
// Look-ahead: when a transition completes, the driver chooses the entry of
// the next tick (its generator draws come where the tick would have made
// them, after the frames' own) and a worker decodes and fits that picture
// while the current one is on screen. The tick applies what the worker made; everything
// that draws a random number or reads the picture before (placement, caption,
// border) happens then, on the main thread. A tick that comes before the
// worker has finished returns to the event loop and completes when the worker
// reports, so input keeps being served. An entry that cannot be loaded is
// passed over within the same tick, trying the following entries, at most
// once round the list; so is a picture the user hid (hidden_pictures.h),
// which the worker finds before it decodes.
//
// Portrait pairs (PairPortraits): with the chosen entry the driver hands the
// worker the entries the chooser would bring next; the worker reads their
// shapes, picks a portrait's partner (portrait_pairs.h) and prepares the
// two as one picture. The tick takes the partner out of the order, gives
// each half its caption, and remembers the pair, so that stepping back
// brings it again. Hiding hides the first picture of a pair.
//
// Steering by hand: the driver keeps the last pictures it showed, so that
// the show can step back through them and forward again before it chooses
// new ones; a pause holds the picture timer off.
//
// Threads: everything but the decoding runs on the main thread. A picture that
// cannot be loaded is passed over; lack of memory while creating, choosing,
// loading or starting is absorbed where the show can go on. The driver never
// shows a message.
//
// The driver is made of parts: the picture chooser (order, random, apart,
// the fair shuffle), the history, the look-ahead worker and the caption text;
// the driver itself holds the show's phase and the timer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/date_taken.h"
#include "settings/saver_setting.h"
#include "show/hidden_pictures.h"
#include "show/look_ahead.h"
#include "show/picture_chooser.h"
#include "show/show_history.h"
#include "transitions/orvelscreen.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

namespace orvel {

class ControlHost;

// Where the show is. A pause is not a place: it holds the picture timer off
// in whatever phase the show is, and stepping by hand works meanwhile.
enum class ShowPhase : std::uint8_t {
    Standing,  // a picture stands; the picture timer counts toward the next tick
    Preparing, // a tick waits for its picture from the look-ahead worker
    Changing,  // the tick is done: a transition runs, and the timer waits for its end
    Stopped,   // the host has closed the show; nothing more happens
};

class TRunOrvelscreen {
  public:
    // The show window passes preview false, the preview window true. The host
    // must outlive the driver; the settings are read when used, never copied.
    // `loop` runs the picture timer; the component's transitions always step
    // on the process-wide loop.
    TRunOrvelscreen(ControlHost* host, bool preview, const TSaverSetting& settings = SaverSetting,
                    EventLoop& loop = EventLoop::Main());
    ~TRunOrvelscreen();
    TRunOrvelscreen(const TRunOrvelscreen&) = delete;
    TRunOrvelscreen& operator=(const TRunOrvelscreen&) = delete;

    // What the hosts reach into: the component (none only when creating it
    // failed) and the picture timer.
    TOrvelscreen* Display() const { return FDisplay.get(); }
    TTimer& PictureTimer() { return FPictureTimer; }

    // Ends the cycle for good (the host's close): a tick waiting for its
    // picture is dropped, the transition stopped and the timer disabled.
    void Stop();

    // A show in list order begins at entry `index` (counted round the list)
    // instead of the first, so that several monitors start at different
    // pictures. Call before the first tick.
    void StartAtEntry(int index);
    // In random order (shuffled or not) the first picture chosen is none of
    // `firstPictures` while the list has another, and joins them. The drivers
    // of one show's monitors share the list, which must outlive them, and
    // choose in turn; the first to choose draws as a driver alone would.
    void StartApartFrom(std::vector<std::string>& firstPictures) {
        FChooser.StartApartFrom(firstPictures);
    }

    // The shared picture list changed under the show (picture_library.h):
    // every place held in it follows, and a picture chosen next that left
    // the list is chosen afresh.
    void FollowList(const ListEdit& edit);

    void ApplySettings();
    void PictureTimerTick();
    void TransitionComplete();
    void ChooseNextPicture();
    void BeginTransition();
    // The caption of FCurrentFile. `facts`, when given, are its metadata as
    // read beforehand; otherwise they are read here if the caption shows them.
    void ComposeCaption(const CaptionFacts* facts = nullptr);

    // Steering the show by hand. ShowNext brings the next picture at once,
    // cutting a running transition short; ShowPrevious brings the picture
    // shown before the one on screen, and does nothing at the start of what
    // the driver remembers. TogglePause holds the picture timer off or lets
    // it run again (a running transition still finishes); stepping works
    // while paused and leaves the pause as it is.
    void ShowNext();
    void ShowPrevious();
    void TogglePause();
    // Adds the picture on screen (of a pair, the first) to the hidden
    // pictures; the caller moves the show on. False when there is none or the
    // list cannot be written.
    bool HideCurrent();
    bool Paused() const { return FPaused; }
    ShowPhase Phase() const { return FPhase; }
    // Called once a new picture has its caption, and when the pause changes:
    // what a remote tells of the show.
    std::function<void()> OnStateChanged;

    // True from a tick until its picture has been prepared and the transition
    // started; the event loop serves everything else meanwhile.
    bool WaitingForPicture() const { return FPhase == ShowPhase::Preparing; }
    // True when the next tick's picture is chosen and prepared.
    bool NextPictureReady() const { return FLookAhead.Ready(); }

    // Where the fair shuffle (ShuffleMode with RandomImage) keeps its place
    // between runs; "" keeps it for this run only. The show window's driver
    // starts with the settings file's own state file, the preview's with "".
    void SetShuffleStateFile(std::string path) { FChooser.SetStateFile(std::move(path)); }
    const std::string& ShuffleStateFileName() const { return FChooser.StateFile(); }

    // The hidden pictures the show passes over like unreadable ones; the
    // user's list unless set (null: none).
    void SetHiddenPictures(std::shared_ptr<HiddenPictures> hidden) {
        FLookAhead.Hidden = std::move(hidden);
    }

    const std::string& CurrentFile() const { return FCurrentFile; }
    int SequenceIndex() const { return FSequenceIndex; }
    bool Preview() const { return FPreview; }

  private:
    // Chooses the next entry and starts preparing it.
    void LookAheadNext();
    // Starts preparing `entry`; `historyPos`: where the entry stands in the
    // history when the show steps through it, else -1. `pairing`: who may
    // stand beside it when it is a portrait.
    void StartLookAhead(std::string entry, int sequenceIndex, int historyPos = -1,
                        std::optional<PairingJob> pairing = std::nullopt);
    // The entries that may stand beside the portrait `entry` (the one the
    // chooser just gave), or, stepping through the history, the partner it
    // had; none when portraits are not paired.
    std::optional<PairingJob> PairingFor(const std::string& entry, int sequenceIndex);
    std::optional<PairingJob> PairingOf(const ShowHistory::Shown& shown) const;
    // The caption text of `entry`; `facts`, when given, its metadata read beforehand.
    std::string CaptionOf(const std::string& entry, const CaptionFacts* facts);
    // The pair a prepared job shows: its captions set, its partner taken from
    // the order; none when the picture stands alone.
    const std::string* TakePair(const PictureJob& job);
    // The rest of a tick once its picture is prepared; returns early while
    // the worker is still busy.
    void ContinueTick();
    // Moves the show to `phase`; the picture timer runs while it stands,
    // unless paused.
    void EnterPhase(ShowPhase phase);

    const TSaverSetting& settings_;
    EventLoop& loop_;
    std::unique_ptr<TOrvelscreen> FDisplay;
    TTimer FPictureTimer;
    TTimer FFirstChoice; // chooses the first picture as soon as the host has started
    std::string FCurrentFile;
    // The picture the component holds (a tick that found nothing to load
    // leaves FCurrentFile elsewhere) and its key, when read.
    std::string FShownFile;
    std::optional<std::string> FShownKey;
    int FSequenceIndex = -1;
    bool FPreview = false;
    ShowPhase FPhase = ShowPhase::Changing;
    bool FPaused = false;
    int FTriesLeft = 0; // entries a tick waiting for its picture may still try
    // How many pictures the show can step back through.
    static constexpr std::size_t kHistoryLength = 50;
    ShowHistory FHistory{kHistoryLength};
    PictureChooser FChooser{settings_};
    // Last, so that its workers end before anything they report to.
    LookAhead FLookAhead{loop_};
};

} // namespace orvel
