#pragma once

#include "gfx/bitmap.h"
#include "gfx/rect.h"
#include "gfx/text.h"
#include "imaging/picture.h"
#include "transitions/prepare_picture.h"
#include "transitions/style_numbers.h"
#include "ui/control.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvel {

enum class TBackgroundMode : std::uint8_t { bmNone, bmTiled, bmStretched, bmCentered };

// Where the caption stands, by the numbers the settings file stores; a number
// past the last place stands as ScreenBottom.
enum class TCaptionPosition : std::uint8_t {
    None = 0,         // no caption
    BelowPicture = 1, // centred, 10 below the picture
    AbovePicture = 2, // centred, its bottom 10 above the picture
    ScreenBottom = 3, // centred, its bottom 10 above the control's
    ScreenTop = 4,    // centred, 10 below the control's top
    AtPoint = 5,      // at CaptionX, CaptionY, kept on the control
};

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
// Everything runs on the main thread except the pacing worker, which only
// reads the atomic fields below.
class TCustomOrvelscreen : public TGraphicControl {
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
    bool Stopping() const { return FStopping; }

    const Bitmap& ScreenBitmap() const { return *FScreenBitmap; }
    const Bitmap& PaintBuffer() const { return FPaintBuffer; }
    const Bitmap* SnapshotBitmap() const { return FSnapshotBitmap.get(); }
    const Bitmap* IncomingBitmap() const { return FIncomingBitmap.get(); }
    TRect PictureRect() const { return FPictureRect; }
    TRect PictureArea() const { return FPictureArea; }
    const TPicture* LastPicture() const { return FLastPicture.get(); }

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
    bool Drifting() const { return !FDriftSource.empty(); }
    // Ends a drift where it stands; the frame keeps what it shows.
    void StopDrift();
    // Holds the drift where it stands, or lets it go on from there; the time
    // held does not count. A drift that starts while held waits.
    void HoldDrift(bool hold);
    // Milliseconds between drift frames: the transition's pace, bounded.
    std::uint32_t DriftPeriodMs() const;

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
    void PlaceRandomly();
    void CompositeCaption();
    void KeepLastPicture();
    void FramePicture();

  protected:
    void Paint() override;
    virtual void PictureChanged();
    void BgPictureChanged();
    // Draws G over R of canvas in whole tiles from R's top-left corner.
    static void TileDraw(Bitmap& canvas, const TRect& R, const Graphic* G);
    // Picture takes b (one notification).
    void TakePicture(Bitmap b);
    // Ends a worker before destruction; part of the animation driver.
    void EndWorkerForDestroy();
    void StartDrift();
    void DriftStep();
    // Where DrawCaption puts the caption's top-left corner on a Canvas of the control's size.
    TPoint CaptionOrigin() const;
    // Has the worker stop, serving its calls meanwhile, then ends it.
    void StopWorker();
    // Joins the stopped worker, then finishes the transition.
    void EndWorker();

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
    bool FBusy = false;
    std::unique_ptr<Bitmap> FScreenBitmap;
    std::unique_ptr<TAnimateThread> FThread; // the running or stopped worker
    // Fires once a worker has stopped on its own, so that it is joined outside
    // its own call; made with the first worker.
    std::unique_ptr<TTimer> FWorkerEnd;
    bool FPainting = false;
    Bitmap FPaintBuffer;
    std::atomic<bool> FStopping{false};
    std::unique_ptr<Bitmap> FSnapshotBitmap;
    std::unique_ptr<Bitmap> FIncomingBitmap;
    TRect FPictureRect;
    TRect FPictureArea;
    // Where the picture proper lies in FFilledGraphic, the graphic a load
    // made with a fill round it; used while Picture still holds that graphic.
    TRect FFilledArea;
    const Graphic* FFilledGraphic = nullptr;
    std::unique_ptr<TPicture> FLastPicture;
    // LastPicture was copied from Picture and Picture has not changed since.
    bool FLastPictureIsCurrent = false;
    // The drift: the frame it started from, its start on the loop's clock and
    // its direction. Its directions come from a seed of its own, so drifting
    // takes no draws from the process-wide generator.
    std::unique_ptr<TTimer> FDriftTimer;
    Bitmap FDriftSource;
    std::uint32_t FDriftStart = 0;
    bool FDriftHeld = false;
    std::uint32_t FDriftHeldAt = 0;
    double FDriftX = 0, FDriftY = 0;
    std::uint32_t FDriftSeed;
    // Counts Picture's changes, so a record of what was composed into it can
    // tell whether Picture is still the picture it was made for.
    std::uint32_t FPictureVersion = 0;
    // The caption composed into Picture: what was drawn where, the box its
    // pixels lie in and what the picture held there before. A drift restores
    // that to sample the picture alone, then lays the caption over each frame
    // where it stood, so the caption stays still and sharp.
    struct CaptionRecord {
        std::string text;
        TFont font;
        bool outline = false;
        TPoint origin;
        TRect box;    // may reach past the picture
        Bitmap under; // the picture's pixels in box, clipped to the picture
        std::uint32_t pictureVersion = 0;
    };
    std::optional<CaptionRecord> FCaption;
    // The drift's caption for the box FDriftCaptionBox of the frame: drawn
    // over black (its ink), and what it lets through of white; over any pixel
    // p it shows ink + keep * p / 255, exact for anything drawn by blending
    // over. Empty when the frame has none.
    Bitmap FDriftCaptionInk, FDriftCaptionKeep;
    TRect FDriftCaptionBox;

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
    // Draws the frame of the current Style and Progress into ScreenBitmap.
    void DrawFrame();
    void DrawCaption(Bitmap& Canvas);
    void ApplyAutoSize();
};

// Draws a caption with its box's top-left corner at `at`: its halo first when
// `outline`, then the text. Main thread (it renders text).
void DrawCaptionText(Bitmap& canvas, TPoint at, const TFont& font, std::string_view text,
                     bool outline);

// The published face of the component; behaviour is all in the base.
class TOrvelscreen : public TCustomOrvelscreen {
  public:
    using TCustomOrvelscreen::TCustomOrvelscreen;
};

} // namespace orvel
