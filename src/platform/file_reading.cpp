/*
 * Reads a whole regular file of at most limit bytes, together with its size, modification time in
 * nanoseconds, inode and device, and marks the outcome Missing, Unreadable or Read. Bytes are kept
 * only when the outcome is Read.
 */
#include "platform/file_reading.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
    SmallFile file;
    // c_str would cut a path at an embedded NUL, so such a path opens nothing.
    if (path.empty() || path.find('\0') != std::string::npos) return file;
    // O_NONBLOCK: opening a pipe without a writer would otherwise wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.status = (errno == ENOENT || errno == ENOTDIR) ? SmallFile::Outcome::Missing
                                                            : SmallFile::Outcome::Unreadable;
        return file;
    }
    file.status = SmallFile::Outcome::Unreadable;
    struct stat st;
    // Files that are not regular, or whose stated size is over the limit, stay Unreadable.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= limit) {
        file.size = st.st_size;
        file.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        file.inode = (long long)st.st_ino;
        file.device = (long long)st.st_dev;
        // The size is only a hint: a file growing meanwhile is still cut off at the limit.
        file.bytes.resize(std::size_t(st.st_size));
        std::size_t done = 0;
        bool ok = true;
        for (;;) {
            if (done == file.bytes.size()) {
                if (done > limit) break;
                // A full buffer grows by at most 4096 bytes, never past limit + 1. With limit 10
                // and 10 bytes read, one spare byte lets a grown file show as 11 > limit, while a
                // read of 0 confirms the end.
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
    // Any outcome but Read leaves no bytes.
    if (file.status != SmallFile::Outcome::Read) file.bytes = std::string();
    return file;
}

} // namespace orvel
