// Any bytes as a settings file: loading never crashes or hangs, and a key
// written into the text always reads back.

#include "config/ini_document.h"
#include "config/ini_file.h"
#include "settings/content_lists.h"
#include "settings/load_steps.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder for the settings file of each input, removed when the run ends.
struct ScratchFolder {
    ScratchFolder() {
        // Memory-backed when the system has it: a disk write per input would
        // make the run crawl.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "orvel-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern + "/";
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

const std::string& Scratch() {
    static const ScratchFolder folder;
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string path = Scratch() + "Fuzz.002";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const IniFile file(path);
    TSaverPlace place;
    place.ExeFolder = Scratch();
    place.ResourceFolder = Scratch() + "res/";
    place.SettingsPath = path;
    TSaverSetting setting;
    for (const char* section : {"Pictures", "Music", "Flash", "Video", "Web"})
        ReadContentSection(file, section, setting.Music, place, false);
    ReadSetting(file, setting);
    if (setting.Position > 5 || setting.Transitions.test(0) || setting.Transitions.test(120))
        std::abort();

    IniDocument doc(bytes);
    if (doc.Set("Set", "ImageInterval", "42") && doc.Value("Set", "ImageInterval") != "42")
        std::abort();
    if (doc.Set("Fuzz", "Key", "v") && doc.Value("fuzz", "KEY") != "v") std::abort();

    // Several keys at once give the bytes that the same keys one by one give.
    const IniDocument::Edit edits[] = {{"Set", "ScrName", "  blanks  "},
                                       {"Caption", "X", "1"},
                                       {"New", "K", "v"},
                                       {"set", "x", ""}};
    const IniDocument original(bytes);
    IniDocument single = original;
    std::size_t accepted = 0;
    for (const IniDocument::Edit& edit : edits)
        accepted += single.Set(edit.section, edit.key, edit.value) ? 1 : 0;
    std::string batch;
    if (original.Apply(edits, batch) != accepted || (accepted == 4 && batch != single.Bytes()))
        std::abort();
    return 0;
}
