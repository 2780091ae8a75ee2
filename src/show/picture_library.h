#pragma once
// The picture list kept current while the show runs (WatchFolders): pictures
// written into a listed folder, or into its sub-folders when those are
// walked, join the list where the folder order puts them, and pictures taken
// away leave it, without a restart.
//
// The folder watch (os/folder_watch.h) says that something changed; the list
// is then expanded again from its entries and compared with the one the show
// holds (list_edit.h). Changes are gathered until the folders have been
// quiet for a moment, so a thousand pictures copied in are one change of
// the list. Folders the watch cannot follow (a network mount, the user's
// watches used up) are looked at again now and then instead, so seldom that
// all those looks cost no more in an hour than the start-up listing once.
// With nothing changing, the library wakes nothing but those looks.
//
// Threads: main thread only; the watch's descriptor and the timers are served
// by the loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "os/folder_watch.h"
#include "settings/content_lists.h"
#include "show/list_edit.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

namespace orvel {

// How long the folders must have been quiet before a change is taken up, and
// how long a stream of changes is gathered at most.
inline constexpr std::uint32_t kQuietMs = 500;
inline constexpr std::uint32_t kLongestGatherMs = 1500;
// The looks at unwatched folders: never more often than this.
inline constexpr std::uint32_t kShortestLookMs = 60 * 1000;
inline constexpr std::uint32_t kLongestLookMs = 60 * 60 * 1000;

// The time between looks at the unwatched folders when a look takes
// `lookSeconds` and the start-up listing took `listingSeconds`: the looks of
// an hour together cost at most one listing.
std::uint32_t LookIntervalMs(double lookSeconds, double listingSeconds);

class PictureLibrary {
  public:
    // Called after the list changed, with how; the list holds its new texts.
    using EditHandler = std::function<void(const ListEdit&)>;

    // Follows `pictures`, expanded from `entries` (SectionEntries of the
    // picture section) as `scan` says, telling `onEdit` of each change. Lists
    // the folders once now to learn which to watch, and takes up what changed
    // since the list was made. `watch` null: every folder is looked at now
    // and then.
    PictureLibrary(TextList& pictures, TextList entries, const FolderScan& scan,
                   std::unique_ptr<FolderWatch> watch, EditHandler onEdit,
                   EventLoop& loop = EventLoop::Main());
    ~PictureLibrary();
    PictureLibrary(const PictureLibrary&) = delete;
    PictureLibrary& operator=(const PictureLibrary&) = delete;

    // What the loop calls: changes can be read; the folders have been quiet;
    // time to look at the unwatched folders.
    void ReadChanges();
    void Settle();
    void LookAgain();

    // How many folders are followed by looking again, and how often.
    std::size_t UnwatchedFolders() const;
    std::uint32_t LookMs() const { return FLook.Enabled() ? FLook.Interval() : 0; }
    // How many times the list has changed.
    int Updates() const { return FUpdates; }
    bool Gathering() const { return FQuiet.Enabled(); }

  private:
    struct Folder {
        std::uint64_t mark = 0;
        bool watched = false;
    };
    // Expands the entries again, hands the show the change and follows the
    // folders listed. `learnOnly`: only the folders are wanted.
    void Expand(bool learnOnly = false);
    // Dates read before that may no longer be those of the files `change` names.
    void ForgetDates(const FolderChange& change);
    void Follow(const std::vector<ListedFolder>& listed);
    // A change that counts: gathered, taken up once the folders are quiet.
    void Gather();
    bool Counts(const FolderChange& change) const;

    TextList& FPictures;
    const EditHandler FOnEdit;
    const TextList FEntries;
    FolderScan FScan;
    DateTakenCache FDates;
    std::unique_ptr<FolderWatch> FWatch;
    EventLoop& FLoop;
    int FWatchId = 0;
    TTimer FQuiet, FLook;
    std::uint32_t FGatherStart = 0;
    std::unordered_map<std::string, Folder> FFolders;
    bool FLimitReached = false;
    bool FStarted = false;
    double FListingSeconds = 0; // the first listing's, which stands for start-up's
    int FUpdates = 0;
    std::vector<FolderChange> FChanges; // kept for its room
};

// The library of the loaded settings when they ask for one (WatchFolders),
// else null.
std::unique_ptr<PictureLibrary> FollowPictureFolders(TSaverData& data,
                                                     PictureLibrary::EditHandler onEdit,
                                                     EventLoop& loop = EventLoop::Main());

} // namespace orvel
