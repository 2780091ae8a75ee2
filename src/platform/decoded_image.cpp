#include "platform/decoded_image.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace orvel {

LoadError DecodedImage::openFile(const std::string& path, File& file, std::size_t& size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return LoadError::CannotOpen;
    if (std::uint64_t(st.st_size) > kMaxPictureBytes) return LoadError::TooLarge;
    file = File(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return LoadError::CannotOpen;
    size = std::size_t(st.st_size);
    return LoadError::None;
}

LoadError DecodedImage::loadFromFile(const std::string& path) {
    File file(nullptr, std::fclose);
    std::size_t size = 0;
    if (const LoadError error = openFile(path, file, size); error != LoadError::None) return error;
    // The file's bytes go to reusable picture memory: no fresh pages to
    // clear, and nothing zeroed that the read overwrites at once.
    const PictureMemory bytes = allocatePictureMemory(size);
    const std::size_t got = size == 0 ? 0 : std::fread(bytes.get(), 1, size, file.get());
    return loadFromMemory(bytes.get(), got);
}

} // namespace orvel
