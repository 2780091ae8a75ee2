// The core's file calls on a POSIX system.
#include "os/file_system.h"

#include "base/number_text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

// Joins the seconds and nanoseconds of the last change into one count of nanoseconds, e.g. 2 s and
// 500 ns give 2000000500; Status and ReadSmallFile both report it this way.
long long ModifiedNs(const struct stat& st) {
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

// O_NONBLOCK: opening a pipe without a writer would otherwise wait for one.
int OpenForReading(const std::string& path) {
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of any program started later; callers still check with fstat that a
    // regular file was opened.
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Owns the descriptor handed over by OpenRegular and closes it when destroyed; copying is deleted
// so no two objects close the same descriptor.
class PosixReadableFile final : public ReadableFile {
  public:
    explicit PosixReadableFile(int fd) : fd_(fd) {}
    ~PosixReadableFile() override { ::close(fd_); }
    PosixReadableFile(const PosixReadableFile&) = delete;
    PosixReadableFile& operator=(const PosixReadableFile&) = delete;

    // Uses pread at absolute offsets, so the descriptor's own position never moves and calls need
    // no particular order. Short reads are continued and EINTR retried; end of file or an error
    // stops the loop, so a result below `size` means the file was shorter or a read failed.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd_, to + done, size - done, off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        return done;
    }

  private:
    int fd_;
};

// A write may take fewer bytes than asked, so it loops until all are written; zero or any error
// but EINTR gives false, with the bytes so far already in the file.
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

constexpr std::string_view kTempMark = ".tmp-";

// Temporary files of this writer are "." + name + ".tmp-" + process id + "-" + count.
// One whose process is gone was left by a writer killed mid-save.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    // For name "state.txt" the prefix is ".state.txt.tmp-", the same form ReplaceFile builds its
    // temporaries in.
    const std::string prefix = "." + name + std::string(kTempMark);
    std::error_code ec;
    // An empty folder means the target was a bare name, so the current folder is listed; the
    // error_code overloads end the loop on a listing error instead of throwing.
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!entry.starts_with(prefix)) continue;
        const std::string_view rest = std::string_view(entry).substr(prefix.size());
        // For ".state.txt.tmp-4123-7" the rest is "4123-7", the dash is at 4 and the process id
        // 4123; an entry with no dash, or an id that does not parse or is not positive, is
        // skipped.
        const std::size_t dash = rest.find('-');
        const auto pid = ParseDecimal32(std::string(rest.substr(0, dash)));
        if (!pid || *pid <= 0 || dash == std::string_view::npos) continue;
        // Signal 0 only asks whether the process exists; only ESRCH removes the file, so
        // temporaries of living writers stay. The folder is empty or ends with "/", so folder +
        // entry names the file.
        if (::kill(pid_t(*pid), 0) != 0 && errno == ESRCH) ::unlink((folder + entry).c_str());
    }
}

// Rewrites an existing file where it stands, for a folder in which no file can be made.
bool RewriteInPlace(const std::string& target, const std::string& bytes) {
    // Used only when a temporary cannot be created; opening without O_TRUNC keeps the old bytes
    // until the new ones are written, and ftruncate then cuts any longer old tail.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // O_NONBLOCK lets a pipe or device open without waiting, and this check refuses writing to it.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ok = ok && WriteAll(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0;
    ok = ok && ::fsync(fd) == 0;
    // The result of close counts too, since some file systems report write errors only then.
    return (::close(fd) == 0) && ok;
}

// The only FileSystem handed out, through OsFileSystem(); its one piece of state is the
// temporary-name counter in ReplaceFile.
class PosixFileSystem final : public FileSystem {
  public:
    // stat follows links, so a link reports its target. ENOENT, or ENOTDIR for a path through a
    // non-folder, leaves the status default-constructed; any other failure, such as no permission,
    // marks the kind Unknown so "not there" differs from "could not look".
    FileStatus Status(const std::string& path) override {
        FileStatus status;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) status.kind = FileStatus::Kind::Unknown;
            return status;
        }
        status.kind = S_ISREG(st.st_mode)   ? FileStatus::Kind::File
                      : S_ISDIR(st.st_mode) ? FileStatus::Kind::Folder
                                            : FileStatus::Kind::Other;
        status.size = st.st_size;
        status.mtimeNs = ModifiedNs(st);
        status.inode = (long long)st.st_ino;
        status.device = (long long)st.st_dev;
        return status;
    }

    // Size, time and identity come from the descriptor that is read, so they describe these bytes
    // even if the path is replaced meanwhile. Missing means no such path; a non-regular file, one
    // over `limit`, or a read error gives Unreadable with no bytes.
    SmallFile ReadSmallFile(const std::string& path, std::size_t limit) override {
        SmallFile file;
        const int fd = OpenForReading(path);
        if (fd < 0) {
            file.status = (errno == ENOENT || errno == ENOTDIR) ? SmallFile::Outcome::Missing
                                                                : SmallFile::Outcome::Unreadable;
            return file;
        }
        file.status = SmallFile::Outcome::Unreadable;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= limit) {
            file.size = st.st_size;
            file.mtimeNs = ModifiedNs(st);
            file.inode = (long long)st.st_ino;
            file.device = (long long)st.st_dev;
            // The size is only a hint: a file growing meanwhile is still cut off at the limit.
            file.bytes.resize(std::size_t(st.st_size));
            std::size_t done = 0;
            bool ok = true;
            for (;;) {
                // When the buffer fills, reading goes on into up to 4096 more bytes, capped at
                // limit + 1 so one extra byte reveals growth past the limit. With limit 10000 and
                // stat size 8000 the buffer grows to 10001; if that fills, done exceeds limit and
                // the file is refused, while end of file at 8000 reads zero and succeeds.
                if (done == file.bytes.size()) {
                    if (done > limit) break;
                    file.bytes.resize(std::min(limit + 1, done + 4096));
                }
                const ssize_t n = ::read(fd, file.bytes.data() + done, file.bytes.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    ok = n == 0;
                    break;
                }
                done += std::size_t(n);
            }
            file.bytes.resize(done);
            if (ok && done <= limit)
                file.status = SmallFile::Outcome::Read;
            else
                file.bytes.clear();
        }
        ::close(fd);
        if (file.status != SmallFile::Outcome::Read) file.bytes = std::string();
        return file;
    }

    // Gives a reader only when the open descriptor is a regular file; a failed open or any other
    // kind gives null, the descriptor closed first.
    std::unique_ptr<ReadableFile> OpenRegular(const std::string& path) override {
        const int fd = OpenForReading(path);
        if (fd < 0) return nullptr;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<PosixReadableFile>(fd);
    }

    // Names of regular files and folders directly inside `folder`, links followed; other kinds and
    // broken links are left out, in readdir order. `opened`, device and inode are set only once
    // the folder itself was opened and examined, so an empty folder differs from an unreadable
    // one.
    FolderListing ListFolder(const std::string& folder) override {
        FolderListing listing;
        // The closedir deleter closes the folder on every return.
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
        if (!dir) return listing;
        struct stat st;
        if (::fstat(::dirfd(dir.get()), &st) != 0) return listing;
        listing.opened = true;
        listing.device = std::uint64_t(st.st_dev);
        listing.inode = std::uint64_t(st.st_ino);
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            unsigned char type = entry->d_type;
            // Links and file systems that do not say the kind are asked, the link followed.
            if (type == DT_LNK || type == DT_UNKNOWN) {
                // Asked relative to the open folder with flags 0, so links are followed; an entry
                // that cannot be examined, such as a dangling link, is skipped.
                if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) != 0) continue;
                type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
            }
            if (type == DT_REG)
                listing.files.emplace_back(name);
            else if (type == DT_DIR)
                listing.folders.emplace_back(name);
        }
        return listing;
    }

    // Writes a fresh temporary beside the target, syncs it and renames it over the target, so
    // readers see the whole old or whole new file. An existing target that is not a regular file,
    // or is not writable, makes it return false untouched.
    bool ReplaceFile(const std::string& path, const std::string& bytes) override {
        std::string target = path;
        struct stat st;
        // Renaming over a link would replace the link itself; if realpath fails, as for a dangling
        // link, the link path stays the target.
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            // Replace the file the link points at, not the link.
            char resolved[PATH_MAX];
            if (::realpath(path.c_str(), resolved)) target = resolved;
        }
        const bool existed = ::stat(target.c_str(), &st) == 0;
        if (existed && !S_ISREG(st.st_mode)) return false;
        // A file its owner made read-only is not replaced behind their back, even
        // by a user whom the system would let write it.
        if (existed && (::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0))
            return false;
        const std::size_t slash = target.rfind('/');
        // "/home/a/state.txt" gives folder "/home/a/" and name "state.txt"; a bare "state.txt"
        // gives folder "" so the temporary lands in the current folder.
        const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        RemoveStaleTemporaries(folder, name);

        // Threads of one saver replace files at once (a state and a cache).
        static std::atomic<unsigned> counter{0};
        std::string temp;
        int fd = -1;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = folder + "." + name + std::string(kTempMark) + std::to_string(::getpid()) + "-" +
                   std::to_string(counter++);
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            // EEXIST tries the next count; any other error ends the attempts.
            if (fd >= 0 || errno == EEXIST) continue;
            // A folder that refuses new files can still have an existing, writable target
            // rewritten in place; a new target there cannot be made.
            if (existed && (errno == EACCES || errno == EPERM))
                return RewriteInPlace(target, bytes);
            return false;
        }
        if (fd < 0) return false;

        bool ok = true;
        if (existed) {
            // The temporary takes the old file's permission bits, set-id and sticky bits included,
            // so the renamed file keeps them; a failing fchmod fails the save.
            ok = ::fchmod(fd, st.st_mode & 07777) == 0;
            if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
                // Another owner cannot be kept without privileges; the permissions are.
            }
        }
        ok = ok && WriteAll(fd, bytes);
        ok = ok && ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        // Rename comes only after the bytes are synced and the descriptor closed, so the target is
        // replaced only by a complete file.
        ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
        // On any failure the temporary is removed and the target left as it was.
        if (!ok) ::unlink(temp.c_str());
        return ok;
    }

    bool MakeFolder(const std::string& path) override {
        // EEXIST counts as success whatever kind of entry holds the path; a new folder is the
        // owner's alone, 0700 narrowed further by the umask.
        return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
    }

    bool IsExecutable(const std::string& path) override {
        // Checks execute permission for the real user only; the kind of entry is not checked.
        return ::access(path.c_str(), X_OK) == 0;
    }
};

} // namespace

// The function-local static is built on first call, once even when several threads call at the
// same time, and every caller shares it.
FileSystem& OsFileSystem() {
    static PosixFileSystem files;
    return files;
}

} // namespace orvel
