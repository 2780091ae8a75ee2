#include "show/look_ahead.h"

#include <algorithm>
#include <system_error>

#include "os/background_thread.h"

namespace orvel {

void PictureJob::Prepare() {
    if (hidden) {
        HiddenPictures::Verdict verdict = hidden->Look(entry, wantsKey);
        key = std::move(verdict.key);
        if (verdict.hidden) {
            result.error = LoadError::CannotOpen;
            return;
        }
    }
    result = PreparePicture(request);
    if (wantsFacts) facts = ReadCaptionFacts(entry);
}

void LookAhead::Start(std::string entry, int sequenceIndex, int historyPos,
                      std::optional<PictureRequest> request, bool wantsFacts) {
    auto job = std::make_shared<PictureJob>();
    job->entry = std::move(entry);
    job->sequenceIndex = sequenceIndex;
    job->historyPos = historyPos;
    // A preparation stepped away from finishes on its own; waiting for it
    // here would hold up the show.
    std::erase_if(dropped_, [](const auto& dropped) { return dropped->Done(); });
    if (next_ && !next_->Done()) dropped_.push_back(std::move(next_));
    next_ = job;
    if (!request) {
        job->result.error = LoadError::CannotOpen;
        job->done = true;
        return;
    }
    job->request = std::move(*request);
    job->wantsFacts = wantsFacts;
    job->hidden = Hidden;
    job->wantsKey = WantsKeys;
    // The report counts only while this very preparation is still the next
    // one; one stepped away from, or outlived by its owner, is ignored.
    std::weak_ptr<PictureJob> weak = job;
    try {
        job->worker = std::thread([raw = job.get(), weak, this] {
            YieldToForeground();
            raw->Prepare();
            raw->done.store(true, std::memory_order_release);
            loop_.Post([weak, this] {
                const std::shared_ptr<PictureJob> current = weak.lock();
                if (current && current == next_ && OnReady) OnReady();
            });
        });
    } catch (const std::system_error&) {
        // No thread to be had: prepare here.
        job->Prepare();
        job->done = true;
    }
}

std::shared_ptr<PictureJob> LookAhead::TakeReady() {
    std::shared_ptr<PictureJob> job = std::move(next_);
    if (job->worker.joinable()) job->worker.join();
    return job;
}

bool LookAhead::Follow(const ListEdit& edit) {
    const auto left = [&edit](const std::shared_ptr<PictureJob>& job) {
        return std::ranges::find(edit.left, job->entry) != edit.left.end();
    };
    for (const auto& job : {next_, aside_})
        if (job) job->sequenceIndex = edit.Follow(job->sequenceIndex);
    if (aside_ && left(aside_)) aside_.reset(); // done: a set-aside job has been prepared
    if (!next_ || !left(next_)) return false;
    // Its worker ends on its own, as when the show steps away from it.
    if (!next_->Done()) dropped_.push_back(std::move(next_));
    next_.reset();
    return true;
}

void LookAhead::SetAside() {
    if (next_ && next_->historyPos < 0) aside_ = std::move(next_);
}

bool LookAhead::TakeUpSetAside() {
    if (!aside_) return false;
    next_ = std::move(aside_);
    return true;
}

} // namespace orvel
