#include "settings/content_lists.h"

#include "platform/ini_document.h"
#include "platform/picture_formats.h"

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

void AddFolderPictures(const std::string& folder, PictureListBuilder& pictures) {
    if (!FolderExists(folder)) return;
    const std::string prefix = WithTrailingSeparator(folder);
    TextList names;
    for (const PictureFormat& format : PictureFormats::all()) {
        if (format.folderMask.empty()) continue;
        FindFiles(prefix, format.folderMask, names, true);
        for (const std::string& name : names)
            pictures.AppendUnlessListed(prefix + name);
    }
}

void ReadContentSection(const IniFile& file, std::string_view section, TextList& target,
                        const TSaverPlace& place, bool isPictureList) {
    PictureListBuilder pictures(target);
    file.VisitSection(section, [&](const std::string& key) {
        std::string entry = key;
        if (!ResolveEntry(entry, place)) return;
        if (!file.ReadBool(section, key, true)) return;
        if (isPictureList && FolderExists(entry)) {
            AddFolderPictures(entry, pictures);
            return;
        }
        pictures.Append(entry);
    });
}

} // namespace orvel
