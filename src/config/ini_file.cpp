/*
 * Keeps an IniDocument cached from the settings file and reads the file again only on first use or
 * when its stamp (existence, size, modification time, inode, device) has changed. Every read goes
 * through Document, which calls Reload. Writes call Reload first, so that a file that could not be
 * read is never replaced. They then apply the edits to a copy of the text, write it with
 * WriteFileSafely and mark the cache stale, so the next read takes the new file and its stamp.
 * While a Pass lives, Reload returns the cached result without asking the file system.
 */
#include "config/ini_file.h"

#include "base/number_text.h"
#include "os/file_system.h"

namespace orvel {

bool WriteFileSafely(const std::string& path, const std::string& bytes) {
    // AskablePath is checked first, so a path it rejects is never handed to ReplaceFile.
    return AskablePath(path) && InstalledFileSystem().ReplaceFile(path, bytes);
}

IniFile::IniFile(std::string path) : fPath(std::move(path)) {}

bool IniFile::Reload() const {
    // Inside a Pass, after a first load, the file system is not consulted, so a visitor that reads
    // keys cannot cause the document it walks to be replaced.
    if (fLoaded && fPasses > 0) return fReadable;
    // A path that is not askable skips the stamp check and is read anew on every call.
    const bool askable = AskablePath(fPath);
    if (fLoaded && askable) {
        // Unchanged since the last read: keep what was read.
        Stamp now;
        const FileStatus st = InstalledFileSystem().Status(fPath);
        // An Unknown status and an Unreadable read both leave a stamp with exists false and size
        // -1, so they match and the cached defaults stay. A still-missing file keeps the default
        // stamp and also matches.
        if (st.kind == FileStatus::Kind::Unknown)
            now.size = -1; // there may be a file we cannot see
        else if (st.kind != FileStatus::Kind::Missing)
            now = Stamp{true, st.size, st.mtimeNs, st.inode, st.device};
        if (now == fStamp) return fReadable;
    }

    // State is reset before reading, so any failure below leaves empty defaults rather than the
    // previous contents.
    fLoaded = true;
    fDocument = IniDocument();
    fStamp = Stamp();
    SmallFile file = ReadSmallFile(fPath);
    switch (file.status) {
    case SmallFile::Outcome::Missing:
        // A missing file reads as defaults, and it counts as readable, and so writable, only when
        // the path itself is askable.
        fReadable = askable;
        return fReadable;
    case SmallFile::Outcome::Unreadable:
        // There is something we cannot read: read defaults, but never replace it.
        fStamp.size = -1;
        fReadable = false;
        return false;
    case SmallFile::Outcome::Read:
        break;
    }
    fStamp = Stamp{true, file.size, file.mtimeNs, file.inode, file.device};
    fDocument = IniDocument(std::move(file.bytes));
    fReadable = true;
    return true;
}

const IniDocument& IniFile::Document() const {
    Reload();
    return fDocument;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    const auto value = Document().Value(section, key);
    if (!value) return std::string(fallback);
    return std::string(Utf8Prefix(*value, kMaxValueLength));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
    const auto value = Document().Value(section, key);
    if (!value) return fallback;
    // The cap is applied before parsing, so the number is read from the same text ReadString would
    // return.
    return ParseIniInteger(Utf8Prefix(*value, kMaxValueLength)).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    // A missing key gives the fallback as 1 or 0. A present value that is not a number also falls
    // back, so "yes" with fallback false reads false.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

TextList IniFile::ReadSection(std::string_view section) const {
    return Document().KeyNames(section);
}

void IniFile::VisitSection(std::string_view section,
                           const std::function<void(const std::string&)>& visit) const {
    // The visitor reads keys too: the document must not be read again meanwhile.
    const Pass pass(*this);
    Document().ForEachKeyName(section, visit);
}

bool IniFile::SectionExists(std::string_view section) const {
    return Document().HasSection(section);
}

std::size_t IniFile::WriteStrings(std::span<const IniDocument::Edit> keys) {
    // False means an existing file could not be read, and writing now would replace it with a file
    // holding only these edits.
    if (!Reload()) return 0;
    std::string bytes;
    // Apply leaves fDocument untouched, so a refused or failed write keeps the cached text as it
    // was.
    const std::size_t written = fDocument.Apply(keys, bytes);
    // A file the saver would then refuse to read is not written.
    if (written == 0 || bytes.size() > kMaxSmallFileSize) return 0;
    if (!WriteFileSafely(fPath, bytes)) return 0;
    // Read again at the next read, which also takes the new file's stamp.
    fDocument = IniDocument();
    fLoaded = false;
    return written;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const IniDocument::Edit edit{section, key, value};
    // True only when the single edit was both applied and written to disk.
    return WriteStrings(std::span(&edit, 1)) == 1;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

} // namespace orvel
