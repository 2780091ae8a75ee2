// Whether the machine has a sound output, from a made-up runtime folder and
// device folder.
#include "sdl/sound_device.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/picture_files.h"

namespace orvel {
namespace {

TEST(SoundDevice, AServerSocketOrAPlaybackDeviceIsASoundOutput) {
    struct Case {
        const char* pulseServer;
        const char* runtimeFile; // made in the runtime folder
        const char* deviceFile;  // made in the device folder
        bool expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},
        {"", nullptr, "controlC0", false},     // a card without playback
        {nullptr, nullptr, "pcmC0D0c", false}, // capture only
        {nullptr, nullptr, "pcmC1D3p", true},
        {nullptr, "pulse/native", nullptr, true},
        {nullptr, "pipewire-0", nullptr, true},
        {nullptr, "pulse/pid", nullptr, false},
        {"tcp:host:4713", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        test::TempFolder runtime, devices;
        if (c.runtimeFile) {
            std::filesystem::create_directories(
                std::filesystem::path(runtime.file(c.runtimeFile)).parent_path());
            runtime.write(c.runtimeFile, {});
        }
        if (c.deviceFile) devices.write(c.deviceFile, {});
        EXPECT_EQ(HasSoundOutput(c.pulseServer, runtime.path().c_str(), devices.path()), c.expected)
            << (c.runtimeFile ? c.runtimeFile : "") << (c.deviceFile ? c.deviceFile : "");
    }
    EXPECT_FALSE(HasSoundOutput(nullptr, nullptr, "/no/such/folder"));
}

} // namespace
} // namespace orvel
