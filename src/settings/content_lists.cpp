#include "settings/content_lists.h"

#include "platform/date_taken.h"
#include "platform/folder_listing.h"
#include "platform/ini_document.h"
#include "platform/natural_order.h"
#include "platform/picture_formats.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace orvel {

PictureListBuilder::PictureListBuilder(TextList& pictures) : fList(pictures) {
    fFolded.reserve(pictures.size());
    for (const std::string& text : pictures)
        fFolded.insert(FoldCase(text));
}

void PictureListBuilder::Append(const std::string& path) {
    fList.push_back(path);
    fFolded.insert(FoldCase(path));
}

bool PictureListBuilder::AppendUnlessListed(const std::string& path) {
    if (!fFolded.insert(FoldCase(path)).second) return false;
    fList.push_back(path);
    return true;
}

bool ResolveEntry(std::string& entry, const TSaverPlace& place) {
    // "**" stands for "=", which a key cannot hold; "***" is "=*".
    for (std::size_t at = entry.find("**"); at != std::string::npos; at = entry.find("**", at + 1))
        entry.replace(at, 2, 1, '=');
    // A NUL would end the path early when the file is opened: never a usable entry.
    if (entry.empty() || entry.find('\0') != std::string::npos) return false;
    if (entry.find("://") != std::string::npos) return true;
    if (EndsWithSeparator(entry)) return true;
    if (FileExists(entry)) return true;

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
    scan.allFormats = setting.FolderFormats;
    scan.subfolders = setting.Subfolders;
    scan.order = setting.FolderOrder == 1   ? Order::Name
                 : setting.FolderOrder == 2 ? Order::DateTaken
                                            : Order::Listing;
    return scan;
}

namespace {

// The pictures below one folder entry, in the order of the walk.
class FolderWalk {
  public:
    explicit FolderWalk(const FolderScan& scan) : scan_(scan) {}

    void Walk(const std::string& prefix, int level) {
        FolderListing listing = ListFolder(prefix);
        // A folder seen before (through a link, or a link back up) is not walked again.
        if (!listing.opened || !walked_.emplace(listing.device, listing.inode).second) return;
        const std::size_t first = found.size();
        TakePictures(listing.files, prefix);
        if (scan_.order == FolderScan::Order::Name)
            std::sort(found.begin() + std::ptrdiff_t(first), found.end(),
                      [cut = prefix.size()](const std::string& a, const std::string& b) {
                          return NaturalLess(std::string_view(a).substr(cut),
                                             std::string_view(b).substr(cut));
                      });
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
        for (const PictureFormat& format : PictureFormats::all()) {
            if (format.folderMask.empty()) continue;
            for (const std::string& name : names)
                if (MatchesMask(name, format.folderMask)) found.push_back(prefix + name);
        }
    }

    const FolderScan& scan_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> walked_;
};

// Oldest first; pictures whose date cannot be read go last. Equal dates keep
// an order that does not depend on the folder listing.
void SortByDateTaken(TextList& paths) {
    std::vector<std::pair<std::optional<DateTaken>, std::size_t>> keys;
    keys.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        keys.emplace_back(pictureDateTaken(paths[i]), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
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

void AddFolderPictures(const std::string& folder, PictureListBuilder& pictures,
                       const FolderScan& scan) {
    if (!FolderExists(folder)) return;
    FolderWalk walk(scan);
    walk.Walk(WithTrailingSeparator(folder), 0);
    if (scan.order == FolderScan::Order::DateTaken) SortByDateTaken(walk.found);
    for (const std::string& path : walk.found)
        pictures.AppendUnlessListed(path);
}

void ReadContentSection(const IniFile& file, std::string_view section, TextList& target,
                        const TSaverPlace& place, bool isPictureList, const FolderScan& scan) {
    PictureListBuilder pictures(target);
    file.VisitSection(section, [&](const std::string& key) {
        std::string entry = key;
        if (!ResolveEntry(entry, place)) return;
        if (!file.ReadBool(section, key, true)) return;
        if (isPictureList && FolderExists(entry)) {
            AddFolderPictures(entry, pictures, scan);
            return;
        }
        pictures.Append(entry);
    });
}

} // namespace orvel
