// Folder watches on Linux: inotify, with statfs telling the mounts whose
// changes it never hears of (another machine writes them).
#include "os/folder_watch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace orvel {
namespace {

// File systems served by another machine or by a program: changes made there
// reach no inotify watch here.
constexpr unsigned long kUnseenFileSystems[] = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x65735546, // FUSE (sshfs and the like)
    0x01021997, // 9P
    0x73757245, // Coda
    0x5346414F, // AFS
    0x6B414653, // kAFS
    0x00C36400, // Ceph
    0x564C,     // NCP
};

bool OnUnseenFileSystem(const std::string& folder) {
    struct statfs info;
    if (::statfs(folder.c_str(), &info) != 0) return false;
    const auto type = static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFu;
    return std::ranges::find(kUnseenFileSystems, type) != std::end(kUnseenFileSystems);
}

// Files count once written to their end or moved in whole, so a picture
// still being copied is not shown half-written.
constexpr std::uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                     IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

class InotifyWatch final : public FolderWatch {
  public:
    explicit InotifyWatch(int fd) : fd_(fd) {}
    ~InotifyWatch() override { ::close(fd_); }
    InotifyWatch(const InotifyWatch&) = delete;
    InotifyWatch& operator=(const InotifyWatch&) = delete;

    int Descriptor() const override { return fd_; }

    Outcome Watch(const std::string& folder) override {
        if (OnUnseenFileSystem(folder)) return Outcome::Unseen;
        const int wd = ::inotify_add_watch(fd_, folder.c_str(), kWatchMask);
        if (wd < 0) return errno == ENOSPC ? Outcome::LimitReached : Outcome::Unseen;
        // The same folder by another path shares the watch; the latest path names it.
        folders_[wd] = folder;
        return Outcome::Watching;
    }

    void Unwatch(const std::string& folder) override {
        for (auto it = folders_.begin(); it != folders_.end(); ++it) {
            if (it->second != folder) continue;
            ::inotify_rm_watch(fd_, it->first);
            folders_.erase(it);
            return;
        }
    }

    void Read(std::vector<FolderChange>& changes) override {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t size = ::read(fd_, buffer, sizeof buffer);
            if (size < 0 && errno == EINTR) continue;
            if (size <= 0) return;
            for (ssize_t at = 0; at < size;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof event;
                at += ssize_t(sizeof event + event.len);
                Take(event, event.len ? std::string(name) : std::string(), changes);
            }
        }
    }

  private:
    void Take(const inotify_event& event, std::string name, std::vector<FolderChange>& changes) {
        using Kind = FolderChange::Kind;
        if (event.mask & IN_Q_OVERFLOW) {
            changes.push_back({Kind::Overflow, {}, {}});
            return;
        }
        const auto found = folders_.find(event.wd);
        if (found == folders_.end()) return;
        const std::string& folder = found->second;
        const bool isFolder = event.mask & IN_ISDIR;
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
            changes.push_back({Kind::FolderGone, folder, {}});
            // A folder moved away keeps its watch: it is no longer the one listed.
            if (!(event.mask & IN_IGNORED)) ::inotify_rm_watch(fd_, event.wd);
            folders_.erase(found);
            return;
        }
        Kind kind;
        if (event.mask & (IN_DELETE | IN_MOVED_FROM))
            kind = isFolder ? Kind::FolderOut : Kind::FileOut;
        else if (isFolder && event.mask & (IN_CREATE | IN_MOVED_TO))
            kind = Kind::FolderIn;
        else if (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
            kind = Kind::FileIn;
        else
            return; // a file just made counts once written to its end
        changes.push_back({kind, folder, std::move(name)});
    }

    int fd_;
    std::unordered_map<int, std::string> folders_;
};

} // namespace

std::unique_ptr<FolderWatch> OpenFolderWatch() {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<InotifyWatch>(fd);
}

} // namespace orvel
