#include "os/background_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvel {

void YieldToForeground() {
    // On Linux the niceness of a thread id applies to that thread alone.
    constexpr int kBackgroundNice = 10;
    const long thread = syscall(SYS_gettid);
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(thread), kBackgroundNice);
}

} // namespace orvel
