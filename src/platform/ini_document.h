#pragma once
// The INI text of a settings file held in memory: parsed for reading, edited
// in place for writing. Everything not edited stays byte for byte (line ends,
// encoding, byte-order mark, comments, unknown sections).
//
// Reading rules: a line "[name]" starts a section; a line "name=value" is a key
// whose value is the text after the first "="; a line without "=" is a key with
// an empty value; blank lines and lines starting with ";" are skipped; a "["
// line without its "]" is not a section header. Section and key names compare
// without regard to ASCII letter case; blanks around names and values do not
// count, and one pair of matching quotes around a value is removed. Repeated
// sections read as one; of repeated keys the first one counts.

#include "platform/paths.h"
#include "platform/text_encoding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvel {

class IniDocument {
  public:
    IniDocument() = default;
    explicit IniDocument(std::string bytes);

    const std::string& Bytes() const { return fBytes; }
    TextEncoding Encoding() const { return fEncoding; }

    bool HasSection(std::string_view section) const;
    // The value of a key as UTF-8 text, whole; nullopt when the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Every key name of a section, whole, in file order (repeats included).
    TextList KeyNames(std::string_view section) const;

    // Sets a key: an existing key gets the new value where it stands, a missing
    // key is added at the end of its section, a missing section at the end of
    // the text. Returns false, changing nothing, for a section, key or value
    // that cannot be written as one line of its kind.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

  private:
    struct Line {
        std::size_t start = 0, end = 0;           // content, without the line end
        std::size_t next = 0;                     // start of the following line
        std::size_t valueStart = 0, valueEnd = 0; // trimmed value bytes
        std::size_t equals = std::string::npos;   // position of the first "="
    };
    struct Section {
        std::vector<std::size_t> keyLines; // indices into fLines, file order
        std::size_t lastLine = 0;          // last non-blank line of the section
    };
    struct SectionGroup { // all sections of one name, in file order
        std::vector<std::size_t> sections;
        std::unordered_map<std::string, std::size_t> firstKeyLine; // folded name -> line
    };

    void Parse();
    std::string Decode(std::size_t from, std::size_t to) const;
    const SectionGroup* FindGroup(std::string_view section) const;
    std::string_view LineEnd() const;

    std::string fBytes;
    TextEncoding fEncoding = TextEncoding::Utf8;
    std::vector<Line> fLines;
    std::vector<Section> fSections;
    std::unordered_map<std::string, SectionGroup> fGroups; // folded section name
};

// ASCII letters to lower case, for the case-blind comparisons of names and paths.
std::string FoldCase(std::string_view text);

} // namespace orvel
