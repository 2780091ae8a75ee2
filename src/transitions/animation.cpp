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
        FIncomingBitmap.reset();
        FSnapshotBitmap.reset();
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
    FSnapshotBitmap = std::make_unique<Bitmap>(w, h);
    if (!FPaintBuffer.empty())
        stretchCopy(*FSnapshotBitmap, FSnapshotBitmap->bounds(), FPaintBuffer, DisplayRect());

    FIncomingBitmap = std::make_unique<Bitmap>(w, h);
    FPicture->graphic()->drawOnto(*FIncomingBitmap, 0, 0);
    // The frames of progress p then show the shown picture where a forward
    // transition would show Picture, and the last one (0) is Picture.
    if (FReverse && ReverseEndsOnPicture) std::swap(FSnapshotBitmap, FIncomingBitmap);

    SetProgress(FReverse ? 100 : 0);
}

void TCustomOrvelscreen::RunTransition() {
    if (FThreaded) {
        if (!FWorkerEnd) {
            FWorkerEnd = std::make_unique<TTimer>();
            FWorkerEnd->SetEnabled(false);
            FWorkerEnd->SetInterval(1);
            FWorkerEnd->OnTimer = [this] {
                if (FThread && FThread->Stopped()) EndWorker();
            };
        }
        FThread = std::make_unique<TAnimateThread>(*this);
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
            if (elapsed > FDelay || !FBusy || FManual || FStopping) break;
            loop.WaitForMessages(static_cast<int>(FDelay - elapsed + 1));
        }
    } while (FBusy && !FManual && !FStopping);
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
    if (!FStopping && FManual) return;
    FBusy = false;
    FIncomingBitmap.reset();
    FSnapshotBitmap.reset();
    if (PanZoom && !FStopping && !Destroying()) StartDrift();
    if (OnComplete && !Destroying() && !FStopping) OnComplete(this);
}

void TCustomOrvelscreen::StopTransition() {
    StopDrift();
    if (!FBusy || FStopping) return;
    FStopping = true;
    const ScopeExit stopping([this] { FStopping = false; });
    if (FThread)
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
    FWorkerEnd->SetEnabled(true);
}

void TCustomOrvelscreen::StopWorker() {
    FThread->Terminate();
    FThread->WaitStopped();
    EndWorker();
}

void TCustomOrvelscreen::EndWorker() {
    FWorkerEnd->SetEnabled(false);
    FThread.reset();
    // OnComplete may start the next worker in its place.
    TransitionFinished();
}

void TCustomOrvelscreen::SetManual(bool value) {
    if (value == FManual) return;
    if (!value && FBusy && FThread) {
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
    if (FThread) StopWorker(); // no OnComplete while destroying
}

} // namespace orvel
