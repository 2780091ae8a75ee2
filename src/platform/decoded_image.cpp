#include "platform/decoded_image.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace orvel {

LoadError DecodedImage::loadFromFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return LoadError::CannotOpen;
    if (std::uint64_t(st.st_size) > kMaxPictureBytes) return LoadError::TooLarge;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) return LoadError::CannotOpen;
    std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
    const std::size_t got =
        bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.get());
    bytes.resize(got);
    return loadFromMemory(bytes.data(), bytes.size());
}

} // namespace orvel
