#include "platform/ini_file.h"

#include "platform/number_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

// Writes `bytes` to a new file beside `path` and renames it over `path`,
// keeping the old file's permissions (and owner, where allowed).
bool WriteAtomically(const std::string& path, const std::string& bytes) {
    std::string target = path;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replace the file the link points at, not the link.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) target = resolved;
    }
    const bool existed = ::stat(target.c_str(), &st) == 0;
    // A file its owner made read-only is not replaced behind their back.
    if (existed && ::access(target.c_str(), W_OK) != 0) return false;
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = true;
    if (existed) {
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Another owner cannot be kept without privileges; the permissions are.
        }
    }
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += std::size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace

IniFile::IniFile(std::string path) : fPath(std::move(path)) {}

bool IniFile::Reload() const {
    Stamp now;
    struct stat st;
    const bool askable = !fPath.empty() && fPath.find('\0') == std::string::npos;
    if (askable && ::stat(fPath.c_str(), &st) == 0) {
        now.exists = true;
        now.size = st.st_size;
        now.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        now.inode = (long long)st.st_ino;
    } else if (askable && errno != ENOENT && errno != ENOTDIR) {
        // There may be a file we cannot see: read defaults, but never replace it.
        fDocument = IniDocument();
        fStamp = now;
        fLoaded = true;
        fReadable = false;
        return false;
    }
    if (fLoaded && now == fStamp) return fReadable;

    fLoaded = true;
    fStamp = now;
    fReadable = true;
    if (!now.exists) {
        fDocument = IniDocument();
        return true;
    }
    std::ifstream in(fPath, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf()) || in.bad()) {
        // An empty file makes operator<< fail too; that one is readable.
        if (now.size != 0 || !in) {
            fDocument = IniDocument();
            fReadable = false;
            return false;
        }
    }
    fDocument = IniDocument(std::move(bytes).str());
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
    return ParseIniInteger(Utf8Prefix(*value, kMaxValueLength)).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

TextList IniFile::ReadSection(std::string_view section) const {
    return Document().KeyNames(section);
}

bool IniFile::SectionExists(std::string_view section) const {
    return Document().HasSection(section);
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!Reload()) return false;
    IniDocument changed = fDocument;
    if (!changed.Set(section, key, value)) return false;
    if (!WriteAtomically(fPath, changed.Bytes())) return false;
    fDocument = std::move(changed);
    fLoaded = false; // take the new file's stamp at the next read
    return true;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

} // namespace orvel
