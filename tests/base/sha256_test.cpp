/*
 * Checks that Sha256 gives the same known digests however its input is split across Update calls,
 * from one byte at a time to the whole text at once.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace orvel {
namespace {

// Feeds text in slices of piece bytes, the last one shorter if need be; the empty text makes no
// Update call, so Finish alone must give its digest.
std::string HexOf(const std::string& text, std::size_t piece) {
    Sha256 hash;
    for (std::size_t at = 0; at < text.size(); at += piece)
        hash.Update(std::string_view(text).substr(at, piece));
    return HexDigest(hash.Finish());
}

TEST(Sha256, MatchesTheStandardsVectorsWhateverThePiecesFed) {
    const struct {
        std::string text, digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
        for (const std::size_t piece : {std::size_t(1), std::size_t(63), std::size_t(1000000)})
            EXPECT_EQ(HexOf(c.text, piece), c.digest) << c.text.size() << " bytes by " << piece;
}

} // namespace
} // namespace orvel
