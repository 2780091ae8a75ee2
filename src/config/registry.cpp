/*
 * Reads a .reg export into an in-memory map of HKEY_CURRENT_USER keys and answers lookups on it.
 * FileText decodes the bytes, LogicalLines joins continued lines, and RegParser walks them after a
 * required header, stopping at the first malformed line but keeping what came before it. Key paths
 * and value names are case-folded and stripped of outer backslashes, so lookups ignore ASCII case.
 * Keys of other roots are checked for syntax but not stored. fKeys holds keys and their values,
 * Remove puts the parents of removed keys into fKept, and KeyExists consults both, descendants
 * included.
 */
#include "config/registry.h"

#include "base/text_encoding.h"
#include "config/ini_document.h"
#include "os/file_reading.h"

#include <cstdlib>
#include <vector>

namespace orvel {

namespace {

// Compared with the folded root text, so any letter case of the root name matches.
constexpr std::string_view kCurrentUser = "hkey_current_user";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A registry path without root and outer backslashes, case-folded.
std::string KeyPath(std::string_view key) {
    while (!key.empty() && key.front() == '\\')
        key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    return FoldCase(key);
}

std::string FileText(std::string_view bytes) {
    // Bytes starting FF FE are taken as UTF-16 little-endian without detection. A UTF-8 byte-order
    // mark is dropped, and the rest goes to DetectEncoding.
    if (bytes.starts_with("\xFF\xFE")) return Utf16LeToUtf8(bytes.substr(2));
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    return DecodeText(bytes, DetectEncoding(bytes));
}

// Lines with the ".reg" continuation (a line ending in "\" goes on in the next) joined.
std::vector<std::string> LogicalLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    bool continuing = false;
    while (!text.empty()) {
        const std::size_t brk = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, brk);
        if (brk == std::string_view::npos) {
            text = {};
        } else {
            // A CR, an LF or a CRLF pair each end exactly one line.
            const bool crlf = text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n';
            text.remove_prefix(brk + (crlf ? 2 : 1));
        }
        // Only continuation lines lose their leading blanks; the first physical line of a logical
        // line keeps them.
        line = continuing ? Trim(line) : line;
        const std::string_view trimmed = Trim(line);
        continuing = !trimmed.empty() && trimmed.back() == '\\' && trimmed.front() != '[';
        current += continuing ? trimmed.substr(0, trimmed.size() - 1) : line;
        if (!continuing) lines.push_back(std::move(current)), current.clear();
    }
    // Text that ends inside a continuation still yields its partial line.
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

// A quoted text at the start of `s` ("\\" and "\"" escaped); advances `s` past it.
bool TakeQuoted(std::string_view& s, std::string& out) {
    // On an unterminated quote the result is false and `s` is not advanced, though `out` may hold
    // partial text.
    if (s.empty() || s.front() != '"') return false;
    out.clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out += s[++i];
            continue;
        }
        out += c;
    }
    return false;
}

} // namespace

class RegParser {
  public:
    static Registry Parse(std::string_view fileBytes) {
        Registry registry;
        const std::string text = FileText(fileBytes);
        bool headerSeen = false;
        bool inKey = false;                 // a key line has been read
        Registry::Values* values = nullptr; // null in keys of other roots
        for (const std::string& raw : LogicalLines(text)) {
            const std::string_view line = Trim(raw);
            if (line.empty()) continue;
            // The first non-blank line must be one of the two header forms; anything else gives an
            // empty registry.
            if (!headerSeen) {
                if (line != "Windows Registry Editor Version 5.00" && line != "REGEDIT4")
                    return registry;
                headerSeen = true;
                continue;
            }
            if (line.front() == ';') continue;
            if (line.front() == '[') {
                if (line.back() != ']') return registry; // read as far as well-formed
                std::string_view path = line.substr(1, line.size() - 2);
                // A leading "-" deletes the key and everything below it instead of opening it.
                const bool remove = path.starts_with("-");
                if (remove) path.remove_prefix(1);
                const std::size_t slash = path.find('\\');
                // With no backslash, substr takes the whole path as the root and the key path is
                // empty.
                const bool currentUser = FoldCase(path.substr(0, slash)) == kCurrentUser;
                const std::string key =
                    KeyPath(slash == std::string_view::npos ? "" : path.substr(slash));
                inKey = true;
                // Reset first, so value lines under a foreign root or a removed key are parsed but
                // stored nowhere.
                values = nullptr;
                if (!currentUser) continue;
                if (remove) {
                    registry.Remove(key);
                    continue;
                }
                // operator[] creates the key even when no value line follows, and a repeated
                // header reopens the same map.
                values = &registry.fKeys[key];
                continue;
            }
            // A value line before any key header, or one that does not parse, ends reading.
            if (!inKey || !ParseValue(line, values)) return registry;
        }
        return registry;
    }

  private:
    static bool ParseValue(std::string_view line, Registry::Values* values) {
        std::string name;
        // "@" is the default value, stored under the empty name.
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else if (!TakeQuoted(line, name)) {
            return false;
        }
        line = Trim(line);
        if (line.empty() || line.front() != '=') return false;
        line = Trim(line.substr(1));

        Registry::Value value;
        // A value of "-" deletes that name and is accepted even where nothing is stored.
        if (line == "-") {
            if (values) values->erase(FoldCase(name));
            return true;
        }
        if (line.starts_with("\"")) {
            // Anything but blanks after the closing quote makes the line malformed.
            if (!TakeQuoted(line, value.text) || !Trim(line).empty()) return false;
            value.kind = Registry::Value::Kind::Text;
        } else if (FoldCase(line.substr(0, 6)) == "dword:") {
            const std::string_view digits = line.substr(6);
            // At most eight hex digits keep the value within 32 bits: dword:0000010a gives 266.
            if (digits.empty() || digits.size() > 8) return false;
            for (const char c : digits) {
                const int d = (c >= '0' && c <= '9')   ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
                if (d < 0) return false;
                value.dword = value.dword * 16 + std::uint32_t(d);
            }
            value.kind = Registry::Value::Kind::Dword;
        } else if (FoldCase(line.substr(0, 3)) == "hex") {
            // Any value starting with hex is kept as present, but is readable neither as text nor
            // as a number.
            value.kind = Registry::Value::Kind::Other; // binary and other types are not text
        } else {
            return false;
        }
        // A later line with the same folded name replaces the earlier value.
        if (values) (*values)[FoldCase(name)] = std::move(value);
        return true;
    }
};

namespace {

// In a sorted container of folded paths, the paths below `key` are exactly
// those from key + "\\" up to key + "]" ("]" being the character after "\\").
template <class Sorted> bool EraseAtOrBelow(Sorted& sorted, const std::string& key) {
    const std::size_t before = sorted.size();
    sorted.erase(key);
    // For key a\b this erases a\b\c but keeps a\bc, which sorts after a\b] because "c" comes after
    // "]".
    sorted.erase(sorted.lower_bound(key + "\\"), sorted.lower_bound(key + "]"));
    return sorted.size() != before;
}

template <class Sorted> bool HasAtOrBelow(const Sorted& sorted, const std::string& key) {
    return sorted.count(key) != 0 ||
           sorted.lower_bound(key + "\\") != sorted.lower_bound(key + "]");
}

} // namespace

void Registry::Remove(const std::string& key) {
    // Both sets are cleared, so the key goes whether it held values or was only kept as a parent.
    const bool named = EraseAtOrBelow(fKeys, key);
    const bool kept = EraseAtOrBelow(fKept, key);
    // As in the registry itself, the parent of a removed key stays.
    if ((named || kept) && key.rfind('\\') != std::string::npos)
        fKept.insert(key.substr(0, key.rfind('\\')));
}

Registry Registry::Parse(std::string_view fileBytes) {
    return RegParser::Parse(fileBytes);
}

Registry Registry::LoadFile(const std::string& path) {
    const SmallFile file = ReadSmallFile(path);
    // Missing and unreadable files both give an empty registry.
    if (file.status != SmallFile::Outcome::Read) return {};
    return Parse(file.bytes);
}

std::string Registry::CurrentUserFile() {
    // A non-empty ORVEL_REGISTRY names the file outright, then XDG_CONFIG_HOME is tried, then
    // HOME. With HOME unset, the result is the absolute path /.config/orvel/registry.reg.
    if (const char* named = std::getenv("ORVEL_REGISTRY"); named && *named) return named;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/orvel/registry.reg";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/orvel/registry.reg";
}

bool Registry::KeyExists(std::string_view key) const {
    const std::string path = KeyPath(key);
    // A key exists if it, or any key below it, was read or kept.
    return HasAtOrBelow(fKeys, path) || HasAtOrBelow(fKept, path);
}

const Registry::Value* Registry::Find(std::string_view key, std::string_view name) const {
    // Only fKeys holds values, so a key known only through fKept yields nothing.
    const auto k = fKeys.find(KeyPath(key));
    if (k == fKeys.end()) return nullptr;
    const auto v = k->second.find(FoldCase(name));
    return v == k->second.end() ? nullptr : &v->second;
}

std::optional<std::string> Registry::ReadString(std::string_view key, std::string_view name) const {
    const Value* value = Find(key, name);
    // A value of another kind reads as missing rather than being converted.
    if (!value || value->kind != Value::Kind::Text) return std::nullopt;
    return value->text;
}

std::optional<std::uint32_t> Registry::ReadDword(std::string_view key,
                                                 std::string_view name) const {
    const Value* value = Find(key, name);
    if (!value || value->kind != Value::Kind::Dword) return std::nullopt;
    return value->dword;
}

} // namespace orvel
