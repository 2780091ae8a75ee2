#pragma once
// Pictures prepared in helper processes. A decoder library's fault on a
// stranger's picture must not reach the process that owns the screen, and a
// file that makes a decoder spin must not hold up the show: each picture is
// prepared in a confined helper (see os/helper_process.h) that the saver
// starts, keeps for the next picture, and ends when it outruns its deadline.
// The helper gets the open file and returns the prepared pixels in sealed
// shared memory.

#include "imaging/picture_facts.h"
#include "imaging/prepare_picture.h"
#include "os/helper_process.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace orvel {

// How long preparing a picture of `pixels` pixels (as its header declares
// them; 0 when unknown) may take, from the moment the helper has the file.
int PreparationDeadlineMs(std::uint64_t pixels);
// How long a helper may take to take up a file (start, map, read the header).
int TakeUpDeadlineMs();

class PictureHelpers {
  public:
    // `program`: the helper program's path.
    explicit PictureHelpers(std::string program);
    ~PictureHelpers();
    PictureHelpers(const PictureHelpers&) = delete;
    PictureHelpers& operator=(const PictureHelpers&) = delete;

    // Any thread; each call has a helper of its own while it runs. A file
    // that outruns its deadline, or whose helper dies, is Corrupt, with the
    // reason said once on the standard error as "NAME: REASON".
    PreparedPicture Prepare(const PictureRequest& request);

    // The metadata of the picture file `path` (readPictureFacts), parsed in a
    // helper; none of it when the helper fails or is late, with the reason
    // said once. No file's time stands in for a missing date here.
    PictureFacts ReadFacts(const std::string& path);

    // Whether a helper starts and confines itself; the installing code asks
    // once before installing.
    bool Works();
    // Helpers alive, waiting between pictures (tests see a crashed one go).
    std::size_t Waiting() const;
    // The pids of waiting helpers (tests end one to see it replaced).
    std::vector<long long> WaitingPids() const;

  private:
    std::unique_ptr<HelperProcess> Take();
    // A helper that has `request` and the file `descriptor`; a fresh one
    // where the one waiting has died. None when no helper starts.
    std::unique_ptr<HelperProcess> Hand(std::span<const std::uint8_t> request, int descriptor);
    void GiveBack(std::unique_ptr<HelperProcess> helper);

    std::string program_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<HelperProcess>> waiting_;
};

// Installs `helpers` (null: prepare in this process) for PreparePicture and
// returns the ones before. Installed before any picture worker runs.
PictureHelpers* InstallPictureHelpers(PictureHelpers* helpers);
PictureHelpers* InstalledPictureHelpers();

// What a picture helper may use once confined (os/helper_process.h).
HelperLimits PictureHelperLimits();

// The helper program's body, once it is confined: serves the saver's
// pictures until the saver closes its end. Returns the exit status.
int ServePictures();

} // namespace orvel
