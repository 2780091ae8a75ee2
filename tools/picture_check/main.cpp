// orvel-picture-check FOLDER: prepares every file of FOLDER as the show does
// (fitted to a 1920x1080 screen), each in the decoding helper, and says what
// became of each: shown, or passed over and why. It fails when a file is not
// settled within its deadline, or when a helper ended other than by being
// stopped at a deadline (a crash, or a sanitizer's report in a sanitizer build).

#include "imaging/picture_helpers.h"
#include "os/paths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace orvel;

// The kind of outcome a reason names: its words before any colon or bracket.
std::string outcomeOf(const PreparedPicture& prepared) {
    if (prepared.error == LoadError::None) return "shown";
    std::string reason = prepared.reason.empty() ? "cannot be opened" : prepared.reason;
    reason = reason.substr(0, reason.find_first_of(":("));
    while (!reason.empty() && reason.back() == ' ')
        reason.pop_back();
    // "took longer than 3 s and was stopped": the figure aside.
    if (reason.rfind("decoding took longer", 0) == 0) reason = "stopped at its deadline";
    return "passed over, " + reason;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: orvel-picture-check FOLDER\n", stderr);
        return 2;
    }
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    if (ec || files.empty()) {
        std::fprintf(stderr, "orvel-picture-check: no files in %s\n", argv[1]);
        return 2;
    }
    PictureHelpers helpers(PictureHelperProgram());
    if (!helpers.Works()) {
        std::fputs("orvel-picture-check: the decoding helper does not start\n", stderr);
        return 2;
    }
    InstallPictureHelpers(&helpers);
    std::map<std::string, int> outcomes;
    int failures = 0;
    double slowest = 0;
    for (const std::string& file : files) {
        PictureRequest request;
        request.fileName = file;
        request.width = 1920;
        request.height = 1080;
        request.fit = true;
        const auto start = std::chrono::steady_clock::now();
        const PreparedPicture prepared = PreparePicture(request);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, seconds);
        const std::string outcome = outcomeOf(prepared);
        ++outcomes[outcome];
        // The longest a file may take: the helper taking it up, then its deadline
        // for the largest picture the budget allows, and a second of slack.
        const double limit = (TakeUpDeadlineMs() + PreparationDeadlineMs(0)) / 1000.0 + 1;
        const bool crashed = prepared.reason.find("ended early") != std::string::npos ||
                             prepared.reason.find("out of turn") != std::string::npos;
        if (crashed || seconds > limit) {
            ++failures;
            std::printf("FAILED %s: %s (%.1f s)\n", file.c_str(), prepared.reason.c_str(), seconds);
        }
    }
    InstallPictureHelpers(nullptr);
    std::printf("%zu files, slowest %.2f s:\n", files.size(), slowest);
    for (const auto& [outcome, count] : outcomes)
        std::printf("  %5d %s\n", count, outcome.c_str());
    return failures == 0 ? 0 : 1;
}
