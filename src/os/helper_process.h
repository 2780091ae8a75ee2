#pragma once
// A helper program the saver starts and keeps, and the confinement it runs
// under. The two talk over a socket in messages, each of a few bytes and at
// most one open descriptor: the saver hands over an open file, the helper
// answers with a block of shared memory, so that pixels are never copied
// through the socket.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvel {

// An open descriptor, closed when its owner ends.
class OwnedDescriptor {
  public:
    OwnedDescriptor() = default;
    explicit OwnedDescriptor(int fd) : fd_(fd) {}
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : fd_(other.release()) {}
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept;
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    ~OwnedDescriptor() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

  private:
    int fd_ = -1;
};

struct HelperMessage {
    std::vector<std::uint8_t> bytes;
    OwnedDescriptor descriptor; // invalid when none came
};

// The largest message either side sends or accepts.
inline constexpr std::size_t kHelperMessageBytes = 4096;

// The saver's side: the helper process and its socket.
class HelperProcess {
  public:
    // Starts `program` with no arguments, its socket as descriptor
    // kHelperChannel, standard input empty and standard output and error as
    // the saver's; nullptr when it cannot start.
    static std::unique_ptr<HelperProcess> Start(const std::string& program);
    // Ends the helper at once and collects its end.
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool Send(std::span<const std::uint8_t> bytes, int descriptor = -1);

    enum class Wait { Message, TimedOut, Ended };
    // Waits at most `timeoutMs` for the next message. Ended: the helper closed
    // its end or died; EndReason then says how.
    Wait Receive(HelperMessage& message, int timeoutMs);

    // Ends the helper at once (SIGKILL) and collects its end.
    void Kill();
    // How the helper ended ("exited with status 1", "killed by signal 31"),
    // collecting its end; empty while it runs.
    std::string EndReason();
    long long Pid() const { return pid_; }

  private:
    HelperProcess(long long pid, OwnedDescriptor socket) : pid_(pid), socket_(std::move(socket)) {}
    long long pid_;
    OwnedDescriptor socket_;
    std::string ended_;
};

// The helper's side.
inline constexpr int kHelperChannel = 3;
// Blocks for the next message; false once the saver's end is closed.
bool ReceiveFromSaver(HelperMessage& message);
bool SendToSaver(std::span<const std::uint8_t> bytes, int descriptor = -1);

// Shared memory for pixels: a memory file the helper writes once and seals
// against any change of size or content before the saver reads it, so that
// the helper cannot shrink it under the saver's reads or change the pixels
// while they are read. Writing and reading go through the kernel in one
// copy each, with no page faults on a fresh mapping.
// The helper's side: a sealed memory file holding `parts` one after another;
// invalid when there is no memory.
OwnedDescriptor MakeSealedMemoryFile(std::span<const std::span<const std::uint8_t>> parts);
// The saver's side: whether `descriptor` is a memory file sealed that way,
// of at least `size` bytes.
bool IsSealedMemoryFile(int descriptor, std::size_t size);
// Reads `size` bytes at `offset` of a file; false when fewer are there.
bool ReadFileAt(int descriptor, std::size_t offset, void* to, std::size_t size);

// A file the saver opened for a helper: a regular file of at most `limit`
// bytes, opened for reading without blocking.
struct OpenedFile {
    enum class Outcome { Opened, Missing, TooLarge } status = Outcome::Missing;
    OwnedDescriptor descriptor;
    std::size_t size = 0;
};
OpenedFile OpenRegularFile(const std::string& path, std::size_t limit);

// The helper's read-only view of a file it was handed.
class MappedFile {
  public:
    explicit MappedFile(int descriptor);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    // Empty for an empty or unmappable file.
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// What a helper may use once it is confined.
struct HelperLimits {
    std::size_t addressSpace = 0; // bytes of address space; 0: no limit
    int cpuSeconds = 0;           // over the helper's life; 0: no limit
};

// Confines the calling process for good: descriptors past the channel closed,
// no new privileges, the limits, and a system-call allow-list that lets it
// compute, use memory, start threads, talk over the descriptors it holds and
// make shared memory, but not open a path (that fails with EACCES) nor make
// a socket, start a program or signal another process (those end it). Builds
// with a sanitizer get a looser list (reports open files and start programs)
// and no address-space limit. False when the allow-list could not be loaded:
// the helper must then not serve.
bool ConfineHelper(const HelperLimits& limits);

// The seconds of processor time the calling process has used.
double ProcessorSecondsUsed();

} // namespace orvel
