#pragma once
// Gives the decoding thread the niceness nearest to a Windows thread
// priority, as far as the system allows (raising it usually needs privileges).
#include <cstdint>
#include <sys/types.h>

int NiceForPriority(int32_t windowsPriority);
void ApplyThreadPriority(pid_t thread, int32_t windowsPriority);
