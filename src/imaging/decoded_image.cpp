/*
 * Loads a picture file's bytes into memory for a decoder. openFile asks the file system for the
 * path's status, refuses anything that is not a regular file or exceeds kMaxPictureBytes, and
 * opens it for binary reading. readPictureFile reads at most `limit` of its bytes into picture
 * memory, and loadFromFile passes them to the subclass's loadFromMemory. The File handle closes
 * itself with fclose when it goes out of scope.
 */
#include "imaging/decoded_image.h"

#include "os/file_system.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace orvel {

LoadError DecodedImage::openFile(const std::string& path, File& file, std::size_t& size) {
    const FileStatus st = AskablePath(path) ? InstalledFileSystem().Status(path) : FileStatus{};
    if (st.kind != FileStatus::Kind::File) return LoadError::CannotOpen;
    // The size is refused from the status alone, before the file is opened or any memory is taken
    // for it.
    if (std::uint64_t(st.size) > kMaxPictureBytes) return LoadError::TooLarge;
    file = File(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return LoadError::CannotOpen;
    size = std::size_t(st.size);
    return LoadError::None;
}

LoadError readPictureFile(const std::string& path, PictureMemory& bytes, std::size_t& size,
                          std::size_t limit) {
    DecodedImage::File file(nullptr, std::fclose);
    std::size_t stored = 0;
    if (const LoadError error = DecodedImage::openFile(path, file, stored);
        error != LoadError::None)
        return error;
    // The file's bytes go to reusable picture memory: no fresh pages to
    // clear, and nothing zeroed that the read overwrites at once.
    stored = std::min(stored, limit);
    bytes = allocatePictureMemory(stored);
    // An empty file skips fread. `size` is what fread actually returned, which can be fewer than
    // `stored` if the file got shorter after its status was read.
    size = stored == 0 ? 0 : std::fread(bytes.get(), 1, stored, file.get());
    return LoadError::None;
}

LoadError DecodedImage::loadFromFile(const std::string& path) {
    PictureMemory bytes;
    std::size_t size = 0;
    if (const LoadError error = readPictureFile(path, bytes, size); error != LoadError::None)
        return error;
    // The decoder sees only the bytes that were read, not the length from the status.
    return loadFromMemory(bytes.get(), size);
}

} // namespace orvel
