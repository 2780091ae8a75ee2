#pragma once
// The picture fuzz target's seeds, real files kept in the source tree, as
// test fixtures.

#include "support/picture_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace orvel::test {

// The file behind a seed's seven switch bytes.
inline Bytes fuzzSeed(const char* name) {
    std::ifstream seed(std::string(ORVEL_SOURCE_DIR "/fuzz/corpus/picture/") + name,
                       std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(seed)), std::istreambuf_iterator<char>());
    file.erase(file.begin(), file.begin() + std::ptrdiff_t(std::min<std::size_t>(7, file.size())));
    return file;
}

} // namespace orvel::test
