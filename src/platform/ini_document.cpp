/*
 * Indexes INI bytes without copying them. Parse records each non-blank line's offsets, the
 * sections, and groups of same-named sections keyed by ASCII-folded name. Each group maps a folded
 * key to its first line. Value and KeyNames read through that index and decode with the detected
 * encoding. Set edits fBytes in place, leaving every other byte as it was, then calls Parse again
 * because every later offset has moved.
 */
#include "platform/ini_document.h"

#include <cassert>

namespace orvel {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The explicit length 3 makes the set include the NUL byte.
bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

// Folds only ASCII letters; other bytes, including those of multibyte characters, are unchanged.
std::string FoldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

IniDocument::IniDocument(std::string bytes) : fBytes(std::move(bytes)) {
    Parse();
}

std::string IniDocument::Decode(std::size_t from, std::size_t to) const {
    return DecodeText(std::string_view(fBytes).substr(from, to - from), fEncoding);
}

void IniDocument::Parse() {
    fLines.clear();
    fSections.clear();
    fGroups.clear();
    std::string_view text = fBytes;
    fEncoding = DetectEncoding(text);

    // A UTF-8 byte order mark is skipped and belongs to no line.
    std::size_t pos = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    SectionGroup* group = nullptr;
    while (pos < text.size()) {
        Line line;
        line.start = pos;
        const std::size_t brk = text.find_first_of("\r\n", pos);
        line.end = brk == std::string_view::npos ? text.size() : brk;
        line.next = line.end;
        // CRLF counts as one two-byte break; a lone CR or LF counts as one byte. For "a\r\nb", the
        // first line ends at 1 and the next starts at 3.
        if (line.next < text.size()) {
            line.next += (text[line.next] == '\r' && line.next + 1 < text.size() &&
                          text[line.next + 1] == '\n')
                             ? 2
                             : 1;
        }
        pos = line.next;

        std::size_t s = line.start, e = line.end;
        while (s < e && IsBlank(text[s]))
            ++s;
        while (e > s && IsBlank(text[e - 1]))
            --e;
        if (s == e) continue; // blank lines belong to no section

        const std::size_t index = fLines.size();
        fLines.push_back(line);
        if (text[s] == ';') {
            // A comment extends the current section's lastLine, so Set appends new keys after a
            // section's trailing comments.
            if (!fSections.empty()) fSections.back().lastLine = index;
            continue;
        }
        if (text[s] == '[') {
            const std::size_t close = text.find(']', s + 1);
            // The closing bracket must come before the trimmed end; text after it is ignored ("[a]
            // x" names section a). A '[' line without one is read as a key line.
            if (close != std::string_view::npos && close < e) {
                std::size_t ns = s + 1, ne = close;
                while (ns < ne && IsBlank(text[ns]))
                    ++ns;
                while (ne > ns && IsBlank(text[ne - 1]))
                    --ne;
                // lastLine starts at the header itself, so a section with no lines yet takes new
                // keys right below its header.
                fSections.push_back(Section{{}, index});
                group = &fGroups[FoldCase(Decode(ns, ne))];
                group->sections.push_back(fSections.size() - 1);
                continue;
            }
        }
        if (!group) continue; // keys before the first section are not in any
        Section& section = fSections.back();
        section.lastLine = index;

        Line& key = fLines.back();
        const std::size_t eq = text.find('=', s);
        std::size_t ne = e;
        if (eq != std::string_view::npos && eq < e) {
            key.equals = eq;
            ne = eq;
            std::size_t vs = eq + 1, ve = e;
            while (vs < ve && IsBlank(text[vs]))
                ++vs;
            key.valueStart = vs;
            key.valueEnd = ve;
        } else {
            // A line without '=' is a key with an empty value; equals keeps its default.
            key.valueStart = key.valueEnd = e;
        }
        while (ne > s && IsBlank(text[ne - 1]))
            --ne;
        if (ne == s) continue; // "=value" has no name to look up
        section.keyLines.push_back(index);
        // try_emplace keeps the first line of a key across every same-named section, in file
        // order: after "[A] x=1" and "[a] x=2", x in a reads 1.
        group->firstKeyLine.try_emplace(FoldCase(Decode(s, ne)), index);
    }
}

const IniDocument::SectionGroup* IniDocument::FindGroup(std::string_view section) const {
    std::size_t s = 0, e = section.size();
    while (s < e && IsBlank(section[s]))
        ++s;
    while (e > s && IsBlank(section[e - 1]))
        --e;
    const auto it = fGroups.find(FoldCase(section.substr(s, e - s)));
    return it == fGroups.end() ? nullptr : &it->second;
}

bool IniDocument::HasSection(std::string_view section) const {
    return FindGroup(section) != nullptr;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
    const SectionGroup* group = FindGroup(section);
    if (!group) return std::nullopt;
    std::size_t s = 0, e = key.size();
    while (s < e && IsBlank(key[s]))
        ++s;
    while (e > s && IsBlank(key[e - 1]))
        --e;
    const auto it = group->firstKeyLine.find(FoldCase(key.substr(s, e - s)));
    if (it == group->firstKeyLine.end()) return std::nullopt;
    const Line& line = fLines[it->second];
    std::size_t vs = line.valueStart, ve = line.valueEnd;
    // One pair of matching quotes of at least two bytes is stripped, so "\"\"" reads as empty
    // while "'x" stays as it is.
    if (ve - vs >= 2 && (fBytes[vs] == '"' || fBytes[vs] == '\'') && fBytes[ve - 1] == fBytes[vs]) {
        ++vs;
        --ve;
    }
    return Decode(vs, ve);
}

// Gives every key line of every same-named section in file order, with its original case,
// duplicates included.
TextList IniDocument::KeyNames(std::string_view section) const {
    TextList names;
    const SectionGroup* group = FindGroup(section);
    if (!group) return names;
    for (const std::size_t si : group->sections) {
        for (const std::size_t li : fSections[si].keyLines) {
            const Line& line = fLines[li];
            std::size_t s = line.start;
            std::size_t e = line.equals != std::string::npos ? line.equals : line.end;
            while (s < e && IsBlank(fBytes[s]))
                ++s;
            while (e > s && IsBlank(fBytes[e - 1]))
                --e;
            names.push_back(Decode(s, e));
        }
    }
    return names;
}

std::string_view IniDocument::LineEnd() const {
    // The file's first line break sets the style of added lines; a file with none uses "\n".
    const std::size_t brk = fBytes.find_first_of("\r\n");
    if (brk == std::string::npos) return "\n";
    if (fBytes[brk] == '\n') return "\n";
    return (brk + 1 < fBytes.size() && fBytes[brk + 1] == '\n') ? "\r\n" : "\r";
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    // Anything that would not read back as the same section, key and value is refused,
    // so a value can never smuggle a line of its own into the file.
    if (section.empty() || key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
        HasLineBreakOrNul(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';' ||
        IsBlank(key.front()) || IsBlank(key.back()) || IsBlank(section.front()) ||
        IsBlank(section.back()))
        return false;

    const std::string encodedValue = EncodeText(value, fEncoding);
    const std::string_view eol = LineEnd();
    const SectionGroup* group = FindGroup(section);
    if (group) {
        const auto it = group->firstKeyLine.find(FoldCase(key));
        if (it != group->firstKeyLine.end()) {
            const Line& line = fLines[it->second];
            // A key written without '=' gets "=value" after its line's end.
            if (line.equals != std::string::npos)
                fBytes.replace(line.valueStart, line.valueEnd - line.valueStart, encodedValue);
            else
                fBytes.insert(line.end, "=" + encodedValue);
        } else {
            // A group exists only through a section header, so it holds at least one section.
            assert(!group->sections.empty());
            // A new key goes after the last indexed line of the group's first section, preceded by
            // a line break.
            const Line& last = fLines[fSections[group->sections.front()].lastLine];
            std::string added(eol);
            added += EncodeText(key, fEncoding);
            added += '=';
            added += encodedValue;
            fBytes.insert(last.end, added);
        }
    } else {
        std::string added;
        // Before a new section, a line break is added only when the file does not already end with
        // one.
        if (!fBytes.empty() && fBytes.back() != '\n' && fBytes.back() != '\r') added += eol;
        added += '[';
        added += EncodeText(section, fEncoding);
        added += ']';
        added += eol;
        added += EncodeText(key, fEncoding);
        added += '=';
        added += encodedValue;
        added += eol;
        fBytes += added;
    }
    Parse();
    return true;
}

} // namespace orvel
