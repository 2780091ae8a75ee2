/*
 * Keeps the settings' picture list in step with the folders it is expanded from. The constructor
 * lists the entries once to learn their folders and watches each one while watches last. Changes
 * are read on the loop: they drop stale dates and, when they can change the list, start a
 * quiet-period timer whose end expands the entries again. Folders without a watch are listed again
 * on a second timer, whose interval grows with what such a look costs. Each new expansion is
 * compared with the old list by EditBetween; a changed list replaces the old one, and the edit
 * goes to the handler.
 */
#include "show/picture_library.h"

#include <algorithm>
#include <chrono>

#include "imaging/picture_formats.h"
#include "os/library_output.h"

namespace orvel {
namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

std::uint32_t LookIntervalMs(double lookSeconds, double listingSeconds) {
    // Written this way so that a zero, negative or NaN listing time also falls back to the longest
    // interval.
    if (!(listingSeconds > 0)) return kLongestLookMs;
    // For example, a 0.5 s look against a 2 s listing gives 900000 ms before the clamp.
    const double ms = 3600e3 * lookSeconds / listingSeconds;
    return std::uint32_t(std::clamp(ms, double(kShortestLookMs), double(kLongestLookMs)));
}

PictureLibrary::PictureLibrary(TextList& pictures, TextList entries, const FolderScan& scan,
                               std::unique_ptr<FolderWatch> watch, EditHandler onEdit,
                               EventLoop& loop)
    : FPictures(pictures), FOnEdit(std::move(onEdit)), FEntries(std::move(entries)), FScan(scan),
      FWatch(std::move(watch)), FLoop(loop), FQuiet(loop), FLook(loop) {
    FQuiet.SetEnabled(false);
    FQuiet.SetInterval(kQuietMs);
    FQuiet.OnTimer = [this] { Settle(); };
    FLook.SetEnabled(false);
    FLook.OnTimer = [this] { LookAgain(); };
    // The id is kept so the destructor can drop the descriptor from the loop.
    if (FWatch) FWatchId = FLoop.WatchDescriptor(FWatch->Descriptor(), [this] { ReadChanges(); });
    // The list was just made: its folders are all this listing is for, and
    // by date taken, reading every date again would double the start-up.
    FScan.dates = &FDates;
    Expand(FScan.order == FolderScan::Order::DateTaken);
    // Set after the first expansion, so its new watches do not start a gather while the object is
    // being built.
    FStarted = true;
}

PictureLibrary::~PictureLibrary() {
    if (FWatchId) FLoop.UnwatchDescriptor(FWatchId);
}

std::size_t PictureLibrary::UnwatchedFolders() const {
    return std::size_t(
        std::ranges::count_if(FFolders, [](const auto& f) { return !f.second.watched; }));
}

bool PictureLibrary::Counts(const FolderChange& change) const {
    using Kind = FolderChange::Kind;
    switch (change.kind) {
    case Kind::FileIn:
    case Kind::FileOut:
        // Only a picture's name can change the list; anything of a known
        // format may be one, the folder masks being among them.
        return PictureFormats::find(PictureFormats::extensionOf(change.name)) != nullptr;
    case Kind::FolderIn:
    case Kind::FolderOut:
        // Folder changes count only when subfolders are scanned, and never for names starting with
        // a dot.
        return FScan.subfolders && !change.name.starts_with('.');
    case Kind::FolderGone:
    case Kind::Overflow:
        return true;
    }
    // Reached only by a kind not listed above, which is taken to count.
    return true;
}

void PictureLibrary::ReadChanges() {
    FChanges.clear();
    FWatch->Read(FChanges);
    bool counts = false;
    for (const FolderChange& change : FChanges) {
        // A folder whose watch ended is watched afresh if it is listed again.
        if (change.kind == FolderChange::Kind::FolderGone) FFolders.erase(change.folder);
        ForgetDates(change);
        // Short-circuits once true, but ForgetDates still runs for every change.
        counts = counts || Counts(change);
    }
    if (counts) Gather();
}

void PictureLibrary::ForgetDates(const FolderChange& change) {
    if (FDates.empty()) return;
    using Kind = FolderChange::Kind;
    switch (change.kind) {
    case Kind::FileIn:
    case Kind::FileOut:
        FDates.erase(change.folder + change.name);
        return;
    case Kind::FolderIn:
    case Kind::FolderOut:
    case Kind::FolderGone: {
        // A folder that came or went is matched with a trailing separator, so "a" does not match
        // "ab". A gone folder's own path serves as the prefix.
        const std::string below = change.kind == Kind::FolderGone
                                      ? change.folder
                                      : change.folder + change.name + kPathSeparator;
        std::erase_if(FDates,
                      [&below](const auto& known) { return known.first.starts_with(below); });
        return;
    }
    case Kind::Overflow:
        FDates.clear();
        return;
    }
}

void PictureLibrary::Gather() {
    const std::uint32_t now = FLoop.Now();
    if (!FQuiet.Enabled()) {
        FGatherStart = now;
    } else if (now - FGatherStart + kQuietMs > kLongestGatherMs) {
        return; // a steady stream is taken up all the same, when the timer ends
    }
    FQuiet.SetEnabled(false);
    // Turning the timer off and on again restarts its count.
    FQuiet.SetEnabled(true); // a full quiet period from now
}

void PictureLibrary::Settle() {
    FQuiet.SetEnabled(false);
    Expand();
}

void PictureLibrary::LookAgain() {
    const auto start = std::chrono::steady_clock::now();
    bool changed = false;
    for (const auto& [path, folder] : FFolders) {
        if (folder.watched) continue;
        const FolderListing listing = ListFolder(path);
        // A folder that cannot be opened counts as changed.
        if (!listing.opened || ListingMark(listing) != folder.mark) changed = true;
    }
    const double seconds = SecondsSince(start);
    if (changed) Expand();
    // Expand may have turned the look timer off through Follow, so it is timed again only while it
    // still runs.
    if (FLook.Enabled()) FLook.SetInterval(LookIntervalMs(seconds, FListingSeconds));
}

void PictureLibrary::Expand(bool learnOnly) {
    const auto start = std::chrono::steady_clock::now();
    TextList fresh;
    std::vector<ListedFolder> listed;
    FolderScan scan = FScan;
    if (learnOnly) scan.order = FolderScan::Order::Listing;
    ExpandPictureEntries(FEntries, scan, fresh, &listed);
    // Timed only once, on the first expansion. The floor keeps it nonzero, so it is not timed
    // again and LookIntervalMs gets a positive divisor.
    if (FListingSeconds == 0) FListingSeconds = std::max(SecondsSince(start), 1e-6);
    if (learnOnly) {
        Follow(listed);
        return;
    }
    const ListEdit edit = EditBetween(FPictures, fresh);
    if (!edit.Unchanged()) {
        // The list is replaced before the handler runs, so the handler sees the new list beside
        // the edit.
        FPictures = std::move(fresh);
        ++FUpdates;
        if (FOnEdit) FOnEdit(edit);
    }
    Follow(listed);
}

void PictureLibrary::Follow(const std::vector<ListedFolder>& listed) {
    std::unordered_map<std::string, Folder> folders;
    folders.reserve(listed.size());
    bool newWatches = false;
    for (const ListedFolder& each : listed) {
        Folder& folder = folders[each.path];
        folder.mark = each.mark;
        if (const auto known = FFolders.find(each.path); known != FFolders.end()) {
            folder.watched = known->second.watched;
            // Each known folder is taken out, so what remains in FFolders afterwards is exactly
            // the folders no longer listed.
            FFolders.erase(known);
            continue;
        }
        // Once the limit is hit, no more watches are tried. Later new folders stay unwatched and
        // fall to the look timer.
        if (!FWatch || FLimitReached) continue;
        switch (FWatch->Watch(each.path)) {
        case FolderWatch::Outcome::Watching:
            folder.watched = newWatches = true;
            break;
        case FolderWatch::Outcome::LimitReached:
            FLimitReached = true;
            WriteLogLine("folder watch: the user's watches are used up; " + each.path +
                         " and the folders after it are looked at now and then instead");
            break;
        case FolderWatch::Outcome::Unseen:
            break;
        }
    }
    // Folders no longer listed are no longer watched.
    for (const auto& [path, folder] : FFolders)
        if (folder.watched && FWatch) FWatch->Unwatch(path);
    FFolders = std::move(folders);
    // Pictures that came into a new folder between its listing and its watch
    // are found by one more listing once the folder is quiet.
    if (newWatches && FStarted) Gather();
    const std::size_t unwatched = UnwatchedFolders();
    // The timer is touched only when it must switch on or off. A timer already running keeps its
    // measured interval.
    if ((unwatched > 0) == FLook.Enabled()) return;
    // Until a look has been timed, it is taken to cost its share of the listing.
    FLook.SetInterval(LookIntervalMs(FListingSeconds * double(unwatched) / double(FFolders.size()),
                                     FListingSeconds));
    FLook.SetEnabled(unwatched > 0);
}

std::unique_ptr<PictureLibrary>
FollowPictureFolders(TSaverData& data, PictureLibrary::EditHandler onEdit, EventLoop& loop) {
    // Without watching turned on or a settings file to read the entries from, nothing follows the
    // folders.
    if (!data.Setting.WatchFolders || !data.SettingFile) return nullptr;
    return std::make_unique<PictureLibrary>(
        data.Setting.Pictures, SectionEntries(*data.SettingFile, "Pictures", data.Place),
        FolderScan::Of(data.Setting), OpenFolderWatch(), std::move(onEdit), loop);
}

} // namespace orvel
