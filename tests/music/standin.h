#pragma once
// The test side of the recording stand-in decoder library: the same loaded
// copy the player uses, reached through its control entries.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace standin {

inline const std::string kFolder = STANDIN_FOLDER;

struct TControls {
    const char* (*Log)();
    void (*Reset)();
    void (*Fail)(const char*, std::int32_t);
    void (*InitResult)(std::int32_t, std::int32_t);
    void (*PlayResult)(std::int32_t);
    void (*Position)(std::int32_t, std::int32_t);
    void (*Mode)(std::int32_t);
    void (*End)();
    const char* (*ExerciseStream)();

    template <typename T> static void Bind(void* handle, T& fn, const char* name) {
        fn = reinterpret_cast<T>(dlsym(handle, name));
        if (!fn) std::abort();
    }
    TControls() {
        void* h = dlopen((kFolder + "/libmpegdll.so").c_str(), RTLD_NOW);
        if (!h) std::abort();
        Bind(h, Log, "standin_log");
        Bind(h, Reset, "standin_reset");
        Bind(h, Fail, "standin_fail");
        Bind(h, InitResult, "standin_init_result");
        Bind(h, PlayResult, "standin_play_result");
        Bind(h, Position, "standin_position");
        Bind(h, Mode, "standin_mode");
        Bind(h, End, "standin_end");
        Bind(h, ExerciseStream, "standin_exercise_stream");
    }
};

inline TControls& Lib() {
    static TControls controls;
    return controls;
}

// The calls recorded since the last Reset, one per element.
inline std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    std::istringstream in(Lib().Log());
    for (std::string line; std::getline(in, line);)
        calls.push_back(line);
    return calls;
}

// The calls recorded since `from` calls.
inline std::vector<std::string> CallsSince(std::size_t from) {
    auto calls = Calls();
    return {calls.begin() + static_cast<long>(std::min(from, calls.size())), calls.end()};
}

} // namespace standin
