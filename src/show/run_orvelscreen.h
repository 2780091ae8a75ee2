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
// once round the list.
//
// Steering by hand: the driver keeps the last pictures it showed, so that
// the show can step back through them and forward again before it chooses
// new ones; a pause holds the picture timer off.
//
// Threads: everything but the decoding runs on the main thread. Failures
// while creating, choosing, loading or starting are swallowed; the driver
// never shows a message.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imaging/date_taken.h"
#include "os/paths.h"
#include "settings/saver_setting.h"
#include "show/show_history.h"
#include "show/shuffle_order.h"
#include "transitions/orvelscreen.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

namespace orvel {

class ControlHost;

// True when the list holds no entry, one entry, or only equal texts (exact,
// letter case counts).
bool AllPicturesSame(const TextList& pictures);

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
        FFirstPictures = &firstPictures;
    }

    void ApplySettings();
    void PictureTimerTick();
    void TransitionComplete();
    void ChooseNextPicture();
    void BeginTransition();
    // The caption of FCurrentFile. `dateTaken`, when given, is its date as
    // read beforehand; otherwise the date is read here if the caption shows it.
    void ComposeCaption(const std::optional<DateTaken>* dateTaken = nullptr);

    // Steering the show by hand. ShowNext brings the next picture at once,
    // cutting a running transition short; ShowPrevious brings the picture
    // shown before the one on screen, and does nothing at the start of what
    // the driver remembers. TogglePause holds the picture timer off or lets
    // it run again (a running transition still finishes); stepping works
    // while paused and leaves the pause as it is.
    void ShowNext();
    void ShowPrevious();
    void TogglePause();
    bool Paused() const { return FPaused; }

    // True from a tick until its picture has been prepared and the transition
    // started; the event loop serves everything else meanwhile.
    bool WaitingForPicture() const { return FTickWaiting; }
    // True when the next tick's picture is chosen and prepared.
    bool NextPictureReady() const;

    // Where the fair shuffle (ShuffleMode with RandomImage) keeps its place
    // between runs; "" keeps it for this run only. The show window's driver
    // starts with the settings file's own state file, the preview's with "".
    void SetShuffleStateFile(std::string path) { FShuffleStateFile = std::move(path); }
    const std::string& ShuffleStateFileName() const { return FShuffleStateFile; }

    const std::string& CurrentFile() const { return FCurrentFile; }
    int SequenceIndex() const { return FSequenceIndex; }
    bool Preview() const { return FPreview; }

  private:
    struct LookAhead;
    // Chooses the entry after FCurrentFile by the rules of ChooseNextPicture
    // without committing it; returns its index and the sequence position.
    int PickEntry(int& sequenceIndex);
    // Chooses the next entry and starts preparing it.
    // `historyPos`: where the entry stands in the history when the show
    // steps through it, else -1.
    void StartLookAhead(std::string entry, int sequenceIndex, int historyPos = -1);
    void LookAheadNext();
    // The rest of a tick once its picture is prepared; returns early while
    // the worker is still busy.
    void ContinueTick();
    // The timer as the cycle wants it; a pause holds it off until resumed.
    void ArmTimer(bool on);
    // A random choice, apart from the other monitors' first pictures when
    // this is the first.
    int NextRandom();
    // The fair shuffle's choice, its place taken up from the state file first.
    int NextShuffled();
    // Keeps the fair shuffle's place once a picture is on its way to the screen.
    void SaveShufflePlace();

    const TSaverSetting& settings_;
    EventLoop& loop_;
    std::unique_ptr<TOrvelscreen> FDisplay;
    TTimer FPictureTimer;
    TTimer FFirstChoice; // chooses the first picture as soon as the host has started
    std::string FCurrentFile;
    int FSequenceIndex = -1;
    bool FPreview = false;
    std::shared_ptr<LookAhead> FNext; // the next tick's picture, chosen and being prepared
    bool FTickWaiting = false;
    bool FStopped = false;
    int FTriesLeft = 0; // entries a waiting tick may still try
    // How many pictures the show can step back through.
    static constexpr std::size_t kHistoryLength = 50;
    ShowHistory FHistory{kHistoryLength};
    bool FPaused = false;
    bool FTimerWanted = false; // what the cycle last asked of the timer
    // The next new picture, chosen before the show stepped back.
    std::shared_ptr<LookAhead> FAhead;
    // Preparations the show stepped away from, kept until their workers end.
    std::vector<std::shared_ptr<LookAhead>> FDropped;
    std::unique_ptr<ShuffleOrder> FShuffle; // made at the first shuffled choice
    std::string FShuffleStateFile;
    std::vector<std::string>* FFirstPictures = nullptr; // until the first random choice
};

} // namespace orvel
