#pragma once
// The INI text of a settings file held in memory: parsed for reading, edited
// for writing. Everything not edited stays as it was (line ends, encoding,
// byte-order mark, comments, unknown sections).
//
// Reading rules: a line "[name]" starts a section; a line "name=value" is a key
// whose value is the text after the first "="; a line without "=" is a key with
// an empty value; blank lines and lines starting with ";" are skipped; a "["
// line without its "]" is not a section header. Section and key names compare
// without regard to ASCII letter case; blanks around names and values do not
// count, and one pair of matching quotes around a value is removed. A value
// ends at its first NUL, as a C string would. Repeated sections read as one;
// of repeated keys the first one counts.
//
// The index holds a few bytes per section and per distinct key, never a copy
// of the names, so memory stays within a small multiple of the file's size.

#include "base/text_encoding.h"
#include "os/paths.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

class IniDocument {
  public:
    IniDocument() = default;
    explicit IniDocument(std::string bytes);

    // The file's bytes in its own encoding.
    std::string Bytes() const;
    TextEncoding Encoding() const { return fEncoding; }

    bool HasSection(std::string_view section) const;
    // The value of a key as UTF-8 text, up to its first NUL; nullopt when the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Every key name of a section, whole, in file order (repeats included).
    TextList KeyNames(std::string_view section) const;
    // The same names one at a time, without building the list.
    void ForEachKeyName(std::string_view section,
                        const std::function<void(const std::string&)>& visit) const;

    struct Edit {
        std::string_view section, key, value;
    };
    // The file's bytes after `edits`, in order, with the result that as many
    // calls of Set would give: it stops before the first edit Set would refuse.
    // Returns the number of edits made.
    std::size_t Apply(std::span<const Edit> edits, std::string& bytes) const;

    // Sets a key: an existing key gets the new value where it stands, a missing
    // key is added at the end of its section, a missing section at the end of
    // the text. A value with blanks at either end, or one that quotes would
    // cut, is written in quotes. Returns false, changing nothing, for a
    // section, key or value that cannot be written as one line of its kind.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

  private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Section {
        std::uint32_t header = 0;   // start of its "[...]" line
        std::uint32_t group = 0;    // first section of the same name
        std::uint32_t next = kNone; // next section of the same name
    };
    // Open addressing over offsets into the text; hashing and comparing go
    // back to the text, so no name is stored twice.
    struct Table {
        std::vector<std::uint32_t> slots;
        std::size_t count = 0;
    };
    struct KeyLine;

    void Parse();
    TextEncoding SpanEncoding() const;
    std::optional<std::string> Encoded(std::string_view text) const;
    std::string_view SectionName(std::uint32_t section) const;
    KeyLine KeyAt(std::size_t nameStart) const;
    std::uint32_t SectionAt(std::size_t offset) const;
    bool NameAt(std::size_t at, char open, std::string_view name, char close) const;
    std::uint32_t FindGroup(std::string_view encodedName) const;
    std::uint32_t FindKey(std::uint32_t group, std::string_view encodedName) const;
    std::uint64_t KeyHash(std::uint32_t group, std::string_view name) const;
    void AddKey(std::uint32_t group, std::size_t nameStart, std::string_view name);
    std::size_t RegionEnd(std::uint32_t section) const;
    std::size_t LastLineEnd(std::uint32_t section) const;
    std::string_view LineEnd() const;

    std::string fText; // the file's text; UTF-16 files as UTF-8
    TextEncoding fEncoding = TextEncoding::Utf8;
    std::vector<Section> fSections;
    Table fGroups; // first section of each name
    Table fKeys;   // name start of the first key of each name, per group
};

// ASCII letters to lower case, for the case-blind comparisons of names and paths.
std::string FoldCase(std::string_view text);

} // namespace orvel
