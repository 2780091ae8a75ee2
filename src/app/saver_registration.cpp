#include "app/saver_registration.h"

#include "base/text_encoding.h"
#include "os/file_reading.h"
#include "os/file_system.h"
#include "os/paths.h"
#include "os/state_folder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <strings.h>

namespace orvel {
namespace {

// ~/.xscreensaver as its daemon reads it: lines ending in a backslash go on in
// the next line, then "\n", "\r", "\t" and "\X" (X itself) are read as
// escapes. Each character read keeps the bytes of the file it came from, so
// an edit can cut or keep whole lines of the file.
struct ResourceLine {
    std::string text;                  // as read: lines joined, escapes replaced
    std::vector<std::size_t> from, to; // the file's bytes of each character
    std::size_t end = 0;               // end of the last line, before its line break
};

std::vector<ResourceLine> ReadResourceLines(std::string_view file) {
    std::vector<ResourceLine> lines;
    std::size_t at = 0;
    while (at < file.size()) {
        // The daemon joins while the text so far is longer than one character
        // and its line ends in a backslash; the backslash and break go.
        std::vector<std::pair<char, std::size_t>> raw;
        std::size_t end = at;
        while (true) {
            const std::size_t lineEnd = std::min(file.find('\n', at), file.size());
            const bool hasBreak = lineEnd < file.size();
            for (std::size_t i = at; i < lineEnd; ++i)
                raw.emplace_back(file[i], i);
            end = lineEnd;
            at = hasBreak ? lineEnd + 1 : lineEnd;
            if (!hasBreak || raw.size() + 1 <= 2 || raw.back().first != '\\') break;
            raw.pop_back();
        }
        ResourceLine line;
        line.end = end;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            char c = raw[i].first;
            const std::size_t from = raw[i].second;
            std::size_t to = from + 1;
            if (c == '\\') {
                if (i + 1 == raw.size()) break; // a last lone backslash ends the text
                const char next = raw[++i].first;
                c = next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
                to = raw[i].second + 1;
            }
            line.text += c;
            line.from.push_back(from);
            line.to.push_back(to);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The key of a resource line, as the daemon strips it; "" for a comment.
std::string KeyOf(const ResourceLine& line, std::size_t& colon) {
    const std::string& text = line.text;
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    colon = text.find(':', first);
    if (first == text.size() || std::string_view("#!;").find(text[first]) != std::string::npos ||
        colon == std::string::npos)
        return "";
    std::size_t last = colon;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The last line of `key` (the daemon keeps the last), or null.
const ResourceLine* FindResource(const std::vector<ResourceLine>& lines, const char* key,
                                 std::size_t& colon) {
    const ResourceLine* found = nullptr;
    for (const ResourceLine& line : lines) {
        std::size_t at = 0;
        if (strcasecmp(KeyOf(line, at).c_str(), key) == 0) {
            found = &line;
            colon = at;
        }
    }
    return found;
}

// After `at`: blanks and a backslash ending the line are part of the line
// break before the next entry.
std::size_t PastContinuation(std::string_view file, std::size_t at) {
    std::size_t p = at;
    while (p < file.size() && (file[p] == ' ' || file[p] == '\t'))
        ++p;
    return p + 1 < file.size() && file[p] == '\\' && file[p + 1] == '\n' ? p + 2 : at;
}

// One piece of the programs list between two "\n"s, with the file's bytes it
// takes: from the end of the piece before to the end of its own line break.
struct ProgramPiece {
    std::string text;
    std::size_t begin = 0, end = 0;         // the bytes the piece takes
    std::size_t textBegin = 0, textEnd = 0; // its words, blanks around them left out
    bool terminated = false;                // ends with "\n"
    bool Empty() const { return text.find_first_not_of(" \t\n") == std::string::npos; }
};

std::optional<std::vector<ProgramPiece>> ReadPrograms(std::string_view file,
                                                      const std::vector<ResourceLine>& lines) {
    std::size_t colon = 0;
    const ResourceLine* programs = FindResource(lines, "programs", colon);
    if (!programs) return std::nullopt;
    const std::string& text = programs->text;
    std::vector<ProgramPiece> pieces;
    std::size_t boundary = PastContinuation(file, programs->to[colon]);
    for (std::size_t start = colon + 1; start <= text.size();) {
        const std::size_t stop = std::min(text.find('\n', start), text.size());
        ProgramPiece piece;
        piece.text = text.substr(start, stop - start);
        piece.begin = boundary;
        piece.terminated = stop < text.size();
        piece.end = piece.terminated ? PastContinuation(file, programs->to[stop]) : programs->end;
        const std::size_t first = text.find_first_not_of(" \t\r", start);
        if (!piece.Empty() && first < stop) {
            std::size_t last = stop;
            while (last > first && IsBlank(text[last - 1]))
                --last;
            piece.textBegin = programs->from[first];
            piece.textEnd = programs->to[last - 1];
        }
        boundary = piece.end;
        pieces.push_back(std::move(piece));
        if (!pieces.back().terminated) break;
        start = stop + 1;
    }
    return pieces;
}

// A space in a quoted path of the programs list, as XScreenSaverCommand writes it.
constexpr std::string_view kSpace = "${IFS%??}";

// The program an entry runs, read as the daemon splits an entry ("-" for a
// disabled one, "VISUAL:", "\"name\"") and as a shell reads its first word.
std::string ProgramOf(std::string_view entry) {
    std::size_t p = 0;
    auto skipBlanks = [&] {
        while (p < entry.size() && IsBlank(entry[p]))
            ++p;
    };
    skipBlanks();
    if (p < entry.size() && entry[p] == '-') {
        ++p;
        skipBlanks();
    }
    std::size_t q = p;
    while (q < entry.size() && entry[q] != ':' && entry[q] != '"' && !IsBlank(entry[q]))
        ++q;
    if (q < entry.size() && entry[q] == ':') {
        p = q + 1;
        skipBlanks();
    }
    if (p < entry.size() && entry[p] == '"') {
        p = entry.find('"', p + 1);
        p = p == std::string_view::npos ? entry.size() : p + 1;
        skipBlanks();
    }
    std::string word;
    for (char quote = 0; p < entry.size(); ++p) {
        const char c = entry[p];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                word += c;
        } else if (quote == '"') {
            if (c == '"') {
                quote = 0;
            } else if (entry.substr(p, kSpace.size()) == kSpace) {
                word += ' ';
                p += kSpace.size() - 1;
            } else if (c == '\\' && p + 1 < entry.size() &&
                       std::string_view("$`\"\\").find(entry[p + 1]) != std::string_view::npos)
                word += entry[++p];
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\' && p + 1 < entry.size()) {
            word += entry[++p];
        } else if (IsBlank(c)) {
            break;
        } else {
            word += c;
        }
    }
    return word;
}

// Text for the settings file: a backslash would start an escape there.
std::string ResourceText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

struct Edit {
    std::size_t begin, end;
    std::string bytes;
};

std::string Applied(std::string_view file, std::vector<Edit> edits) {
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
    std::string out(file);
    for (const Edit& e : edits)
        out.replace(e.begin, e.end - e.begin, e.bytes);
    return out;
}

// A desktop entry's string value: a backslash is written twice there.
std::string DesktopString(std::string_view text) {
    return ResourceText(text);
}

// One argument of an Exec line, quoted as desktop entries quote when it holds
// anything but plain characters.
std::string DesktopExecArgument(std::string_view argument) {
    if (argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string_view::npos)
        return std::string(argument);
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; });
}

std::uint32_t PathHash(std::string_view path) {
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (char c : path) {
        hash ^= (unsigned char)c;
        hash *= 16777619u;
    }
    return hash;
}

std::string EnvFolder(const char* name) {
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::string(value) : std::string();
}

std::string ThemeFolder() {
    std::string data = EnvFolder("XDG_DATA_HOME");
    if (data.empty() && !EnvFolder("HOME").empty()) data = EnvFolder("HOME") + "/.local/share";
    return data.empty() ? "" : data + "/applications/screensavers";
}

void Report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
}

void Complain(const std::string& line) {
    std::fputs(("orvelsaver: " + line + "\n").c_str(), stderr);
}

// Lists or unlists the saver in ~/.xscreensaver; false on an error.
bool EditXScreenSaverList(const std::string& scrPath, const std::string* name) {
    const std::string home = EnvFolder("HOME");
    if (home.empty()) {
        Complain("HOME names no folder; ~/.xscreensaver left alone");
        return false;
    }
    const std::string settings = home + "/.xscreensaver";
    const SmallFile file = ReadSmallFile(settings);
    if (file.status == SmallFile::Outcome::Unreadable) {
        Complain("cannot read " + settings);
        return false;
    }
    if (file.status == SmallFile::Outcome::Missing) {
        if (name)
            Report("XScreenSaver: no " + settings +
                   " to list the saver in; change any setting "
                   "in xscreensaver-settings so that it writes one, then register again");
        return true;
    }
    const std::optional<std::string> edited =
        name ? WithProgram(file.bytes, scrPath, *name) : WithoutProgram(file.bytes, scrPath);
    if (!edited) {
        if (name)
            Report("XScreenSaver: " + settings +
                   " has no programs list; change any setting in "
                   "xscreensaver-settings so that it writes one, then register again");
        return true;
    }
    if (*edited != file.bytes && !InstalledFileSystem().ReplaceFile(settings, *edited)) {
        Complain("cannot write " + settings);
        return false;
    }
    Report(std::string("XScreenSaver: ") + (name ? "listed in " : "taken out of ") + settings);
    return true;
}

constexpr const char* kRegisterUsage =
    "usage: orvelsaver --register PATH.scr [--name TEXT] | --unregister PATH.scr";

} // namespace

bool AsksToRegister(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "--register" || args[0] == "--unregister");
}

std::string ThemeFileName(const std::string& scrPath) {
    std::string slug;
    for (char c : std::string(WithoutExtension(FileNamePart(scrPath)))) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain)
            slug += c;
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
        if (slug.size() >= 40) break;
    }
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", unsigned(PathHash(scrPath)));
    return "orvelsaver-" + (slug.empty() ? "" : slug + "-") + hash + ".desktop";
}

std::string ThemeEntry(const std::string& scrPath, const std::string& name,
                       const std::string& launcher) {
    // MATE hands its window only to programs in its saver folders: the
    // launcher there starts the saver. OnlyShowIn keeps the entry out of other
    // desktops' application menus; MATE's screen saver lists it all the same.
    std::string entry = "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + DesktopString(name) + "\nComment=Picture slideshow\n";
    entry += "Exec=" +
             DesktopString(DesktopExecArgument(launcher) + " " + DesktopExecArgument(scrPath)) +
             "\n";
    entry += "TryExec=" + DesktopString(launcher) + "\n";
    return entry + "OnlyShowIn=MATE;\nCategories=Screensaver;\n";
}

std::string XScreenSaverCommand(const std::string& scrPath) {
    // The daemon runs an entry with shell characters through /bin/sh. Its
    // settings panel writes the list back without escaping backslashes and
    // wraps long entries at blanks, padding the break: the path is quoted
    // without either, a quote as "'" and a space as the first character of
    // the shell's own IFS.
    std::string word;
    bool quoted = false;
    for (char c : scrPath) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') ||
                           std::string_view("/._-+,:@").find(c) != std::string_view::npos;
        const bool inQuotes = !plain && c != '\'' && c != ' ';
        if (quoted != inQuotes) word += '\'';
        quoted = inQuotes;
        if (c == '\'')
            word += "\"'\"";
        else if (c == ' ')
            word += "\"" + std::string(kSpace) + "\"";
        else
            word += c;
    }
    if (quoted) word += '\'';
    return word + " -root";
}

std::optional<std::string> WithProgram(std::string_view file, const std::string& scrPath,
                                       const std::string& name) {
    const std::vector<ResourceLine> lines = ReadResourceLines(file);
    const std::optional<std::vector<ProgramPiece>> pieces = ReadPrograms(file, lines);
    if (!pieces) return std::nullopt;
    const std::string entry = ResourceText("\"" + name + "\"  " + XScreenSaverCommand(scrPath));
    for (const ProgramPiece& piece : *pieces) {
        if (!piece.Empty() && ProgramOf(piece.text) == scrPath)
            return Applied(file, {{piece.textBegin, piece.textEnd, entry}});
    }
    // At the end, so that "selected:" keeps its saver. The daemon's own file
    // ends the list with a line break followed by an empty line: the entry
    // goes in before the empty line, and no other line changes.
    const ProgramPiece& last = pieces->back();
    std::string bytes;
    std::size_t at = last.begin;
    if (!last.Empty()) {
        at = last.end;
        bytes = " \\n\\\n  " + entry + " \\n";
    } else if (at == 0 || file[at - 1] == '\n') {
        bytes = "  " + entry + " \\n\\\n";
    } else {
        bytes = "\\\n  " + entry + " \\n";
    }
    return Applied(file, {{at, at, bytes}});
}

std::optional<std::string> WithoutProgram(std::string_view file, const std::string& scrPath) {
    const std::vector<ResourceLine> lines = ReadResourceLines(file);
    const std::optional<std::vector<ProgramPiece>> pieces = ReadPrograms(file, lines);
    if (!pieces) return std::nullopt;
    std::vector<Edit> edits;
    std::vector<long> removed; // numbers of the entries taken out, as the daemon counts them
    long number = 0;
    for (const ProgramPiece& piece : *pieces) {
        if (piece.Empty()) continue;
        if (ProgramOf(piece.text) == scrPath) {
            edits.push_back({piece.begin, piece.end, ""});
            removed.push_back(number);
        }
        ++number;
    }
    if (edits.empty()) return std::nullopt;
    std::size_t colon = 0;
    if (const ResourceLine* selected = FindResource(lines, "selected", colon)) {
        const std::string& text = selected->text;
        const std::size_t first = text.find_first_not_of(" \t\r\n", colon + 1);
        const std::size_t last = text.find_last_not_of(" \t\r\n");
        char* stop = nullptr;
        const std::string value =
            first == std::string::npos ? "" : text.substr(first, last + 1 - first);
        const long chosen = std::strtol(value.c_str(), &stop, 10);
        const long before =
            std::count_if(removed.begin(), removed.end(), [&](long n) { return n < chosen; });
        if (!value.empty() && *stop == 0 && before > 0)
            edits.push_back(
                {selected->from[first], selected->to[last], std::to_string(chosen - before)});
    }
    return Applied(file, edits);
}

int RunRegistration(const std::vector<std::string>& args) {
    const bool add = args[0] == "--register";
    std::string path, name;
    bool named = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (add && args[i] == "--name" && i + 1 < args.size() && !named) {
            name = args[++i];
            named = true;
        } else if (path.empty() && !args[i].empty()) {
            path = args[i];
        } else {
            path.clear();
            break;
        }
    }
    if (path.empty()) {
        Complain(kRegisterUsage);
        return 2;
    }
    path = AbsolutePath(path);
    if (!named) name = std::string(WithoutExtension(FileNamePart(path)));
    // Both lists name the saver in text a desktop reads back: it has to be
    // text, on one line, and fit the lists' quoting.
    // MATE reads "%" unchanged where desktop entries double it; XScreenSaver's
    // settings panel drops backslashes when it writes the list back.
    if (!IsValidUtf8(path) || HasControlCharacter(path) ||
        path.find_first_of("%\\") != std::string::npos) {
        Complain("the path must be UTF-8 text without control characters, '%' or '\\': " + path);
        return 2;
    }
    if (name.empty() || !IsValidUtf8(name) || HasControlCharacter(name) ||
        name.find_first_of("\"\\") != std::string::npos) {
        Complain("the name must be UTF-8 text without control characters, '\"' or '\\'");
        return 2;
    }
    if (add && !FileExists(path)) {
        Complain("no saver at " + path);
        return 1;
    }

    const std::string folder = ThemeFolder();
    if (folder.empty()) {
        Complain("neither XDG_DATA_HOME nor HOME names a folder for the MATE theme");
        return 1;
    }
    const std::string theme = folder + "/" + ThemeFileName(path);
    const std::string id = "screensavers-" + std::string(WithoutExtension(ThemeFileName(path)));
    bool ok = true;
    if (add) {
        const char* launcher = std::getenv("ORVEL_THEME_LAUNCHER"); // tests start a copy
        if (!MakeFolders(folder) ||
            !InstalledFileSystem().ReplaceFile(
                theme,
                ThemeEntry(path, name, launcher && *launcher == '/' ? launcher : kThemeLauncher))) {
            Complain("cannot write " + theme);
            return 1;
        }
        Report("MATE: theme " + id + " in " + theme);
    } else {
        std::error_code error;
        if (std::filesystem::remove(theme, error))
            Report("MATE: theme " + id + " removed");
        else if (error) {
            Complain("cannot remove " + theme);
            ok = false;
        }
    }
    ok = EditXScreenSaverList(path, add ? &name : nullptr) && ok;
    return ok ? 0 : 1;
}

} // namespace orvel
