#include "app/hidden_commands.h"

#include "os/file_lock.h"
#include "os/library_output.h"
#include "os/paths.h"
#include "os/state_folder.h"
#include "show/hidden_pictures.h"

#include <cstdio>
#include <optional>

namespace orvel {
namespace {

constexpr const char* kUsage = "usage: orvelsaver --hidden | --unhide PATH|all";

int Unhide(const std::string& file, HiddenList& list, const std::string& what) {
    std::size_t taken = 0;
    if (what == "all") {
        taken = list.RemoveAll();
    } else {
        const std::string path = AbsolutePath(what);
        // By content first, so a picture moved since it was hidden is found;
        // the path kept serves for one that is gone or changed.
        if (const std::optional<std::string> key = PictureKey(path)) taken = list.RemoveKey(*key);
        if (taken == 0) taken = list.RemovePath(path);
        if (taken == 0) {
            WriteLogLine("not hidden: " + path);
            return 1;
        }
    }
    if (taken > 0 && !StoreHiddenList(file, list)) {
        WriteLogLine("cannot write " + file);
        return 1;
    }
    std::printf("%zu picture(s) shown again\n", taken);
    return 0;
}

} // namespace

bool AsksAboutHiddenPictures(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "--hidden" || args[0] == "--unhide");
}

int RunHiddenPictures(const std::vector<std::string>& args) {
    const bool list = args[0] == "--hidden";
    if (args.size() != (list ? 1u : 2u) || (!list && args[1].empty())) {
        WriteLogLine(kUsage);
        return 2;
    }
    const std::string file = HiddenPicturesFile();
    if (file.empty()) {
        WriteLogLine("neither XDG_STATE_HOME nor HOME names a folder for the hidden pictures");
        return 1;
    }
    // Under the list's lock, as a show hiding a picture takes it. A list that
    // cannot be read has been said so in the log, and is left alone.
    std::optional<FileLock> locked;
    if (!list && MakeFolders(FolderOf(file))) locked.emplace(file, kListLockWaitMs);
    LoadedHiddenList loaded = LoadHiddenList(file);
    if (!loaded.writable) return 1;
    if (!list) return Unhide(file, loaded.list, args[1]);
    for (const HiddenList::Entry& entry : loaded.list.Entries())
        std::printf("%s\n", entry.path.c_str());
    return 0;
}

} // namespace orvel
