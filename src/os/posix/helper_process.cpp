/*
 * Runs a helper program as a child process and talks to it over a Unix seqpacket socket pair, each
 * message at most kHelperMessageBytes long with at most one descriptor passed alongside. The saver
 * starts the helper with Start, exchanges messages with Send and Receive, and ends it with Kill or
 * EndReason, which reap the child and keep the reason as text; the helper uses SendToSaver and
 * ReceiveFromSaver on the fixed descriptor kHelperChannel. Picture bytes travel as sealed memory
 * files or regular files, read through ReadFileAt or MappedFile. ConfineHelper closes stray
 * descriptors, sets resource limits and loads a seccomp filter that, in the strict build, lets no
 * path be opened.
 */
#include "os/helper_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <seccomp.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, handed unchanged to the helper by posix_spawn.
extern char** environ;

namespace orvel {

// Takes the other's descriptor and closes any held before; a self-move does nothing, so the
// descriptor is not closed under itself.
OwnedDescriptor& OwnedDescriptor::operator=(OwnedDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

// Closes the held descriptor, if any, before taking the new one.
void OwnedDescriptor::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

namespace {

// SOCK_SEQPACKET sends the message whole or not at all, and MSG_NOSIGNAL turns a closed peer into
// an error instead of SIGPIPE. A message longer than kHelperMessageBytes is refused before
// sending, since the receiver's buffer holds no more. The receiver gets its own copy of
// `descriptor`; the caller still owns and closes theirs.
bool sendMessage(int socket, std::span<const std::uint8_t> bytes, int descriptor) {
    if (bytes.size() > kHelperMessageBytes) return false;
    iovec part{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Zeroed and aligned for cmsghdr as the CMSG macros require; attached only when a descriptor
    // goes along, so a plain message carries no control data.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (descriptor >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    }
    for (;;) {
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        // A partial send counts as failure.
        if (sent >= 0) return std::size_t(sent) == bytes.size();
        if (errno != EINTR) return false;
    }
}

// Takes one message; -1 on error, 0 when the other end is closed, else 1.
// Descriptors beyond the first, and any that came with a cut message, are
// closed: the other side is not trusted to send only what it should.
int receiveMessage(int socket, HelperMessage& out) {
    // The buffer is sized to the largest message so a valid one is never cut, then shrunk to the
    // real length; any descriptor left from the previous message is closed.
    out.bytes.resize(kHelperMessageBytes);
    out.descriptor.reset();
    iovec part{out.bytes.data(), out.bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Room for four descriptors, so a few extra ones are received and then closed; more than fit
    // set MSG_CTRUNC and fail the call.
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do {
        // MSG_CMSG_CLOEXEC marks received descriptors close-on-exec at once, so none passes into a
        // program started later.
        got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
    bool first = true;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        // With 4-byte ints a cmsg_len of CMSG_LEN(8) holds two descriptors.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            if (first)
                out.descriptor.reset(fd);
            else
                ::close(fd);
            first = false;
        }
    }
    // Every received descriptor is already kept or closed, so failing here leaks none.
    if (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) return -1;
    // Zero bytes with no descriptor is end of file; an empty message carrying a descriptor still
    // counts as a message.
    if (got == 0 && first) return 0;
    out.bytes.resize(std::size_t(got));
    return 1;
}

// Text for EndReason from a waitpid status, e.g. a helper ended by SIGKILL gives "killed by signal
// 9".
std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "ended";
}

} // namespace

// Standard input becomes /dev/null and the helper's end lands on kHelperChannel; our end is
// close-on-exec, so the helper does not hold it. Null when the socket pair, file actions or spawn
// fail.
std::unique_ptr<HelperProcess> HelperProcess::Start(const std::string& program) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    OwnedDescriptor ours(ends[0]);
    OwnedDescriptor theirs(ends[1]);
    // dup2 onto the same number would keep close-on-exec set.
    if (theirs.get() == kHelperChannel) {
        // The copy lands above kHelperChannel, so the later dup2 moves it back onto that number
        // with close-on-exec cleared; reset closes the original.
        theirs.reset(::fcntl(kHelperChannel, F_DUPFD_CLOEXEC, kHelperChannel + 1));
        if (!theirs.valid()) return nullptr;
    }
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return nullptr;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), kHelperChannel);
    std::string name = program;
    // argv wants non-const char pointers, hence the copy in `name`; argv[0] is the program path.
    char* argv[] = {name.data(), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return nullptr;
    // `theirs` closes as Start returns, leaving the child the only holder of that end, so the
    // saver reads end of file once the helper exits.
    return std::unique_ptr<HelperProcess>(new HelperProcess(pid, std::move(ours)));
}

// No helper outlives its object: it is killed and reaped here.
HelperProcess::~HelperProcess() {
    Kill();
}

// A channel closed by Receive or Kill refuses every send.
bool HelperProcess::Send(std::span<const std::uint8_t> bytes, int descriptor) {
    return socket_.valid() && sendMessage(socket_.get(), bytes, descriptor);
}

// What is left of timeoutMs is recomputed after each EINTR so interruptions do not stretch the
// wait; a remainder at or below zero polls once without waiting. End of file or a receive failure
// closes the channel, so later calls return Ended at once; a poll error returns Ended without
// closing it.
HelperProcess::Wait HelperProcess::Receive(HelperMessage& message, int timeoutMs) {
    if (!socket_.valid()) return Wait::Ended;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd wait{socket_.get(), POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(std::max<long long>(0, left.count())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return Wait::TimedOut;
        if (ready < 0) return Wait::Ended;
        break;
    }
    const int got = receiveMessage(socket_.get(), message);
    if (got > 0) return Wait::Message;
    socket_.reset();
    return Wait::Ended;
}

// After the first call pid_ is -1, so later calls only close the channel; a reason already
// recorded is not replaced by the kill's.
void HelperProcess::Kill() {
    socket_.reset();
    if (pid_ <= 0) return;
    ::kill(pid_t(pid_), SIGKILL);
    int status = 0;
    while (::waitpid(pid_t(pid_), &status, 0) < 0 && errno == EINTR) {
    }
    if (ended_.empty()) ended_ = describeStatus(status);
    pid_ = -1;
}

// A helper still running is polled without blocking up to 50 times, 4 ms apart, about 200 ms in
// all, then killed; the reason then tells of the kill.
std::string HelperProcess::EndReason() {
    if (pid_ <= 0) return ended_;
    // A helper that closed its end is on its way out; one that lingers is ended.
    for (int tries = 0; tries < 50; ++tries) {
        int status = 0;
        const pid_t done = ::waitpid(pid_t(pid_), &status, WNOHANG);
        if (done == pid_t(pid_)) {
            ended_ = describeStatus(status);
            pid_ = -1;
            socket_.reset();
            return ended_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    Kill();
    return ended_;
}

// End of file and errors both give false.
bool ReceiveFromSaver(HelperMessage& message) {
    return receiveMessage(kHelperChannel, message) > 0;
}

bool SendToSaver(std::span<const std::uint8_t> bytes, int descriptor) {
    return sendMessage(kHelperChannel, bytes, descriptor);
}

// ---- shared memory ----

namespace {

// Retries short writes and EINTR until all `size` bytes are written.
bool writeAll(int fd, const std::uint8_t* from, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, from, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        from += written;
        size -= std::size_t(written);
    }
    return true;
}

// After these seals the file can neither shrink, grow nor be written, and its seals cannot change,
// so a reader can rely on bytes that stay fixed.
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;

} // namespace

// Writes `parts` one after another into a new anonymous memory file, then seals it;
// MFD_ALLOW_SEALING is required for the seals. Any write or sealing failure returns an empty
// descriptor, which closes the partial file.
OwnedDescriptor MakeSealedMemoryFile(std::span<const std::span<const std::uint8_t>> parts) {
    OwnedDescriptor fd(::memfd_create("orvel-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid()) return fd;
    for (const std::span<const std::uint8_t> part : parts)
        if (!writeAll(fd.get(), part.data(), part.size())) return {};
    if (::fcntl(fd.get(), F_ADD_SEALS, kSeals) != 0) return {};
    return fd;
}

// Checks a received descriptor before its bytes are used: the shrink and write seals must be set
// and the file hold at least `size` bytes, so reading the first `size` bytes meets neither a short
// file nor changing contents.
bool IsSealedMemoryFile(int descriptor, std::size_t size) {
    const int seals = ::fcntl(descriptor, F_GET_SEALS);
    constexpr int needed = F_SEAL_SHRINK | F_SEAL_WRITE;
    struct stat status {};
    return seals >= 0 && (seals & needed) == needed && ::fstat(descriptor, &status) == 0 &&
           status.st_size >= 0 && std::size_t(status.st_size) >= size;
}

// Fills exactly `size` bytes from `offset`; an early end of file or an error gives false with `to`
// partly filled.
bool ReadFileAt(int descriptor, std::size_t offset, void* to, std::size_t size) {
    auto* into = static_cast<std::uint8_t*>(to);
    while (size > 0) {
        const ssize_t got = ::pread(descriptor, into, size, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into += got;
        offset += std::size_t(got);
        size -= std::size_t(got);
    }
    return true;
}

// ---- files ----

OpenedFile OpenRegularFile(const std::string& path, std::size_t limit) {
    // The checks use the open descriptor, so they cover the file actually opened. A failed open or
    // a non-regular file keeps the default outcome; a file over `limit` reports TooLarge with its
    // size and no descriptor, e.g. limit 1000000 and a 2000000-byte file.
    OpenedFile out;
    // O_NONBLOCK: a pipe without a writer would otherwise hold the open.
    OwnedDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return out;
    out.size = std::size_t(status.st_size);
    if (out.size > limit) {
        out.status = OpenedFile::Outcome::TooLarge;
        return out;
    }
    out.status = OpenedFile::Outcome::Opened;
    out.descriptor = std::move(fd);
    return out;
}

// Maps the whole regular file read-only; an empty file, another kind, or a failed mmap leaves
// nothing mapped, and the destructor unmaps only when something was.
MappedFile::MappedFile(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return;
    // Populated at once: the decoder reads all of it, and one call beats a fault a page.
    void* at = ::mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                      descriptor, 0);
    if (at == MAP_FAILED) return;
    data_ = static_cast<const std::uint8_t*>(at);
    size_ = std::size_t(status.st_size);
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

// ---- confinement ----

namespace {

#if defined(ORVEL_SANITIZED)
// The sanitizers' reports read files and start their symbolizer: only the
// calls that reach out of the machine are refused.
bool loadAllowList(scmp_filter_ctx filter) {
    (void)filter;
    // Sanitized builds allow every call here; ConfineHelper adds the network refusals.
    return true;
}
constexpr std::uint32_t kDefaultAction = SCMP_ACT_ALLOW;
#else
// In the strict build any call not named by a rule kills the whole helper.
constexpr std::uint32_t kDefaultAction = SCMP_ACT_KILL_PROCESS;

// Each listed call is allowed with any arguments; if one rule cannot be added, the confinement
// fails as a whole.
bool loadAllowList(scmp_filter_ctx filter) {
    // Computing, memory, threads, time, and the descriptors already held.
    static constexpr int allowed[] = {
        SCMP_SYS(read),
        SCMP_SYS(pread64),
        SCMP_SYS(readv),
        SCMP_SYS(write),
        SCMP_SYS(writev),
        SCMP_SYS(pwrite64),
        SCMP_SYS(lseek),
        SCMP_SYS(close),
        SCMP_SYS(fstat),
        SCMP_SYS(fcntl),
        SCMP_SYS(recvmsg),
        SCMP_SYS(sendmsg),
        SCMP_SYS(mmap),
        SCMP_SYS(munmap),
        SCMP_SYS(mremap),
        SCMP_SYS(mprotect),
        SCMP_SYS(madvise),
        SCMP_SYS(brk),
        SCMP_SYS(memfd_create),
        SCMP_SYS(ftruncate),
        SCMP_SYS(futex),
        SCMP_SYS(set_robust_list),
        SCMP_SYS(rseq),
        SCMP_SYS(sched_yield),
        SCMP_SYS(sched_getaffinity),
        SCMP_SYS(nanosleep),
        SCMP_SYS(clock_nanosleep),
        SCMP_SYS(clock_gettime),
        SCMP_SYS(clock_getres),
        SCMP_SYS(gettimeofday),
        SCMP_SYS(getrusage),
        SCMP_SYS(getrandom),
        SCMP_SYS(getpid),
        SCMP_SYS(gettid),
        SCMP_SYS(sysinfo),
        SCMP_SYS(uname),
        SCMP_SYS(rt_sigaction),
        SCMP_SYS(rt_sigprocmask),
        SCMP_SYS(rt_sigreturn),
        SCMP_SYS(sigaltstack),
        SCMP_SYS(restart_syscall),
        SCMP_SYS(exit),
        SCMP_SYS(exit_group),
    };
    for (const int call : allowed)
        if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) != 0) return false;
    // The process id is read before the filter loads, so tgkill is allowed only toward this
    // process's own threads.
    const int pid = int(::getpid());
    return
        // Paths: a library that looks for a file of its own learns there is none.
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(openat), 0) == 0 &&
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(open), 0) == 0 &&
        // Whether the standard error is a terminal.
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl), 0) == 0 &&
        // fstat is fstatat on the descriptor alone.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
                         SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) == 0 &&
        // Threads, never processes; clone3 hides its flags, so threads fall back to clone.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                         SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) == 0 &&
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 &&
        // Reading its own limits; abort() signalling itself.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2, SCMP_A0(SCMP_CMP_EQ, 0),
                         SCMP_A2(SCMP_CMP_EQ, 0)) == 0 &&
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                         SCMP_A0(SCMP_CMP_EQ, std::uint64_t(pid))) == 0;
}
#endif

// Soft and hard limit are set alike, so the helper cannot raise it again.
bool limit(int resource, rlim_t value) {
    const rlimit both{value, value};
    return ::setrlimit(resource, &both) == 0;
}

} // namespace

// Runs in order: close stray descriptors, set no_new_privs (required for an unprivileged process
// to load a seccomp filter), lower limits, load the filter. A failing step returns false with the
// earlier ones in effect; limits at zero or below are left as they are.
bool ConfineHelper(const HelperLimits& limits) {
    // Descriptors the saver left open by mistake are not the helper's to use.
    ::close_range(kHelperChannel + 1, ~0u, 0);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
#if !defined(ORVEL_SANITIZED)
    if (limits.addressSpace > 0 && !limit(RLIMIT_AS, rlim_t(limits.addressSpace))) return false;
#endif
    if (limits.cpuSeconds > 0 && !limit(RLIMIT_CPU, rlim_t(limits.cpuSeconds))) return false;
    // A decoder that crashes leaves no core of a stranger's picture behind.
    if (!limit(RLIMIT_CORE, 0)) return false;
    scmp_filter_ctx filter = seccomp_init(kDefaultAction);
    if (!filter) return false;
    bool loaded = loadAllowList(filter);
    // Reaching out of the machine is refused in every build (the strict
    // list's default refuses it already, and libseccomp takes no rule that
    // repeats the default).
    if (kDefaultAction != SCMP_ACT_KILL_PROCESS)
        for (const int call : {SCMP_SYS(socket), SCMP_SYS(connect), SCMP_SYS(bind),
                               SCMP_SYS(listen), SCMP_SYS(accept), SCMP_SYS(accept4)})
            loaded = loaded && seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, call, 0) == 0;
    loaded = loaded && seccomp_load(filter) == 0;
    // Released whether or not loading succeeded; a loaded filter stays for the life of the
    // process.
    seccomp_release(filter);
    return loaded;
}

// User plus system processor time in seconds, 0 when getrusage fails; 1 s 600000 µs user and 0 s
// 500000 µs system give 1 + 1100000 / 1e6 = 2.1.
double ProcessorSecondsUsed() {
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace orvel
