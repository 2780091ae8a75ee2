#pragma once
// Test and benchmark fixtures: a scratch folder, a short MIDI tune, and MP3
// files of a known stereo tone encoded by the lame program at run time.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fixture {

// A folder that lives as long as the object.
class TScratchFolder {
  public:
    TScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvel-music-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        FPath = pattern;
    }
    ~TScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    std::string File(const std::string& name) const { return (FPath / name).string(); }
    const std::filesystem::path& Path() const { return FPath; }

  private:
    std::filesystem::path FPath;
};

inline void PutLE(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 16-bit stereo WAV of two tones, one per channel.
inline void WriteToneWav(const std::string& path, double seconds, int rate = 44100) {
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    PutLE(out, 36 + frames * 4, 4);
    out.write("WAVEfmt ", 8);
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, 2, 2);
    PutLE(out, rate, 4);
    PutLE(out, rate * 4, 4);
    PutLE(out, 4, 2);
    PutLE(out, 16, 2);
    out.write("data", 4);
    PutLE(out, frames * 4, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        PutLE(out,
              static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * t))), 2);
        PutLE(out, static_cast<uint16_t>(static_cast<int16_t>(9000 * std::sin(2 * M_PI * 660 * t))),
              2);
    }
}

// A one-track MIDI file of a single note, `ticks` (below 128) long at 96 ticks a quarter
// and the default tempo (96 ticks: half a second).
inline void WriteShortMidi(const std::string& path, uint8_t ticks = 0x30) {
    const unsigned char track[] = {0x00, 0xC0, 0x00, 0x00, 0x90, 60,   100, ticks,
                                   0x80, 60,   0x00, 0x00, 0xFF, 0x2F, 0x00};
    const unsigned char header[] = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                                    1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, sizeof(track)};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    out.write(reinterpret_cast<const char*>(track), sizeof(track));
}

// Encodes a tone of `seconds` to an MP3 with the lame program's `options`;
// false when the encoder is missing or fails.
inline bool MakeMp3(const TScratchFolder& folder, const std::string& name, double seconds,
                    const std::string& options) {
    std::string wav = folder.File(name + ".wav");
    WriteToneWav(wav, seconds);
    std::string command = "lame --quiet " + options + " '" + wav + "' '" + folder.File(name) + "'";
    bool ok = std::system(command.c_str()) == 0;
    std::filesystem::remove(wav);
    return ok && std::filesystem::exists(folder.File(name));
}

// The tone at a constant bit rate.
inline bool MakeToneMp3(const TScratchFolder& folder, const std::string& name, double seconds,
                        int kbps = 128) {
    return MakeMp3(folder, name, seconds, "--cbr -b " + std::to_string(kbps));
}

inline std::vector<int16_t> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

} // namespace fixture
