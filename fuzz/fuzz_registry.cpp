// Any bytes as a registry file: parsing reads as far as it can and never
// crashes or hangs.

#include "config/registry.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const Registry reg =
        Registry::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)reg.KeyExists("\\Software\\Strandwick\\OrvelPro");
    (void)reg.ReadString("\\Software\\Strandwick\\OrvelPro", "");
    (void)reg.ReadString("Control Panel\\desktop", "ScreenSaveUsePassword");
    (void)reg.ReadDword("A", "B");
    return 0;
}
