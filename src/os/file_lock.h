#pragma once
// A lock several processes take around the read, change and write of one
// small file they share, so that no change of one is lost under another's.
// Advisory: it binds only those that take it. The system's folder defines it
// (posix/).

#include <string>

namespace orvel {

class FileLock {
  public:
    // Waits up to `waitMs` for the lock of `path` (a file beside it, named
    // path + ".lock", made when missing). Locked() says whether it was had;
    // a caller that goes on without it risks only the lost change.
    FileLock(const std::string& path, int waitMs);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Locked() const { return FDescriptor >= 0; }

  private:
    int FDescriptor = -1;
};

} // namespace orvel
