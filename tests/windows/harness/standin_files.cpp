#include "standin_files.h"

#include <fstream>
#include <random>

namespace orvel::test {

TempFolder::TempFolder() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so a drawn name is retried
    // until a new folder is made and parallel tests never share one.
    do {
        FPath = base / ("orvel-windows-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(FPath));
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Removal errors are ignored, so the destructor never throws.
    std::filesystem::remove_all(FPath, ignored);
}

void WriteFile(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete on return;
    // a failed open writes nothing and reports nothing.
    std::ofstream(path, std::ios::binary) << text;
}

void WriteRegistry(const std::string& path, const std::string& passwordValue) {
    std::string text =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n";
    if (!passwordValue.empty()) text += "\"ScreenSaveUsePassword\"=" + passwordValue + "\n";
    WriteFile(path, text);
}

void InstallLibrary(const std::string& folder, const std::string& library,
                    const std::string& fileName) {
    std::filesystem::create_symlink(library, std::filesystem::path(folder) / fileName);
}

std::vector<std::string> StandinCalls(const std::string& folder) {
    std::vector<std::string> lines;
    std::ifstream in(std::filesystem::path(folder) / "calls.log");
    // A missing calls.log gives an empty list.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace orvel::test
