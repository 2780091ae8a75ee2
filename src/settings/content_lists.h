#pragma once
// The five content lists built from the sections "Pictures", "Music", "Flash",
// "Video" and "Web". A key of such a section is one entry (a file, a folder
// ending with "\" or "/", or a web address containing "://"), "**" standing
// for "=" since a key ends at its first "="; its value is the enabled flag,
// a Boolean with default true.

#include "config/ini_file.h"
#include "imaging/date_taken.h"
#include "os/folder_listing.h"
#include "os/paths.h"
#include "settings/saver_setting.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvel {

// The picture list together with a case-blind index of its texts, so the
// duplicate test of folder expansion costs the same for the 100,000th picture
// as for the first. The index is an open-addressed table of text hashes and
// list positions: no folded copies, one memory access for most tests.
class PictureListBuilder {
  public:
    explicit PictureListBuilder(TextList& pictures);
    // Appends unconditionally (entries named by keys are not tested).
    void Append(std::string path);
    // Appends unless the list holds the same text, ASCII letter case ignored.
    bool AppendUnlessListed(std::string path);
    // The same for each of `paths` in turn (moved from). A folder's pictures
    // go together: the room is made once and the table's memory fetched for
    // all of them before the first is tested.
    void AppendUnlessListed(std::span<std::string> paths);

  private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = 0; // list position + 1; 0 for an empty slot
    };
    // The slot holding the text, or the empty slot where it would go.
    Slot& Find(std::string_view text, std::uint32_t hash);
    // Room for `more` texts in the list and the table.
    void MakeRoom(std::size_t more);
    // A table for `needed` texts, staying at most half full.
    void GrowIndex(std::size_t needed);
    // Appends `path`, whose hash is `hash`, at the empty slot `slot`.
    void Insert(std::string&& path, std::uint32_t hash, Slot& slot);

    TextList& fList;
    std::vector<Slot> fSlots; // a power of two in size, at most half full
    std::size_t fIndexed = 0;
};

// Un-escapes "**" and decides whether the entry is usable. A file that is not
// where the entry says is looked for as exe folder + its file-name part, then
// as resource folder + "sample/" + that part; the entry becomes the path found.
bool ResolveEntry(std::string& entry, const TSaverPlace& place);

// Dates taken that an earlier expansion read, by path: one that expands the
// same folders again reads only the pictures new to it.
using DateTakenCache = std::unordered_map<std::string, std::optional<DateTaken>>;

// How a folder entry of the picture list expands. The default is the classic
// expansion; the options (keys FolderFormats, Subfolders, FolderOrder) widen it.
struct FolderScan {
    enum class Order : std::uint8_t { Listing, Name, DateTaken };

    // Every format of the picture-format table instead of the folder masks.
    bool allFormats = false;
    // Sub-folders too, links followed; each folder is walked once, so a link
    // back up ends there. Folders whose names begin with "." are left out.
    bool subfolders = false;
    Order order = Order::Listing;
    // By date taken, the dates known already and where new ones are kept.
    DateTakenCache* dates = nullptr;

    static FolderScan Of(const TSaverSetting& setting);
};

// How deep below a folder entry sub-folders are walked.
inline constexpr int kMostFolderLevels = 32;

// A folder a picture expansion listed, and a mark of what it held then (its
// files' and sub-folders' names), so a later look can tell whether it changed.
struct ListedFolder {
    std::string path; // ending with a separator
    std::uint64_t mark = 0;
};
std::uint64_t ListingMark(const FolderListing& listing);

// Appends the pictures of `folder` (ending with a separator) that the list does
// not hold yet, letter case ignored. Classically: its ".jpg", then ".gif", then
// ".bmp" files, the folder masks of the picture-format table in its order, each
// group in listing order. With `scan.allFormats`, every file of a known format,
// in listing order. In listing order a folder's files come before its
// sub-folders; by name, each folder's files and sub-folders go in natural name
// order; by date taken, all pictures of the entry go by date, oldest first,
// equal dates in natural order of their paths.
// Each folder listed goes to `listed` when given.
void AddFolderPictures(const std::string& folder, PictureListBuilder& pictures,
                       const FolderScan& scan = {}, std::vector<ListedFolder>* listed = nullptr);

// The enabled, usable entries of one section, resolved, in the section's order.
TextList SectionEntries(const IniFile& file, std::string_view section, const TSaverPlace& place);

// Appends the picture list made of `entries` (as SectionEntries gives them):
// a folder expanded as `scan` says, anything else as it stands. Run again
// over the same entries, it gives the list as the folders hold it now.
void ExpandPictureEntries(std::span<const std::string> entries, const FolderScan& scan,
                          TextList& target, std::vector<ListedFolder>* listed = nullptr);

// Appends the enabled, usable entries of one section to `target`; the picture
// list (`isPictureList`) expands folder entries as `scan` says.
void ReadContentSection(const IniFile& file, std::string_view section, TextList& target,
                        const TSaverPlace& place, bool isPictureList, const FolderScan& scan = {});

} // namespace orvel
