#pragma once
// The five content lists built from the sections "Pictures", "Music", "Flash",
// "Video" and "Web". A key of such a section is one entry (a file, a folder
// ending with "\" or "/", or a web address containing "://"), "**" standing
// for "=" since a key ends at its first "="; its value is the enabled flag,
// a Boolean with default true.

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "settings/saver_setting.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace orvel {

// The picture list together with the case-blind set of its texts, so the
// duplicate test of folder expansion costs the same for the 30,000th picture
// as for the first.
class PictureListBuilder {
  public:
    explicit PictureListBuilder(TextList& pictures);
    // Appends unconditionally (entries named by keys are not tested).
    void Append(const std::string& path);
    // Appends unless the list holds the same text, ASCII letter case ignored.
    bool AppendUnlessListed(const std::string& path);

  private:
    TextList& fList;
    std::unordered_set<std::string> fFolded;
};

// Un-escapes "**" and decides whether the entry is usable. A file that is not
// where the entry says is looked for as exe folder + its file-name part, then
// as resource folder + "sample/" + that part; the entry becomes the path found.
bool ResolveEntry(std::string& entry, const TSaverPlace& place);

// Appends the ".jpg", then ".gif", then ".bmp" files of `folder` (ending with a
// separator) that the list does not hold yet, letter case ignored: the folder
// masks of the picture-format table, in its order.
void AddFolderPictures(const std::string& folder, PictureListBuilder& pictures);

// Appends the enabled, usable entries of one section to `target`; the picture
// list (`isPictureList`) expands folder entries.
void ReadContentSection(const IniFile& file, std::string_view section, TextList& target,
                        const TSaverPlace& place, bool isPictureList);

} // namespace orvel
