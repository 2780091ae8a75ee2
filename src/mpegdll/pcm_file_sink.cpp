/*
 * Writes decoded samples straight into a file as raw little-endian 16-bit PCM, as fast as they
 * arrive. Start opens the file, truncating it; Write appends samples; Finish and the destructor
 * close it.
 */
#include "mpegdll/pcm_file_sink.h"

#include <bit>
#include <vector>

TPcmFileSink::~TPcmFileSink() {
    Finish();
}

void TPcmFileSink::Finish() {
    if (FFile) std::fclose(FFile);
    FFile = nullptr;
}

// A raw file has no header, so rate and channels are not used.
bool TPcmFileSink::Start(long, int) {
    if (FFile) std::fclose(FFile);
    // Each playback writes the file afresh, so a restart leaves one whole pass in it.
    FFile = std::fopen(FFileName.c_str(), "wb");
    return FFile != nullptr;
}

bool TPcmFileSink::Write(const int16_t* samples, size_t count) {
    if (!FFile) return false;
    // On a little-endian host the buffer is written as it is. Otherwise each sample's two bytes
    // are swapped, so 0x1234 is stored as 0x34 then 0x12.
    if constexpr (std::endian::native == std::endian::little) {
        // A short write counts as a failure.
        if (std::fwrite(samples, sizeof(int16_t), count, FFile) != count) return false;
    } else {
        std::vector<uint16_t> swapped(count);
        for (size_t i = 0; i < count; ++i) {
            auto v = static_cast<uint16_t>(samples[i]);
            swapped[i] = static_cast<uint16_t>((v >> 8) | (v << 8));
        }
        if (std::fwrite(swapped.data(), sizeof(uint16_t), count, FFile) != count) return false;
    }
    return true;
}
