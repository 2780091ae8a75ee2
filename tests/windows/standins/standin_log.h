#pragma once
// Shared by the stand-in password libraries: they note each call in
// $ORVEL_TEST_STANDIN_DIR/calls.log and read the answer to give from files
// there, so a test can change it while the saver runs.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace standin {

inline std::string FileIn(const char* name) {
    const char* dir = std::getenv("ORVEL_TEST_STANDIN_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

inline void Note(const std::string& line) {
    if (std::FILE* f = std::fopen(FileIn("calls.log").c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// The number in the named file, or `fallback` when there is none.
inline long Answer(const char* name, long fallback) {
    long value = fallback;
    if (std::FILE* f = std::fopen(FileIn(name).c_str(), "r")) {
        if (std::fscanf(f, "%li", &value) != 1) value = fallback;
        std::fclose(f);
    }
    return value;
}

} // namespace standin
