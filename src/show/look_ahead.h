#pragma once
// The look-ahead worker: prepares the picture of the next tick on a thread of
// its own while the current one is on screen, and says on the event loop
// when it is ready.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imaging/portrait_pair.h"
#include "imaging/prepare_picture.h"
#include "show/caption_facts.h"
#include "show/hidden_pictures.h"
#include "show/list_edit.h"
#include "ui/event_loop.h"

namespace orvel {

// A portrait's partner, looked for among the entries the show brings next
// and prepared beside it on the worker (portrait_pairs.h).
struct PairingJob {
    // The entries that may stand beside the picture, nearest first, and their
    // places in the list, which the chooser takes.
    std::vector<std::string> candidates;
    std::vector<int> indices;
    // candidates[0] is the partner already: the show steps through a pair it showed.
    bool fixed = false;
    // Written by the worker: the partner's place in `candidates` (-1: the
    // picture stands alone), its caption facts and key, and where the halves lie.
    int chosen = -1;
    CaptionFacts facts;
    std::optional<std::string> key;
    PairCells sides;
    std::array<TRect, 2> areas;

    const std::string* Partner() const {
        return chosen >= 0 ? &candidates[std::size_t(chosen)] : nullptr;
    }
};

// One chosen entry and its preparation. The worker only reads `request` and
// writes `result` and `facts`, then sets `done`; the main thread reads
// them once it has joined the worker.
struct PictureJob {
    std::string entry;
    int sequenceIndex = -1;
    // Where the entry stands in the history when the show steps through it, else -1.
    int historyPos = -1;
    PictureRequest request;
    PreparedPicture result;
    // The caption's metadata tokens, read beside the decoding when the caption shows them.
    bool wantsFacts = false;
    CaptionFacts facts;
    // Checked before decoding: a hidden picture comes out as one that cannot
    // be opened. Its key is read when the list has entries or `wantsKey`.
    std::shared_ptr<HiddenPictures> hidden;
    bool wantsKey = false;
    std::optional<std::string> key;
    // Set when portraits are paired; the worker fills in the partner.
    std::optional<PairingJob> pairing;
    std::atomic<bool> done{false};
    std::thread worker;

    ~PictureJob() {
        if (worker.joinable()) worker.join();
    }
    bool Done() const { return done.load(std::memory_order_acquire); }
    void Prepare();

  private:
    // The picture beside its partner when it is a portrait that has one, else alone.
    void PrepareWithPartner();
};

class LookAhead {
  public:
    // `loop` is where the worker reports.
    explicit LookAhead(EventLoop& loop) : loop_(loop) {}
    LookAhead(const LookAhead&) = delete;
    LookAhead& operator=(const LookAhead&) = delete;

    // Runs on the loop when the next picture's preparation has finished, if
    // it is still the next one then.
    std::function<void()> OnReady;
    // The hidden pictures each preparation passes over (none: all shown), and
    // whether it reads the picture's key even when none is hidden.
    std::shared_ptr<HiddenPictures> Hidden;
    bool WantsKeys = false;

    // The next tick's picture, chosen and being prepared; none if not chosen.
    const PictureJob* Next() const { return next_.get(); }
    // True when the next tick's picture is chosen and prepared.
    bool Ready() const { return next_ && next_->Done(); }

    // Makes `entry` the next picture and starts preparing it by `request`;
    // without a request the entry cannot be opened, and the job is done at
    // once with that error. With `pairing`, a portrait gets a partner.
    void Start(std::string entry, int sequenceIndex, int historyPos,
               std::optional<PictureRequest> request, bool wantsFacts,
               std::optional<PairingJob> pairing = std::nullopt);
    // Hands over the next picture once Ready, its worker joined.
    std::shared_ptr<PictureJob> TakeReady();
    // Forgets the next picture.
    void Clear() { next_.reset(); }

    // The picture list changed (list_edit.h): the chosen pictures take their
    // new places in list order; one that left the list is forgotten, the
    // next one too, which makes Follow return true.
    bool Follow(const ListEdit& edit);

    // While the show steps back through pictures it showed, a new choice
    // already made waits aside; TakeUpSetAside makes it the next picture
    // again once the show is back at the newest.
    void SetAside();
    bool TakeUpSetAside();

  private:
    EventLoop& loop_;
    std::shared_ptr<PictureJob> next_;
    std::shared_ptr<PictureJob> aside_;
    // Preparations the show stepped away from, kept until their workers end.
    std::vector<std::shared_ptr<PictureJob>> dropped_;
};

} // namespace orvel
