/*
 * Finds and loads the MPEG decoder library and binds its 19 entries. DecoderCandidates lists paths
 * in order, Load takes the first that loads, and Bind looks up each entry by its index in
 * kEntryNames. Unload frees the library; Forget drops the handle but keeps the library loaded.
 */
#include "music/decoder_library.h"

#include "os/paths.h"

namespace orvel {

std::vector<std::string> DecoderCandidates(const std::string& pathToDll) {
    if (!pathToDll.empty()) {
        const char last = pathToDll.back();
        const bool ended = last == '\\' || last == '/' || last == ':';
        // With "/opt/app" the only candidate is "/opt/app/libmpegdll.so". With "lib\" the name is
        // appended directly.
        return {pathToDll + (ended ? "" : "/") + kDecoderFileName};
    }
    std::vector<std::string> candidates;
    if (!ExePath().empty()) candidates.push_back(ExeFolder() + kDecoderFileName);
    if (const std::string real = ResolvedExePath(); !real.empty()) {
        std::string beside = FolderOf(real) + kDecoderFileName;
        // A candidate is added only if it differs from the first one, so an executable that is not
        // a link yields one entry here, not two.
        if (candidates.empty() || candidates.front() != beside) candidates.push_back(beside);
    }
    // The bare file name always comes last, for the system's own search.
    candidates.push_back(kDecoderFileName);
    return candidates;
}

bool TDecoderLibrary::Load(const std::vector<std::string>& candidates) {
    for (const auto& path : candidates) {
        // A path with a folder must name an existing file; the bare name goes
        // to the system's search.
        if (path.find('/') != std::string::npos && !FileExists(path)) continue;
        FLibrary = DynamicLibrary::LoadSearched(path);
        if (FLibrary) return true;
    }
    return false;
}

void TDecoderLibrary::Unload() {
    FLibrary.reset();
}

void TDecoderLibrary::Forget() {
    if (FLibrary) FLibrary->KeepLoaded();
    FLibrary.reset();
}

bool TDecoderLibrary::Bind(TDecoderEntries& e) const {
    if (!FLibrary) return false;
    // All 19 are looked up before any is assigned, so a missing entry leaves the caller's struct
    // unchanged.
    void* found[19];
    for (int i = 0; i < 19; ++i) {
        found[i] = FLibrary->Entry(mpeg::kEntryNames[i]);
        if (!found[i]) return false;
    }
    // Casts each address to the field's own function-pointer type. The index must match the
    // entry's position in kEntryNames.
    auto take = [&](auto& entry, int index) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(found[index]);
    };
    take(e.Init, 0);
    take(e.Deinit, 1);
    take(e.Open, 2);
    take(e.Pause, 3);
    take(e.Restart, 4);
    take(e.Stop, 5);
    take(e.SetPriority, 6);
    take(e.SetOutputDevice, 7);
    take(e.Play, 8);
    take(e.Close, 9);
    take(e.GetFrequency, 10);
    take(e.GetBitrate, 11);
    take(e.GetLayer, 12);
    take(e.GetPlayerMode, 13);
    take(e.GetCurrentPos, 14);
    take(e.GetLength, 15);
    take(e.ResetPlayerMode, 16);
    take(e.Seek, 17);
    take(e.LastError, 18);
    return true;
}

} // namespace orvel
