// The transition animation driver of TCustomOrvelscreen: start, pacing by the
// worker or by a foreground loop, progress writes, manual driving and stop.

#include <algorithm>
#include <memory>
#include <utility>

#include "base/scope_exit.h"
#include "base/tick.h"
#include "gfx/raster.h"
#include "transitions/animate_thread.h"
#include "transitions/frame_renderer.h"
#include "transitions/orvelscreen.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

namespace orvel {

void TCustomOrvelscreen::StartTransition() {
    if (FBusy || !FPicture->hasGraphic()) return;
    StopDrift(); // the snapshot is the drifted frame as painted
    FBusy = true;
    try {
        PrepareTransition();
        if (!FManual) RunTransition();
    } catch (...) {
        FRun.incoming.reset();
        FRun.snapshot.reset();
        FBusy = false;
        throw;
    }
}

void TCustomOrvelscreen::PrepareTransition() {
    const int w = FPicture->width();
    const int h = FPicture->height();
    FScreenBitmap->resize(w, h, Color());
    UpdatePictureRect();

    // What the viewer sees where the new picture will appear: the last painted
    // buffer over the display rectangle, scaled to the frame's size.
    FRun.snapshot = std::make_unique<Bitmap>(w, h);
    if (!FPaintBuffer.empty())
        stretchCopy(*FRun.snapshot, FRun.snapshot->bounds(), FPaintBuffer, DisplayRect());

    FRun.incoming = std::make_unique<Bitmap>(w, h);
    FPicture->graphic()->drawOnto(*FRun.incoming, 0, 0);
    // The frames of progress p then show the shown picture where a forward
    // transition would show Picture, and the last one (0) is Picture.
    if (FReverse && ReverseEndsOnPicture) std::swap(FRun.snapshot, FRun.incoming);

    SetProgress(FReverse ? 100 : 0);
}

void TCustomOrvelscreen::RunTransition() {
    if (FThreaded) {
        if (!FRun.workerEnd) {
            FRun.workerEnd = std::make_unique<TTimer>();
            FRun.workerEnd->SetEnabled(false);
            FRun.workerEnd->SetInterval(1);
            FRun.workerEnd->OnTimer = [this] {
                if (FRun.worker && FRun.worker->Stopped()) EndWorker();
            };
        }
        FRun.worker = std::make_unique<TAnimateThread>(*this);
        return;
    }
    EventLoop& loop = EventLoop::Main();
    bool finished = false;
    do {
        const std::uint32_t t0 = TickCount();
        AnimateStep();
        finished = TransitionEnded(FReverse, FProgress);
        if (finished) break;
        // Other code (timers, input, a close request) runs between frames.
        for (;;) {
            loop.ProcessMessages();
            const std::uint32_t elapsed = TickDiff(TickCount(), t0);
            if (elapsed > FDelay || !FBusy || FManual || FRun.stopping) break;
            loop.WaitForMessages(static_cast<int>(FDelay - elapsed + 1));
        }
    } while (FBusy && !FManual && !FRun.stopping);
    if (finished) TransitionFinished();
}

void TCustomOrvelscreen::AnimateStep() {
    const int progress = FProgress;
    if (FReverse)
        SetProgress(progress < FStep ? 0 : progress - FStep);
    else
        SetProgress(std::min(100, progress + FStep));
}

void TCustomOrvelscreen::SetProgress(int value) {
    value = std::clamp(value, 0, 100);
    if (!FBusy || value == FProgress) return;
    // A frame of lower progress can uncover pixels the previous frame drew.
    if (value < FProgress && !FPainting)
        InvalidatePictureRect({0, 0, FScreenBitmap->width(), FScreenBitmap->height()});
    FProgress = static_cast<std::uint8_t>(value);
    DrawFrame();
    if (OnProgress && !Destroying()) OnProgress(this);
}

void TCustomOrvelscreen::TransitionFinished() {
    // A transition held for manual driving stays open with both bitmaps.
    if (!FRun.stopping && FManual) return;
    FBusy = false;
    FRun.incoming.reset();
    FRun.snapshot.reset();
    if (PanZoom && !FRun.stopping && !Destroying()) StartDrift();
    if (OnComplete && !Destroying() && !FRun.stopping) OnComplete(this);
}

// A frame that ended on Picture with a caption composed into it drifts
// without the caption, which the drift lays over each frame where it stands.
void TCustomOrvelscreen::StartDrift() {
    const std::span<const CaptionRecord> captions = FComposer.CurrentCaptions();
    const bool endedOnPicture = !FReverse || ReverseEndsOnPicture;
    const bool overPicture = endedOnPicture && FScreenBitmap->width() == FPicture->width() &&
                             FScreenBitmap->height() == FPicture->height();
    FDrift.Start(overPicture ? captions : std::span<const CaptionRecord>(), DriftPeriodMs());
}

void TCustomOrvelscreen::StopTransition() {
    StopDrift();
    if (!FBusy || FRun.stopping) return;
    FRun.stopping = true;
    const ScopeExit stopping([this] { FRun.stopping = false; });
    if (FRun.worker)
        StopWorker(); // its pending step runs meanwhile
    else
        TransitionFinished();
}

// A worker that stops on its own cannot be joined in its last call, which it
// waits in; and the end is not posted, since a posted call can outlive the
// component, and a stop or destruction waiting for the worker serves only
// its synchronous calls. The timer leaves the loop with the component; a stop
// or destruction before it fires ends the worker itself.
void TCustomOrvelscreen::WorkerStopped() {
    FRun.workerEnd->SetEnabled(true);
}

void TCustomOrvelscreen::StopWorker() {
    FRun.worker->Terminate();
    FRun.worker->WaitStopped();
    EndWorker();
}

void TCustomOrvelscreen::EndWorker() {
    FRun.workerEnd->SetEnabled(false);
    FRun.worker.reset();
    // OnComplete may start the next worker in its place.
    TransitionFinished();
}

void TCustomOrvelscreen::SetManual(bool value) {
    if (value == FManual) return;
    if (!value && FBusy && FRun.worker) {
        // The worker an earlier switch to Manual stopped may still be ending.
        // Ending it while Manual still holds keeps the transition open and
        // keeps to one worker per component.
        StopWorker();
    }
    FManual = value;
    if (!FBusy) {
        FProgress = FReverse ? 100 : 0;
        return;
    }
    if (!value) RunTransition();
}

void TCustomOrvelscreen::EndWorkerForDestroy() {
    if (FRun.worker) StopWorker(); // no OnComplete while destroying
}

} // namespace orvel
