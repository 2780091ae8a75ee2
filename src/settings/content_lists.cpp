/*
 * Turns settings sections into content lists: each key is un-escaped and resolved to a usable
 * path, picture-list folder entries are walked and their pictures appended, and other entries are
 * appended as they stand. PictureListBuilder pairs the target list it refers to with a case-blind
 * hash index, open-addressed with linear probing. FolderWalk either hands each folder's pictures
 * to the builder at once or, for date order, gathers them all for SortByDateTaken and one batched
 * append.
 */
#include "settings/content_lists.h"

#include "base/natural_order.h"
#include "config/ini_document.h"
#include "imaging/date_taken.h"
#include "imaging/picture_formats.h"
#include "os/folder_listing.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace orvel {

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// 64-bit FNV-1a over the folded letters, its halves folded to 32 bits.
std::uint32_t CaseBlindHash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 0x100000001b3u;
    return std::uint32_t(hash ^ (hash >> 32));
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Only ASCII letters are folded; any other byte, UTF-8 sequences included, must match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

} // namespace

PictureListBuilder::PictureListBuilder(TextList& pictures) : fList(pictures) {
    // The table is sized for the whole list before indexing, so no grow happens inside this loop.
    // An empty list leaves the table empty until MakeRoom asks for room.
    GrowIndex(fList.size());
    for (std::size_t i = 0; i < fList.size(); ++i) {
        const std::uint32_t hash = CaseBlindHash(fList[i]);
        Slot& slot = Find(fList[i], hash);
        // An earlier equal text stays the one found.
        if (slot.position != 0) continue;
        // Positions are stored one higher so that zero can mark an empty slot; list index 0
        // becomes position 1.
        slot = {hash, std::uint32_t(i + 1)};
        ++fIndexed;
    }
}

PictureListBuilder::Slot& PictureListBuilder::Find(std::string_view text, std::uint32_t hash) {
    const std::size_t mask = fSlots.size() - 1;
    // Linear probing starts at the hash's low bits. The table stays at most half full, so an empty
    // slot ends the search. The stored hash is compared first, which skips most text comparisons.
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = fSlots[at];
        if (slot.position == 0) return slot;
        if (slot.hash == hash && SameIgnoringCase(fList[slot.position - 1], text)) return slot;
    }
}

void PictureListBuilder::MakeRoom(std::size_t more) {
    if (fList.capacity() < fList.size() + more)
        fList.reserve(std::max(fList.size() + more, 2 * fList.capacity()));
    // fIndexed counts only indexed texts; repeats kept by Append are not in the table and use no
    // slot.
    GrowIndex(fIndexed + more);
}

void PictureListBuilder::GrowIndex(std::size_t needed) {
    if (2 * needed <= fSlots.size()) return;
    // Grows by doubling from at least 64 slots. For 40 texts, 64 is too small (80 > 64), so the
    // table gets 128.
    std::size_t size = std::max<std::size_t>(64, fSlots.size());
    while (2 * needed > size)
        size *= 2;
    // Each entry is placed again from its stored hash, because the new mask picks a different
    // start slot; the texts are not hashed again.
    std::vector<Slot> old(size);
    old.swap(fSlots);
    const std::size_t mask = fSlots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position == 0) continue;
        std::size_t at = slot.hash & mask;
        while (fSlots[at].position != 0)
            at = (at + 1) & mask;
        fSlots[at] = slot;
    }
}

void PictureListBuilder::Insert(std::string&& path, std::uint32_t hash, Slot& slot) {
    fList.push_back(std::move(path));
    // The list's new size is the position of the text just pushed, following the plus-one rule.
    slot = {hash, std::uint32_t(fList.size())};
    ++fIndexed;
}

void PictureListBuilder::Append(std::string path) {
    // Room is made before Find because only MakeRoom replaces the table, and a replacement after
    // Find would leave the slot reference dangling.
    MakeRoom(1);
    const std::uint32_t hash = CaseBlindHash(path);
    Slot& slot = Find(path, hash);
    if (slot.position == 0) {
        Insert(std::move(path), hash, slot);
        return;
    }
    // Listed already: kept all the same, the index still finding the first.
    fList.push_back(std::move(path));
}

bool PictureListBuilder::AppendUnlessListed(std::string path) {
    // Uses the batch form with a one-element array; the list growing is the only sign that the
    // path was new.
    std::string one[] = {std::move(path)};
    const std::size_t before = fList.size();
    AppendUnlessListed(one);
    return fList.size() != before;
}

void PictureListBuilder::AppendUnlessListed(std::span<std::string> paths) {
    MakeRoom(paths.size());
    std::vector<std::uint32_t> hashes(paths.size());
    // The mask is taken after MakeRoom; Insert never grows the table, so the mask holds for the
    // whole batch.
    const std::size_t mask = fSlots.size() - 1;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        hashes[i] = CaseBlindHash(paths[i]);
        // Fetching every path's home slot first lets these memory loads overlap before the probes
        // below wait on them.
        __builtin_prefetch(&fSlots[hashes[i] & mask], 1);
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Slot& slot = Find(paths[i], hashes[i]);
        // Paths already listed, repeats within this batch included, are left unmoved in `paths`.
        if (slot.position == 0) Insert(std::move(paths[i]), hashes[i], slot);
    }
}

bool ResolveEntry(std::string& entry, const TSaverPlace& place) {
    // "**" stands for "=", which a key cannot hold; "***" is "=*".
    for (std::size_t at = entry.find("**"); at != std::string::npos; at = entry.find("**", at + 1))
        entry.replace(at, 2, 1, '=');
    // A NUL would end the path early when the file is opened: never a usable entry.
    if (entry.empty() || entry.find('\0') != std::string::npos) return false;
    // Web addresses, folder entries and files present where written are kept unchanged.
    if (entry.find("://") != std::string::npos) return true;
    if (EndsWithSeparator(entry)) return true;
    if (FileExists(entry)) return true;

    // For a missing "/old/a.jpg", "a.jpg" is tried beside the executable, then in the resource
    // folder's sample folder; the first one found replaces the entry.
    const std::string name(FileNamePart(entry));
    if (std::string beside = place.ExeFolder + name; FileExists(beside)) {
        entry = std::move(beside);
        return true;
    }
    if (std::string sample = place.ResourceFolder + "sample" + kPathSeparator + name;
        FileExists(sample)) {
        entry = std::move(sample);
        return true;
    }
    return false;
}

FolderScan FolderScan::Of(const TSaverSetting& setting) {
    FolderScan scan;
    // Any FolderOrder other than 1 or 2 gives listing order. `dates` stays null, so a date walk
    // reads every date unless the caller sets a cache.
    scan.allFormats = setting.FolderFormats;
    scan.subfolders = setting.Subfolders;
    scan.order = setting.FolderOrder == 1   ? Order::Name
                 : setting.FolderOrder == 2 ? Order::DateTaken
                                            : Order::Listing;
    return scan;
}

namespace {

// The pictures below one folder entry, in the order of the walk. With
// `pictures`, each folder's pictures go to the list as soon as they are
// ordered, so `found` stays as small as one folder; without, they gather in
// `found` for an order of the whole walk.
class FolderWalk {
  public:
    FolderWalk(const FolderScan& scan, PictureListBuilder* pictures,
               std::vector<ListedFolder>* listed)
        : scan_(scan), pictures_(pictures), listed_(listed) {}

    // Walks depth-first from `prefix`, which ends with a separator. Level 0 is the entry itself,
    // and sub-folders below kMostFolderLevels are not entered.
    void Walk(const std::string& prefix, int level) {
        FolderListing listing = ListFolder(prefix);
        // A folder seen before (through a link, or a link back up) is not walked again.
        if (!listing.opened || !walked_.emplace(listing.device, listing.inode).second) return;
        if (listed_) listed_->push_back({prefix, ListingMark(listing)});
        const std::size_t first = found.size();
        TakePictures(listing.files, prefix);
        if (scan_.order == FolderScan::Order::Name)
            std::sort(found.begin() + std::ptrdiff_t(first), found.end(),
                      [cut = prefix.size()](const std::string& a, const std::string& b) {
                          return NaturalLess(std::string_view(a).substr(cut),
                                             std::string_view(b).substr(cut));
                      });
        if (pictures_) {
            pictures_->AppendUnlessListed(found);
            found.clear();
        }
        if (!scan_.subfolders || level >= kMostFolderLevels) return;
        TextList& folders = listing.folders;
        std::erase_if(folders, [](const std::string& name) { return name.starts_with('.'); });
        if (scan_.order != FolderScan::Order::Listing)
            std::sort(folders.begin(), folders.end(), NaturalLess);
        for (const std::string& name : folders)
            Walk(prefix + name + kPathSeparator, level + 1);
    }

    TextList found;

  private:
    void TakePictures(const TextList& names, const std::string& prefix) {
        if (scan_.allFormats) {
            for (const std::string& name : names)
                if (PictureFormats::find(PictureFormats::extensionOf(name)))
                    found.push_back(prefix + name);
            return;
        }
        // Classic expansion goes format by format, so all of one mask's matches come before the
        // next mask's. A name matching two masks is gathered twice, and the builder's test drops
        // the second copy.
        for (const PictureFormat& format : PictureFormats::all()) {
            if (format.folderMask.empty()) continue;
            for (const std::string& name : names)
                if (MatchesMask(name, format.folderMask)) found.push_back(prefix + name);
        }
    }

    const FolderScan& scan_;
    PictureListBuilder* pictures_;
    std::vector<ListedFolder>* listed_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> walked_;
};

// Oldest first; pictures whose date cannot be read go last. Equal dates keep
// an order that does not depend on the folder listing.
void SortByDateTaken(TextList& paths, DateTakenCache* dates) {
    // Each key pairs the date, or nothing when it cannot be read, with the path's index, so each
    // path is moved only once, after sorting.
    std::vector<std::pair<std::optional<DateTaken>, std::size_t>> keys;
    keys.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!dates) {
            keys.emplace_back(pictureDateTaken(paths[i]), i);
            continue;
        }
        // try_emplace inserts an empty date for a new path and the read then fills it in, so a
        // path cached as unreadable is not read again.
        const auto [known, isNew] = dates->try_emplace(paths[i]);
        if (isNew) known->second = pictureDateTaken(paths[i]);
        keys.emplace_back(known->second, i);
    }
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        // A missing date sorts after any present one; two missing or two equal dates fall back to
        // natural path order.
        if (a.first != b.first) return a.first && (!b.first || *a.first < *b.first);
        return NaturalLess(paths[a.second], paths[b.second]);
    });
    TextList sorted;
    sorted.reserve(paths.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(paths[key.second]));
    paths = std::move(sorted);
}

} // namespace

std::uint64_t ListingMark(const FolderListing& listing) {
    // FNV-1a over the names, a NUL after each and one more between files and folders.
    std::uint64_t hash = 0xcbf29ce484222325u;
    const auto add = [&hash](std::string_view text) {
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
        // The extra multiply is the step for a NUL byte, whose XOR changes nothing, so "ab" then
        // "c" hashes differently from "a" then "bc".
        hash *= 0x100000001b3u;
    };
    for (const std::string& name : listing.files)
        add(name);
    // The empty name adds one more separator, so a name moving between files and folders changes
    // the mark.
    add({});
    for (const std::string& name : listing.folders)
        add(name);
    return hash;
}

void AddFolderPictures(const std::string& folder, PictureListBuilder& pictures,
                       const FolderScan& scan, std::vector<ListedFolder>* listed) {
    if (!FolderExists(folder)) return;
    // By date, the walk gets no builder and gathers the entry's pictures in `found`, so they are
    // sorted across all folders before one append.
    const bool byDate = scan.order == FolderScan::Order::DateTaken;
    FolderWalk walk(scan, byDate ? nullptr : &pictures, listed);
    walk.Walk(WithTrailingSeparator(folder), 0);
    if (!byDate) return;
    SortByDateTaken(walk.found, scan.dates);
    pictures.AppendUnlessListed(walk.found);
}

TextList SectionEntries(const IniFile& file, std::string_view section, const TSaverPlace& place) {
    TextList entries;
    file.VisitSection(section, [&](const std::string& key) {
        std::string entry = key;
        // The enabled flag is read by the original key, because ResolveEntry may rewrite `entry`;
        // ReadBool is reached only when resolution succeeds.
        if (ResolveEntry(entry, place) && file.ReadBool(section, key, true))
            entries.push_back(std::move(entry));
    });
    return entries;
}

void ExpandPictureEntries(std::span<const std::string> entries, const FolderScan& scan,
                          TextList& target, std::vector<ListedFolder>* listed) {
    PictureListBuilder pictures(target);
    for (const std::string& entry : entries) {
        // Entries that are not existing folders, web addresses included, go in through Append, so
        // repeats among them are kept.
        if (FolderExists(entry))
            AddFolderPictures(entry, pictures, scan, listed);
        else
            pictures.Append(entry);
    }
}

void ReadContentSection(const IniFile& file, std::string_view section, TextList& target,
                        const TSaverPlace& place, bool isPictureList, const FolderScan& scan) {
    TextList entries = SectionEntries(file, section, place);
    if (isPictureList) {
        ExpandPictureEntries(entries, scan, target);
        return;
    }
    // Other lists use the builder only to append, and Append keeps repeated entries.
    PictureListBuilder list(target);
    for (std::string& entry : entries)
        list.Append(std::move(entry));
}

} // namespace orvel
