#include "font_leaks.h"

// Read by the leak checker when the tests are built with it; unused otherwise.
extern "C" const char* __lsan_default_suppressions() {
    return kFontLeakSuppressions;
}
