#pragma once
// SHA-256 (FIPS 180-4), for keys that name a file by its content: a hidden
// picture stays hidden when it is renamed or moved.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvel {

class Sha256 {
  public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    void Update(const std::uint8_t* data, std::size_t size);
    void Update(std::string_view text) {
        Update(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    // The digest of everything given; the object is spent afterwards.
    Digest Finish();

  private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t totalBytes_ = 0;
};

// The digest in lower-case hexadecimal, 64 characters.
std::string HexDigest(const Sha256::Digest& digest);

} // namespace orvel
