#pragma once
// The slideshow driver: turns the picture list into a slideshow on one
// TOrvelscreen that fills its host window.
//
// Its picture timer fires 100 ms after creation, then ImageInterval seconds
// after each completed transition: the interval runs from the end of one
// transition to the loading of the next picture. A tick chooses the next
// entry, composes its caption, has the component load it, draws a transition
// style and direction, and starts the transition.
//
// Threads: main thread only. Failures while creating, choosing, loading or
// starting are swallowed; the driver never shows a message.

#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/paths.h"
#include "platform/timer.h"
#include "settings/saver_setting.h"
#include "transitions/orvelscreen.h"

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

    void ApplySettings();
    void PictureTimerTick();
    void TransitionComplete();
    void ChooseNextPicture();
    void BeginTransition();
    void ComposeCaption();

    const std::string& CurrentFile() const { return FCurrentFile; }
    int SequenceIndex() const { return FSequenceIndex; }
    bool Preview() const { return FPreview; }

  private:
    const TSaverSetting& settings_;
    std::unique_ptr<TOrvelscreen> FDisplay;
    TTimer FPictureTimer;
    std::string FCurrentFile;
    int FSequenceIndex = -1;
    bool FPreview = false;
};

} // namespace orvel
