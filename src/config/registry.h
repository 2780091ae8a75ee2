#pragma once
// The current user's registry, kept in a file of Windows ".reg" syntax:
//
//   Windows Registry Editor Version 5.00      (or REGEDIT4)
//   [HKEY_CURRENT_USER\Software\Strandwick\OrvelPro]
//   @="folder"                                 default value
//   "Name"="text"                              backslashes doubled inside quotes
//   "Name"=dword:0000000a
//
// The file is named by ORVEL_REGISTRY, by default
// $XDG_CONFIG_HOME/orvel/registry.reg, else ~/.config/orvel/registry.reg. No
// file means an empty registry, and so does one that is not a regular file or
// is larger than kMaxSmallFileSize; a malformed file reads as far as it is
// well-formed. The saver only reads it.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace orvel {

class Registry {
  public:
    Registry() = default;

    // The text of a .reg file (UTF-8, Windows-1252 or UTF-16LE with its mark).
    static Registry Parse(std::string_view fileBytes);
    // A missing or unreadable file gives an empty registry.
    static Registry LoadFile(const std::string& path);
    // The file that stands for HKEY_CURRENT_USER, from the environment.
    static std::string CurrentUserFile();
    static Registry CurrentUser() { return LoadFile(CurrentUserFile()); }

    // Keys are paths under HKEY_CURRENT_USER such as "\Software\Strandwick\OrvelPro"
    // (leading backslash optional, letter case ignored). A key exists when the
    // file names it or a key below it. Opening never creates a key.
    bool KeyExists(std::string_view key) const;
    // A text value; name "" is the default value. nullopt when the key or the
    // value is missing or the value is not text.
    std::optional<std::string> ReadString(std::string_view key, std::string_view name) const;
    std::optional<std::uint32_t> ReadDword(std::string_view key, std::string_view name) const;

    // Number of keys read (those named in the file), for tests and tools.
    std::size_t KeyCount() const { return fKeys.size(); }

  private:
    struct Value {
        enum class Kind { Text, Dword, Other } kind = Kind::Other;
        std::string text;
        std::uint32_t dword = 0;
    };
    using Values = std::map<std::string, Value>; // folded value name

    const Value* Find(std::string_view key, std::string_view name) const;
    void Remove(const std::string& key); // a key and everything below it

    // Keys are kept sorted by folded path, so the keys below one form a range
    // and its ancestors need not be stored: both lookups and removals are by
    // range, whatever the depth or number of keys.
    std::map<std::string, Values> fKeys; // folded key path without root
    std::set<std::string> fKept;         // parents that outlived the removal of a key below
    friend class RegParser;
};

} // namespace orvel
