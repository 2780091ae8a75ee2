// Saving the dialog's settings into a large settings file: a 10 MB file (a
// picture list of some 180,000 entries after the "Set" and "Caption" keys),
// saved as the dialog's OK saves it, against one copy of the same file made
// with fsync, both measured alternately in the same run. Saving rewrites the
// file once, so the ratio stays near 1 (at most 3).

#include "config/ini_file.h"
#include "settings/load_steps.h"
#include "settings/save_setting.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orvel;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileSize = 10 * 1024 * 1024;

// A temporary folder with the settings file "Big.002" of about kFileSize bytes.
class BigSettings {
  public:
    BigSettings() {
        std::string pattern = (fs::temp_directory_path() / "orvel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern + "/";
        std::string text = "[Set]\r\nScrName=Big\r\nImageInterval=5\r\n[Caption]\r\nX=1\r\n"
                           "[Pictures]\r\n";
        char line[96];
        for (int i = 0; text.size() < kFileSize; ++i) {
            std::snprintf(line, sizeof line, "C:\\Photos\\Holiday %04d\\picture%06d.jpg=1\r\n",
                          i / 100, i);
            text += line;
        }
        std::ofstream(Path(), std::ios::binary) << text;
    }
    ~BigSettings() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string Path() const { return root_ + "Big.002"; }
    std::string CopyPath() const { return root_ + "Copy.002"; }

  private:
    std::string root_;
};

const BigSettings& TheFile() {
    static const BigSettings file;
    return file;
}

// Seconds for one copy of the file: read whole, written to a new file, flushed.
double CopySeconds() {
    const auto start = Clock::now();
    std::ifstream in(TheFile().Path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const int fd = ::open(TheFile().CopyPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
        ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds for the dialog's save into the file, which was read at start-up.
double SaveSeconds(int round) {
    IniFile file(TheFile().Path());
    TSaverSetting setting;
    ReadSetting(file, setting); // start-up has read the file
    setting.ImageInterval = 10 + round % 2;
    const auto start = Clock::now();
    if (SaveSetting(setting, file)) std::abort();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SaveAgainstFsyncedCopy(benchmark::State& state) {
    CopySeconds();
    SaveSeconds(0);
    double copy = 0, save = 0;
    int round = 0;
    for (auto _ : state) {
        copy += CopySeconds();
        save += SaveSeconds(++round);
    }
    const double n = double(state.iterations());
    state.counters["copy_ms"] = copy * 1e3 / n;
    state.counters["save_ms"] = save * 1e3 / n;
    state.counters["ratio_save_to_copy"] = save / copy;
}
BENCHMARK(BM_SaveAgainstFsyncedCopy)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
