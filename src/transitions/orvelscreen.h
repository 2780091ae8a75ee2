#pragma once

#include "gfx/bitmap.h"
#include "gfx/rect.h"
#include "gfx/text.h"
#include "imaging/picture.h"
#include "imaging/prepare_picture.h"
#include "transitions/compose.h"
#include "transitions/pan_zoom.h"
#include "transitions/style_numbers.h"
#include "ui/control.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvel {

enum class TBackgroundMode : std::uint8_t { bmNone, bmTiled, bmStretched, bmCentered };

enum class TThreadPriority : std::uint8_t {
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

// A transition style number, 0 .. kStyleCount - 1.
using TShowStyle = std::uint8_t;
constexpr TShowStyle kMaxShowStyle = kStyleCount - 1;
static_assert(kStyleCount - 1 <= 255, "every style number fits a TShowStyle");

class TCustomOrvelscreen;
class TAnimateThread;
class TTimer;

using TNotifyEvent = std::function<void(TCustomOrvelscreen* Sender)>;
// Raised around frames: Picture is the incoming picture, Screen the frame being built.
using TCustomDrawEvent =
    std::function<void(TCustomOrvelscreen* Sender, Bitmap& Picture, Bitmap& Screen)>;

// The picture component: a windowless control that holds a picture, composes
// it for display and animates its arrival with a numbered transition style.
// Composing (PictureComposer) and the drift between transitions
// (PictureDrift) are parts of their own; each reaches the component through
// its host interface alone. Everything runs on the main thread except the
// pacing worker, which only reads the atomic fields below.
class TCustomOrvelscreen : public TGraphicControl, private ComposeHost, private DriftHost {
  public:
    explicit TCustomOrvelscreen(ControlHost* AOwner);
    ~TCustomOrvelscreen() override;

    // ---- properties ----
    TPicture& Picture() { return *FPicture; }
    const TPicture& Picture() const { return *FPicture; }
    void SetPicture(const TPicture* value); // nullptr clears the graphic
    TPicture& BgPicture() { return *FBgPicture; }
    const TPicture& BgPicture() const { return *FBgPicture; }
    void SetBgPicture(const TPicture* value);

    TBackgroundMode BgMode() const { return FBgMode; }
    void SetBgMode(TBackgroundMode value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool StretchFine() const { return FStretchFine; }
    void SetStretchFine(bool value);
    bool Threaded() const { return FThreaded; }
    void SetThreaded(bool value) { FThreaded = value; }
    TThreadPriority ThreadPriority() const { return FThreadPriority; }
    void SetThreadPriority(TThreadPriority value) { FThreadPriority = value; }
    bool Manual() const { return FManual; }
    void SetManual(bool value);
    TShowStyle Style() const { return FStyle; }
    void SetStyle(TShowStyle value) { FStyle = value > kMaxShowStyle ? kMaxShowStyle : value; }
    std::uint16_t Step() const { return FStep; }
    void SetStep(int value);
    std::uint16_t Delay() const { return FDelay; }
    void SetDelay(std::uint16_t value) { FDelay = value; }
    std::uint8_t Progress() const { return FProgress; }
    void SetProgress(int value);
    bool Reverse() const { return FReverse; }
    void SetReverse(bool value) { FReverse = value; }
    bool Busy() const { return FBusy; }
    bool Painting() const { return FPainting; }
    bool Stopping() const { return FRun.stopping; }

    const Bitmap& ScreenBitmap() const { return *FScreenBitmap; }
    const Bitmap& PaintBuffer() const { return FPaintBuffer; }
    const Bitmap* SnapshotBitmap() const { return FRun.snapshot.get(); }
    const Bitmap* IncomingBitmap() const { return FRun.incoming.get(); }
    TRect PictureRect() const { return FPictureRect; }
    TRect PictureArea() const { return FComposer.PictureArea(); }
    const TPicture* LastPicture() const { return FComposer.LastPicture(); }

    // ---- events ----
    TNotifyEvent OnChange, OnProgress, OnComplete;
    TCustomDrawEvent OnCustomDraw;
    TNotifyEvent OnMouseEnter, OnMouseLeave;
    TCustomDrawEvent OnBeforeNewFrame, OnAfterNewFrame;

    // ---- composition switches and caption members ----
    bool ComposeOnLoad = true;
    // Turns a picture stored turned or mirrored upright right after decoding.
    bool AutoRotate = true;
    bool FitPicture = false;
    bool EnlargePicture = false;
    // How a fitted picture fills the control.
    TFillMode FillMode = TFillMode::Fit;
    bool PreviewMode = false;
    std::string CaptionText;
    TFont CaptionFont;
    TCaptionPosition CaptionPosition = TCaptionPosition::None;
    std::int32_t CaptionX = 0;
    std::int32_t CaptionY = 0;
    // Draws the caption on a dark outline and a soft shadow.
    bool CaptionOutline = false;
    // A picture made of parts side by side (a portrait pair) has a caption
    // for each part, within its cell, in place of CaptionText; empty for a
    // lone picture. Read when a picture is composed.
    std::vector<CaptionPart> CaptionParts;
    bool RandomPlacement = false;

    // With Reverse, run the style backwards from what is shown to Picture: the
    // shown picture leaves through the style's shape, from 100 down to 0,
    // uncovering Picture beneath it. Off, a reverse transition ends on what was
    // shown before it, as other callers expect; the slideshow switches it on.
    bool ReverseEndsOnPicture = false;

    // While a picture stands between transitions it drifts: from the end of
    // a completed transition it zooms slowly from 100 % to 110 % toward a
    // direction drawn per picture, over PanZoomMs milliseconds, then holds.
    // The next transition starts from the drifted frame. Off, nothing drifts.
    bool PanZoom = false;
    std::uint32_t PanZoomMs = 10000;
    // A drift is under way, held or not.
    bool Drifting() const { return FDrift.Drifting(); }
    // Ends a drift where it stands; the frame keeps what it shows.
    void StopDrift() { FDrift.Stop(); }
    // Holds the drift where it stands, or lets it go on from there; the time
    // held does not count. A drift that starts while held waits.
    void HoldDrift(bool hold) { FDrift.Hold(hold); }
    // Milliseconds between drift frames: the transition's pace, bounded.
    std::uint32_t DriftPeriodMs() const { return PictureDrift::PeriodMs(FDelay); }

    // ---- display ----
    void ClearImage();
    void UpdatePictureRect();
    // Largest rectangle of S's aspect inside T, centred in T.
    static TRect FitRect(const TRect& S, const TRect& T);
    // Where ScreenBitmap shows in client coordinates.
    TRect DisplayRect() const;
    // Invalidates R, given in ScreenBitmap pixels, in the host window.
    void InvalidatePictureRect(TRect R);
    LPARAM WndProc(const TMessage& message) override;

    // ---- transitions ----
    void StartTransition();
    void StopTransition();

    // ---- loading and composition ----
    void LoadPictureFile(const std::string& FileName);
    // LoadPictureFile in two halves: what PreparePicture needs of the
    // component, and the composing that follows on the main thread.
    PictureRequest PictureRequestFor(const std::string& FileName) const;
    void TakePreparedPicture(PreparedPicture prepared);

  protected:
    void Paint() override;
    // The drift, for controls that look into it (tests, benchmarks).
    PictureDrift& Drift() { return FDrift; }
    const PictureDrift& Drift() const { return FDrift; }

    // The frame shown, and the flags that only transitions and painting
    // change; derived controls set them to show a frame without running one.
    std::unique_ptr<Bitmap> FScreenBitmap;
    bool FBusy = false;
    bool FPainting = false;

  private:
    // The transition's own steps, run by StartTransition and, threaded, by
    // the pacing worker.
    friend class TAnimateThread;
    void PrepareTransition();
    void RunTransition();
    void AnimateStep();
    void TransitionFinished();
    // The worker's last call on the main thread. Its end is finished at the
    // loop's next turn: here OnComplete could start the next worker before
    // this one could be joined.
    void WorkerStopped();
    // Has the worker stop, serving its calls meanwhile, then ends it.
    void StopWorker();
    // Joins the stopped worker, then finishes the transition.
    void EndWorker();
    // Ends a worker before destruction.
    void EndWorkerForDestroy();
    // Draws the frame of the current Style and Progress into ScreenBitmap.
    void DrawFrame();
    void StartDrift();

    virtual void PictureChanged();
    void BgPictureChanged();
    void ApplyAutoSize();
    // Draws G over R of canvas in whole tiles from R's top-left corner.
    static void TileDraw(Bitmap& canvas, const TRect& R, const Graphic* G);

    // What the parts read of the component.
    ComposeView ComposingView() const override;
    Bitmap& DriftFrame() override { return *FScreenBitmap; }
    std::uint32_t DriftDurationMs() const override { return PanZoomMs; }
    void DriftFrameDrawn() override;

    std::unique_ptr<TPicture> FPicture;
    std::unique_ptr<TPicture> FBgPicture;
    TBackgroundMode FBgMode = TBackgroundMode::bmTiled;
    bool FAutoSize = true;
    bool FCenter = false;
    bool FStretch = false;
    bool FStretchFine = false;
    bool FThreaded = true;
    TThreadPriority FThreadPriority = TThreadPriority::tpNormal;
    std::atomic<bool> FManual{false};
    TShowStyle FStyle = 101;
    std::uint16_t FStep = 4;
    std::atomic<std::uint16_t> FDelay{30};
    std::atomic<std::uint8_t> FProgress{0};
    std::atomic<bool> FReverse{false};
    Bitmap FPaintBuffer;
    TRect FPictureRect;

    // A transition's run: the pictures its frames are made of, its pacing
    // worker and whether a stop is under way.
    struct TransitionRun {
        // What the viewer saw and the picture coming in, while the
        // transition is open.
        std::unique_ptr<Bitmap> snapshot;
        std::unique_ptr<Bitmap> incoming;
        std::unique_ptr<TAnimateThread> worker; // the running or stopped worker
        // Fires once a worker has stopped on its own, so that it is joined
        // outside its own call; made with the first worker.
        std::unique_ptr<TTimer> workerEnd;
        std::atomic<bool> stopping{false};
    };
    TransitionRun FRun;

    PictureComposer FComposer;
    PictureDrift FDrift;
};

// The published face of the component; behaviour is all in the base.
class TOrvelscreen : public TCustomOrvelscreen {
  public:
    using TCustomOrvelscreen::TCustomOrvelscreen;
};

} // namespace orvel
