#include "platform/ini_file.h"

#include "platform/file_reading.h"
#include "platform/number_text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr std::string_view kTempMark = ".tmp-";

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// Temporary files of this writer are "." + name + ".tmp-" + process id + "-" + count.
// One whose process is gone was left by a writer killed mid-save.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    const std::string prefix = "." + name + std::string(kTempMark);
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!entry.starts_with(prefix)) continue;
        const std::string_view rest = std::string_view(entry).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        const auto pid = ParseDecimal32(std::string(rest.substr(0, dash)));
        if (!pid || *pid <= 0 || dash == std::string_view::npos) continue;
        if (::kill(pid_t(*pid), 0) != 0 && errno == ESRCH) ::unlink((folder + entry).c_str());
    }
}

// Rewrites an existing file where it stands, for a folder in which no file can be made.
bool RewriteInPlace(const std::string& target, const std::string& bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ok = ok && WriteAll(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0;
    ok = ok && ::fsync(fd) == 0;
    return (::close(fd) == 0) && ok;
}

} // namespace

bool WriteFileSafely(const std::string& path, const std::string& bytes) {
    std::string target = path;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replace the file the link points at, not the link.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) target = resolved;
    }
    const bool existed = ::stat(target.c_str(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode)) return false;
    // A file its owner made read-only is not replaced behind their back, even
    // by a user whom the system would let write it.
    if (existed && (::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)) return false;
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    RemoveStaleTemporaries(folder, name);

    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "." + name + std::string(kTempMark) + std::to_string(::getpid()) + "-" +
               std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno == EEXIST) continue;
        if (existed && (errno == EACCES || errno == EPERM)) return RewriteInPlace(target, bytes);
        return false;
    }
    if (fd < 0) return false;

    bool ok = true;
    if (existed) {
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Another owner cannot be kept without privileges; the permissions are.
        }
    }
    ok = ok && WriteAll(fd, bytes);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

IniFile::IniFile(std::string path) : fPath(std::move(path)) {}

bool IniFile::Reload() const {
    if (fLoaded && fPasses > 0) return fReadable;
    const bool askable = !fPath.empty() && fPath.find('\0') == std::string::npos;
    if (fLoaded && askable) {
        // Unchanged since the last read: keep what was read.
        Stamp now;
        struct stat st;
        if (::stat(fPath.c_str(), &st) == 0) {
            now.exists = true;
            now.size = st.st_size;
            now.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
            now.inode = (long long)st.st_ino;
            now.device = (long long)st.st_dev;
        } else if (errno != ENOENT && errno != ENOTDIR) {
            now.size = -1; // there may be a file we cannot see
        }
        if (now == fStamp) return fReadable;
    }

    fLoaded = true;
    fDocument = IniDocument();
    fStamp = Stamp();
    SmallFile file = ReadSmallFile(fPath);
    switch (file.status) {
    case SmallFile::Outcome::Missing:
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
    return ParseIniInteger(Utf8Prefix(*value, kMaxValueLength)).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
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
    if (!Reload()) return 0;
    std::string bytes;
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
    return WriteStrings(std::span(&edit, 1)) == 1;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

} // namespace orvel
