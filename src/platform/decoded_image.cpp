#include "platform/decoded_image.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace orvel {

LoadError DecodedImage::loadFromFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return LoadError::CannotOpen;
    if (std::uint64_t(st.st_size) > kMaxPictureBytes) return LoadError::TooLarge;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) return LoadError::CannotOpen;
    // The file's bytes go to reusable picture memory: no fresh pages to
    // clear, and nothing zeroed that the read overwrites at once.
    const std::size_t size = std::size_t(st.st_size);
    const PictureMemory bytes = allocatePictureMemory(size);
    const std::size_t got = size == 0 ? 0 : std::fread(bytes.get(), 1, size, file.get());
    return loadFromMemory(bytes.get(), got);
}

} // namespace orvel
