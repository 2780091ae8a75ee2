#pragma once
// The settings file accessor: an INI file on disk read with the rules of
// IniDocument. Reading a missing or unreadable file gives every default; a
// pipe, a device or a file larger than kMaxSmallFileSize is unreadable, and
// an unreadable file is never written.
//
// Each write reaches the disk at once and atomically: the new text goes to a
// temporary file in the same folder, which is renamed over the old one with
// the old one's permissions, so a failure never leaves a half-written file.
// Where the folder does not let a file be made but the file itself may be
// written, the file is rewritten in place and flushed instead. Temporary
// files left by a writer that was killed are removed by the next write.

#include "config/ini_document.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace orvel {

// The write every file of the saver's own goes through: `bytes` go to a new
// file beside `path`, which is renamed over `path` with the old file's
// permissions (and owner, where allowed); a folder in which no file can be
// made gets the file rewritten in place. False when nothing was written.
bool WriteFileSafely(const std::string& path, const std::string& bytes);

class IniFile {
  public:
    // Longest value text that a read delivers, in characters.
    static constexpr std::size_t kMaxValueLength = 2047;

    // Opening does not require the file to exist.
    explicit IniFile(std::string path);

    const std::string& FileName() const { return fPath; }

    // At most kMaxValueLength characters of the value; `fallback` when missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // See ParseIniInteger; `fallback` when missing, empty or not a number.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;
    // An Integer read with default 1 or 0; any non-zero number is true.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    // Every key name of the section, whole, in file order.
    TextList ReadSection(std::string_view section) const;
    // The same names one at a time, the file being looked at once meanwhile.
    void VisitSection(std::string_view section,
                      const std::function<void(const std::string&)>& visit) const;
    bool SectionExists(std::string_view section) const;

    // Writes one key (see IniDocument::Set). False when the file could not be
    // written, when an existing file could not be read first (it is then left
    // alone rather than replaced), when its mode bits deny writing, or when
    // the text cannot be stored.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);
    // Writes several keys as one replacement of the file, with the result that
    // as many single writes would give: the first key that could not be
    // written stops the writing, the keys before it are written. Returns the
    // number of keys written.
    std::size_t WriteStrings(std::span<const IniDocument::Edit> keys);

    // While a Pass lives, reads look at the file once: the first read loads
    // it, later ones use what was loaded without asking the file system again.
    class Pass {
      public:
        explicit Pass(const IniFile& file) : fFile(file) { ++fFile.fPasses; }
        ~Pass() { --fFile.fPasses; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

      private:
        const IniFile& fFile;
    };

  private:
    struct Stamp {
        bool exists = false;
        long long size = 0, mtimeNs = 0, inode = 0, device = 0;
        bool operator==(const Stamp&) const = default;
    };
    const IniDocument& Document() const;
    bool Reload() const; // false when an existing file could not be read

    std::string fPath;
    mutable IniDocument fDocument;
    mutable Stamp fStamp;
    mutable bool fLoaded = false;
    mutable bool fReadable = true;
    mutable int fPasses = 0;
};

} // namespace orvel
