#include "show/look_ahead.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "os/background_thread.h"
#include "show/portrait_pairs.h"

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
    if (pairing)
        PrepareWithPartner();
    else
        result = PreparePicture(request);
    if (wantsFacts) facts = ReadCaptionFacts(entry);
}

void PictureJob::PrepareWithPartner() {
    PairingJob& pair = *pairing;
    if (!request.compose || !request.fit) { // only a fitted picture has a half to fit in
        result = PreparePicture(request);
        return;
    }
    std::map<std::string, std::optional<std::string>> keys; // of the candidates looked at
    const auto usable = [&](const std::string& candidate) {
        if (!hidden) return true;
        HiddenPictures::Verdict verdict = hidden->Look(candidate, wantsKey);
        keys[candidate] = std::move(verdict.key);
        return !verdict.hidden;
    };
    const TSize control{request.width, request.height};
    if (pair.fixed)
        pair.chosen =
            control.cx > control.cy && !pair.candidates.empty() && usable(pair.candidates.front())
                ? 0
                : -1;
    else
        pair.chosen = ChoosePartner(control, entry, pair.candidates,
                                    {[this](const std::string& path) {
                                         return DeclaredUprightSize(path, request.autoRotate);
                                     },
                                     pictureDateTaken, usable});
    if (pair.chosen >= 0) {
        const std::string& partner = *pair.Partner();
        PreparedPair prepared = PreparePair(request, partner);
        if (!prepared.partnerFailed) {
            result = std::move(prepared.picture);
            pair.sides = prepared.sides;
            pair.areas = prepared.areas;
            pair.key = std::move(keys[partner]);
            if (wantsFacts) pair.facts = ReadCaptionFacts(partner);
            return;
        }
        pair.chosen = -1; // a partner that cannot be shown leaves the picture alone
    }
    result = PreparePicture(request);
}

void LookAhead::Start(std::string entry, int sequenceIndex, int historyPos,
                      std::optional<PictureRequest> request, bool wantsFacts,
                      std::optional<PairingJob> pairing) {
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
    job->pairing = std::move(pairing);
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
    for (const auto& job : {next_, aside_}) {
        if (!job) continue;
        job->sequenceIndex = edit.Follow(job->sequenceIndex);
        // A partner that left is shown all the same; it is no longer the order's to take.
        if (job->pairing)
            for (int& index : job->pairing->indices)
                index = PartnerPlaceAfter(edit, index);
    }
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
