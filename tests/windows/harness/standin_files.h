#pragma once
// Test helpers around the stand-in password libraries: a system folder that
// holds them under the system's file names, a registry file with or without
// a password in force, and the calls the stand-ins noted.

#include <filesystem>
#include <string>
#include <vector>

namespace orvel::test {

// A temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return FPath; }
    std::string operator/(const std::string& name) const { return (FPath / name).string(); }

  private:
    std::filesystem::path FPath;
};

void WriteFile(const std::string& path, const std::string& text);

// A registry file; `passwordValue` is the text after "ScreenSaveUsePassword"=
// (such as "dword:00000001"), empty for no value at all.
void WriteRegistry(const std::string& path, const std::string& passwordValue);

// Links `library` into `folder` under `fileName` (PASSWORD.CPL, MPR.DLL).
void InstallLibrary(const std::string& folder, const std::string& library,
                    const std::string& fileName);

// The lines the stand-ins wrote to calls.log in `folder`.
std::vector<std::string> StandinCalls(const std::string& folder);

} // namespace orvel::test
