#include "mpegdll/thread_priority.h"

#include <sys/resource.h>

int NiceForPriority(int32_t p) {
    if (p <= -15) return 19; // idle
    if (p >= 15) return -20; // time critical
    if (p <= -2) return 10;
    if (p == -1) return 5;
    if (p == 0) return 0;
    if (p == 1) return -5;
    return -10;
}

void ApplyThreadPriority(pid_t thread, int32_t windowsPriority) {
    // A refusal (no privilege to raise it) leaves the thread as it is.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(thread), NiceForPriority(windowsPriority));
}
