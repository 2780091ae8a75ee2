/*
 * Keeps an INI file's text as read and indexes it without copying names. The index is a list of
 * section headers by offset, where sections of the same case-folded name form one group chained
 * through next, plus two open-addressing hash tables: section name to group, and group with key
 * name to the key's offset. Lookups hash a name and compare it against the text in place. Changes
 * never edit the text: Apply builds new file bytes from a batch of edits, and Set parses them into
 * a fresh document. A UTF-16 file is held as UTF-8.
 */
#include "config/ini_document.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <map>

namespace orvel {

namespace {

// Only space and tab are blanks; other whitespace stays part of names and values.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The explicit length of 3 makes the NUL one of the characters searched for.
bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// FNV-1a over the ASCII-lower-cased bytes, so names differing only in case hash alike; the seed
// separates the key hashes of different groups, and the final shift folds high bits into the low
// bits the table masks keep.
std::uint64_t FoldHash(std::string_view s, std::uint64_t seed) {
    std::uint64_t h = 1469598103934665603ull ^ (seed * 0x9E3779B97F4A7C15ull);
    for (const char c : s)
        h = (h ^ std::uint8_t(Lower(c))) * 1099511628211ull;
    return h ^ (h >> 29);
}

bool FoldEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The first of `chars` in text[from, to), or `to`.
std::size_t FindIn(std::string_view text, std::size_t from, std::size_t to, char c) {
    // memchr stays inside [from, to), so it never runs into the next line.
    const void* hit = std::memchr(text.data() + from, c, to - from);
    return hit ? std::size_t(static_cast<const char*>(hit) - text.data()) : to;
}

std::size_t LineBreakFrom(std::string_view text, std::size_t from) {
    const std::size_t brk = text.find_first_of("\r\n", from);
    return brk == std::string_view::npos ? text.size() : brk;
}

// A line of the text: its content [start, end), trimmed [s, e), and the next line's start.
struct LineView {
    std::size_t start, end, s, e, next;
};

// CRLF counts as one line break, and so does a lone CR or LF; for "a\r\nb" from 0 the line ends at
// 1 and the next starts at 3.
LineView LineFrom(std::string_view text, std::size_t pos) {
    LineView line;
    line.start = pos;
    line.end = LineBreakFrom(text, pos);
    line.next = line.end;
    if (line.next < text.size())
        line.next +=
            (text[line.next] == '\r' && line.next + 1 < text.size() && text[line.next + 1] == '\n')
                ? 2
                : 1;
    line.s = line.start;
    line.e = line.end;
    while (line.s < line.e && IsBlank(text[line.s]))
        ++line.s;
    while (line.e > line.s && IsBlank(text[line.e - 1]))
        --line.e;
    return line;
}

// The name of a "[name]" line, or nullopt when the line is no section header.
std::optional<std::string_view> HeaderName(std::string_view text, const LineView& line) {
    // Anything after the closing bracket is ignored, so "[ Main ] ; note" names Main, while
    // "[Main" without a bracket is not a header.
    if (line.s == line.e || text[line.s] != '[') return std::nullopt;
    const std::size_t close = FindIn(text, line.s + 1, line.e, ']');
    if (close == line.e) return std::nullopt;
    return TrimBlanks(text.substr(line.s + 1, close - line.s - 1));
}

// Values that reading would change (outer blanks, a pair of outer quotes) go in quotes.
std::string QuotedIfNeeded(std::string_view value) {
    // Reading trims outer blanks and strips one matching pair of outer quotes, so " x" or "'a'"
    // would come back changed; wrapped in double quotes they read back as written.
    const bool outerBlank = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    const bool outerQuotes = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                             value.back() == value.front();
    if (!outerBlank && !outerQuotes) return std::string(value);
    return "\"" + std::string(value) + "\"";
}

} // namespace

struct IniDocument::KeyLine {
    // Offsets into the text; equals is npos on a line with no '='.
    std::size_t nameEnd, equals, valueStart, valueEnd, lineEnd;
};

std::string FoldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = Lower(c);
    return out;
}

IniDocument::IniDocument(std::string bytes) {
    // A UTF-16 file is converted once to UTF-8 so that parsing works on bytes; any other file is
    // kept byte for byte, Windows-1252 included, and names are encoded to match it when looked up.
    if (std::string_view(bytes).starts_with(kUtf16LeBom)) {
        fEncoding = TextEncoding::Utf16Le;
        fText = Utf16LeToUtf8(std::string_view(bytes).substr(kUtf16LeBom.size()));
    } else {
        fEncoding = DetectEncoding(bytes);
        fText = std::move(bytes);
    }
    Parse();
}

TextEncoding IniDocument::SpanEncoding() const {
    // The encoding of the bytes actually held in the text, which is UTF-8 for a UTF-16 file.
    return fEncoding == TextEncoding::Utf16Le ? TextEncoding::Utf8 : fEncoding;
}

std::string IniDocument::Bytes() const {
    if (fEncoding != TextEncoding::Utf16Le) return fText;
    // Adds back the byte-order mark removed on reading.
    return std::string(kUtf16LeBom) + EncodeText(fText, fEncoding);
}

// UTF-8 text as it stands in the text, or nullopt when the file's code page lacks a character.
std::optional<std::string> IniDocument::Encoded(std::string_view text) const {
    // A name is encoded and decoded again; a character the code page lacks would come back as '?',
    // and then the lookup fails instead of matching a name with a literal '?'.
    if (SpanEncoding() == TextEncoding::Utf8) return std::string(text);
    std::string bytes = EncodeText(text, SpanEncoding());
    if (DecodeText(bytes, SpanEncoding()) != text) return std::nullopt;
    return bytes;
}

std::string_view IniDocument::SectionName(std::uint32_t section) const {
    const LineView line = LineFrom(fText, fSections[section].header);
    return HeaderName(fText, line).value_or(std::string_view());
}

IniDocument::KeyLine IniDocument::KeyAt(std::size_t nameStart) const {
    // The name runs from nameStart to the '=' or, without one, to the trimmed line end, with
    // trailing blanks dropped; the value starts after the '=' and its leading blanks. For "Speed =
    // 5 " the name is "Speed" and the value "5"; without '=' the value is the empty range at the
    // end.
    KeyLine key;
    key.lineEnd = LineBreakFrom(fText, nameStart);
    std::size_t e = key.lineEnd;
    while (e > nameStart && IsBlank(fText[e - 1]))
        --e;
    const std::size_t eq = FindIn(fText, nameStart, e, '=');
    key.equals = eq < e ? eq : std::string::npos;
    key.nameEnd = eq;
    while (key.nameEnd > nameStart && IsBlank(fText[key.nameEnd - 1]))
        --key.nameEnd;
    key.valueStart = key.valueEnd = e;
    if (eq < e) {
        key.valueStart = eq + 1;
        while (key.valueStart < e && IsBlank(fText[key.valueStart]))
            ++key.valueStart;
    }
    return key;
}

std::uint32_t IniDocument::SectionAt(std::size_t offset) const {
    // Headers are appended in file order, so the offsets are sorted and the last header at or
    // before the offset is found by binary search.
    const auto it = std::upper_bound(
        fSections.begin(), fSections.end(), offset,
        [](std::size_t value, const Section& section) { return value < section.header; });
    // Holds because keys before the first section are never indexed, so every offset asked about
    // lies at or after the first header.
    assert(it != fSections.begin());
    return std::uint32_t(it - fSections.begin() - 1);
}

std::uint64_t IniDocument::KeyHash(std::uint32_t group, std::string_view name) const {
    // Seeded by group + 1, so the same key name in different groups lands in different slots.
    return FoldHash(name, group + 1);
}

// True when the line at `at` holds `name` (after `open`, when not NUL) followed by
// `close` or the line's end. Compares as it goes, so a long line that does not
// match costs no more than its first differing character.
bool IniDocument::NameAt(std::size_t at, char open, std::string_view name, char close) const {
    const char stops[] = {'\r', '\n', close};
    // A name that holds a line break or the closing character could never be followed by that
    // character on one line, so it cannot match.
    if (name.find_first_of(std::string_view(stops, 3)) != std::string_view::npos) return false;
    const std::string_view text = fText;
    auto skipBlanks = [&] {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
    };
    if (open != '\0') {
        skipBlanks();
        if (at >= text.size() || text[at] != open) return false;
        ++at;
        skipBlanks();
    }
    if (text.size() - at < name.size() || !FoldEqual(text.substr(at, name.size()), name))
        return false;
    at += name.size();
    skipBlanks();
    // A line that ends right after the name matches only when looking for a key, which is then a
    // key line without '='.
    if (at == text.size() || text[at] == '\r' || text[at] == '\n') return close == '=';
    return text[at] == close;
}

std::uint32_t IniDocument::FindGroup(std::string_view name) const {
    if (fGroups.slots.empty()) return kNone;
    const std::size_t mask = fGroups.slots.size() - 1;
    // Linear probing; the table is kept at most half full, so an empty slot always ends the search
    // for an absent name.
    for (std::size_t i = FoldHash(name, 0) & mask;; i = (i + 1) & mask) {
        const std::uint32_t section = fGroups.slots[i];
        if (section == kNone) return kNone;
        if (NameAt(fSections[section].header, '[', name, ']')) return section;
    }
}

std::uint32_t IniDocument::FindKey(std::uint32_t group, std::string_view name) const {
    if (fKeys.slots.empty()) return kNone;
    const std::size_t mask = fKeys.slots.size() - 1;
    for (std::size_t i = KeyHash(group, name) & mask;; i = (i + 1) & mask) {
        const std::uint32_t start = fKeys.slots[i];
        if (start == kNone) return kNone;
        // All groups share one key table, so a match must also lie in a section of the wanted
        // group.
        if (NameAt(start, '\0', name, '=') && fSections[SectionAt(start)].group == group)
            return start;
    }
}

namespace {

// Grows an open-addressing table to keep it at most half full.
template <class HashOf>
void MakeRoom(std::vector<std::uint32_t>& slots, std::size_t count, HashOf hashOf) {
    // Grows once count + 1 would exceed half the slots: with 8 entries in 16 slots, (8 + 1) * 2 =
    // 18 > 16 and the table doubles to 32. Sizes stay powers of two from 16, so masking gives the
    // slot.
    if ((count + 1) * 2 <= slots.size()) return;
    std::vector<std::uint32_t> grown(std::max<std::size_t>(16, slots.size() * 2), UINT32_MAX);
    const std::size_t mask = grown.size() - 1;
    for (const std::uint32_t value : slots) {
        if (value == UINT32_MAX) continue;
        // Slots hold only offsets or section indexes, so each hash is computed again through
        // hashOf.
        std::size_t i = hashOf(value) & mask;
        while (grown[i] != UINT32_MAX)
            i = (i + 1) & mask;
        grown[i] = value;
    }
    slots = std::move(grown);
}

void Place(std::vector<std::uint32_t>& slots, std::uint64_t hash, std::uint32_t value) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    while (slots[i] != UINT32_MAX)
        i = (i + 1) & mask;
    slots[i] = value;
}

} // namespace

void IniDocument::AddKey(std::uint32_t group, std::size_t nameStart, std::string_view name) {
    if (FindKey(group, name) != kNone) return; // of repeated keys the first one counts
    MakeRoom(fKeys.slots, fKeys.count, [&](std::uint32_t start) {
        // A stored key's hash is recomputed from its name in the text and its section's group.
        const std::string_view stored(fText.data() + start, KeyAt(start).nameEnd - start);
        return KeyHash(fSections[SectionAt(start)].group, stored);
    });
    Place(fKeys.slots, KeyHash(group, name), std::uint32_t(nameStart));
    ++fKeys.count;
}

void IniDocument::Parse() {
    fSections.clear();
    fGroups = Table();
    fKeys = Table();
    // Offsets are 32-bit; no file the saver reads comes near that.
    if (fText.size() >= kNone) return;
    const std::string_view text = fText;
    std::vector<std::uint32_t> lastOfGroup; // per section: the last section of its name
    std::uint32_t group = kNone;

    // A UTF-8 byte-order mark is skipped so it does not become part of the first line.
    std::size_t pos = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (pos < text.size()) {
        const LineView line = LineFrom(text, pos);
        pos = line.next;
        // Blank lines and lines starting with ';' are skipped as comments.
        if (line.s == line.e || text[line.s] == ';') continue;
        if (const auto name = HeaderName(text, line)) {
            const auto index = std::uint32_t(fSections.size());
            // A repeated section name joins the group of its first occurrence, so its keys go into
            // that group, where the first of a repeated key still counts.
            group = FindGroup(*name);
            fSections.push_back(Section{std::uint32_t(line.start), group, kNone});
            lastOfGroup.push_back(index);
            if (group == kNone) {
                // A new name starts a group whose number is this section's index.
                group = fSections.back().group = index;
                MakeRoom(fGroups.slots, fGroups.count,
                         [&](std::uint32_t section) { return FoldHash(SectionName(section), 0); });
                Place(fGroups.slots, FoldHash(*name, 0), index);
                ++fGroups.count;
            } else {
                // Links this section to the end of the group's chain; lastOfGroup has an entry per
                // section, indexed by the group's first section.
                fSections[lastOfGroup[group]].next = index;
                lastOfGroup[group] = index;
            }
            continue;
        }
        if (group == kNone) continue; // keys before the first section are not in any
        const KeyLine key = KeyAt(line.s);
        if (key.nameEnd == line.s) continue; // "=value" has no name to look up
        AddKey(group, line.s, text.substr(line.s, key.nameEnd - line.s));
    }
}

std::size_t IniDocument::RegionEnd(std::uint32_t section) const {
    // A section's text runs to the next header in the file, whatever its name.
    return section + 1 < fSections.size() ? fSections[section + 1].header : fText.size();
}

// The end of the last line of a section that is not blank (its header at least).
std::size_t IniDocument::LastLineEnd(std::uint32_t section) const {
    std::size_t p = RegionEnd(section);
    while (p > fSections[section].header &&
           (IsBlank(fText[p - 1]) || fText[p - 1] == '\r' || fText[p - 1] == '\n'))
        --p;
    // Trailing blank lines are left after this point, so a key added here goes right after the
    // last content line.
    return std::min(LineBreakFrom(fText, p), RegionEnd(section));
}

bool IniDocument::HasSection(std::string_view section) const {
    const auto name = Encoded(TrimBlanks(section));
    return name && FindGroup(*name) != kNone;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
    const auto sectionName = Encoded(TrimBlanks(section));
    const auto keyName = Encoded(TrimBlanks(key));
    if (!sectionName || !keyName) return std::nullopt;
    const std::uint32_t group = FindGroup(*sectionName);
    if (group == kNone) return std::nullopt;
    const std::uint32_t start = FindKey(group, *keyName);
    if (start == kNone) return std::nullopt;
    const KeyLine line = KeyAt(start);
    std::size_t vs = line.valueStart, ve = line.valueEnd;
    // One pair of matching outer quotes is removed and the value is cut at a NUL; for the line
    // Name = "a b" the value read is a b without quotes.
    if (ve - vs >= 2 && (fText[vs] == '"' || fText[vs] == '\'') && fText[ve - 1] == fText[vs]) {
        ++vs;
        --ve;
    }
    ve = FindIn(fText, vs, ve, '\0');
    return DecodeText(std::string_view(fText).substr(vs, ve - vs), SpanEncoding());
}

void IniDocument::ForEachKeyName(std::string_view section,
                                 const std::function<void(const std::string&)>& visit) const {
    const auto sectionName = Encoded(TrimBlanks(section));
    if (!sectionName) return;
    const std::string_view text = fText;
    // Walks every section of the group through next and scans its lines, so a name repeated in the
    // text is visited each time, unlike lookups, which keep the first.
    for (std::uint32_t s = FindGroup(*sectionName); s != kNone; s = fSections[s].next) {
        const std::size_t end = RegionEnd(s);
        for (std::size_t pos = LineFrom(text, fSections[s].header).next; pos < end;) {
            const LineView line = LineFrom(text, pos);
            pos = line.next;
            if (line.s == line.e || text[line.s] == ';') continue;
            const KeyLine key = KeyAt(line.s);
            if (key.nameEnd == line.s) continue;
            visit(DecodeText(text.substr(line.s, key.nameEnd - line.s), SpanEncoding()));
        }
    }
}

TextList IniDocument::KeyNames(std::string_view section) const {
    TextList names;
    ForEachKeyName(section, [&](const std::string& name) { names.push_back(name); });
    return names;
}

std::string_view IniDocument::LineEnd() const {
    // The first line break in the text decides the style for new lines; a text with none gets LF.
    const std::size_t brk = fText.find_first_of("\r\n");
    if (brk == std::string::npos) return "\n";
    if (fText[brk] == '\n') return "\n";
    return (brk + 1 < fText.size() && fText[brk + 1] == '\n') ? "\r\n" : "\r";
}

// Returns how many edits, from the start, were accepted; the first refused edit stops the batch,
// and the bytes still carry every edit before it. Within a batch a repeated section and key keeps
// the place of its first edit and the value of its last.
std::size_t IniDocument::Apply(std::span<const Edit> edits, std::string& bytes) const {
    // One pass over the text: every change is a replacement of a range by new
    // text, collected first and then laid down in order of position.
    struct Change {
        std::size_t pos, end;
        int rank; // a value where it stands before a key added at the same place
        std::string prefix, value;
    };
    struct NewSection {
        std::string header;
        std::vector<std::pair<std::string, std::string>> keys; // key, value
    };
    std::vector<Change> changes;
    std::vector<NewSection> added;
    // Keys already edited in this batch (folded section and key): where their value went,
    // as an index into `changes`, or a section of `added` and a key of it.
    struct Target {
        std::size_t change = SIZE_MAX, section = 0, key = 0;
    };
    std::map<std::string, Target> edited;
    std::map<std::string, std::size_t> addedSections; // folded name -> index in `added`
    const std::string eol(LineEnd());

    std::size_t done = 0;
    for (const Edit& edit : edits) {
        const std::string_view section = edit.section, key = edit.key;
        // Anything that would not read back as the same section, key and value is
        // refused, so a value can never smuggle a line of its own into the file.
        if (section.empty() || key.empty() || HasLineBreakOrNul(section) ||
            HasLineBreakOrNul(key) || HasLineBreakOrNul(edit.value) ||
            section.find(']') != std::string_view::npos ||
            key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';' ||
            IsBlank(key.front()) || IsBlank(key.back()) || IsBlank(section.front()) ||
            IsBlank(section.back()))
            break;
        const std::string sectionText = EncodeText(section, SpanEncoding());
        const std::string keyText = EncodeText(key, SpanEncoding());
        std::string value = EncodeText(QuotedIfNeeded(edit.value), SpanEncoding());
        ++done;

        // The NUL separator keeps section "ab" with key "c" apart from section "a" with key "bc".
        const std::string id = FoldCase(sectionText) + '\0' + FoldCase(keyText);
        if (const auto it = edited.find(id); it != edited.end()) {
            const Target& t = it->second;
            (t.change != SIZE_MAX ? changes[t.change].value : added[t.section].keys[t.key].second) =
                std::move(value);
            continue;
        }
        Target target;
        if (const std::uint32_t group = FindGroup(sectionText); group != kNone) {
            target.change = changes.size();
            const std::uint32_t start = FindKey(group, keyText);
            // An existing key gets its value range replaced, a key line without '=' gets "=" and
            // the value appended at its end, and a missing key is appended as a new line after the
            // group's first section.
            if (start != kNone) {
                const KeyLine line = KeyAt(start);
                if (line.equals != std::string::npos)
                    changes.push_back({line.valueStart, line.valueEnd, 0, "", value});
                else
                    changes.push_back({line.lineEnd, line.lineEnd, 0, "=", value});
            } else {
                const std::size_t at = LastLineEnd(group);
                // Rank 1 puts this insertion after a value replacement at the same offset, which
                // occurs when the section's last key has an empty value at its line's end.
                changes.push_back({at, at, 1, eol + keyText + "=", value});
            }
        } else {
            // Sections not in the file are collected in order of first use and written at the end,
            // each header once.
            auto [it, fresh] = addedSections.try_emplace(FoldCase(sectionText), added.size());
            if (fresh) added.push_back({"[" + sectionText + "]", {}});
            target.section = it->second;
            target.key = added[it->second].keys.size();
            added[it->second].keys.emplace_back(keyText, value);
        }
        edited.emplace(id, target);
    }

    // Stable, so new keys added to the same section keep the order of their edits.
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        return a.pos != b.pos ? a.pos < b.pos : a.rank < b.rank;
    });
    std::string out;
    std::size_t grown = 0;
    for (const Change& change : changes)
        grown += change.prefix.size() + change.value.size();
    out.reserve(fText.size() + grown + 64);
    std::size_t cursor = 0;
    // Each key is edited at most once, so ranges never overlap and the cursor only moves forward.
    for (const Change& change : changes) {
        out.append(fText, cursor, change.pos - cursor);
        out += change.prefix;
        out += change.value;
        cursor = change.end;
    }
    out.append(fText, cursor, std::string::npos);
    // Starts a new section on its own line when the text does not end with a line break.
    if (!added.empty() && !out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
    for (const NewSection& section : added) {
        out += section.header;
        out += eol;
        for (const auto& [name, value] : section.keys)
            out += name + "=" + value + eol;
    }
    if (fEncoding == TextEncoding::Utf16Le)
        bytes = std::string(kUtf16LeBom) + EncodeText(out, fEncoding);
    else
        bytes = std::move(out);
    return done;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    const Edit edit{section, key, value};
    std::string bytes;
    // On a refused edit the document stays as it was; otherwise the whole text is parsed again,
    // since every offset may have moved.
    if (Apply(std::span(&edit, 1), bytes) != 1) return false;
    *this = IniDocument(std::move(bytes));
    return true;
}

} // namespace orvel
