#include "os/library_output.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace orvel {

namespace {

std::mutex gSwap;
int gLiving = 0;      // budgets alive
FILE* gOwn = nullptr; // the standard error stream while budgeted
FILE* gBudgeted = nullptr;

std::mutex gCount;
int gLinesLeft = kLibraryOutputLines; // -1 once the drop is told
// While a capture lives: its first line so far, and whether that line ended.
std::string* gCaptured = nullptr;
bool gCaptureFull = false;
constexpr std::size_t kCapturedBytes = 200;

void writeAll(const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(STDERR_FILENO, text, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        size -= std::size_t(written);
    }
}

ssize_t writeWithinBudget(void*, const char* text, std::size_t size) {
    const std::lock_guard lock(gCount);
    if (gCaptured) {
        for (std::size_t i = 0; i < size && !gCaptureFull; ++i) {
            if (text[i] == '\n')
                gCaptureFull = !gCaptured->empty();
            else if (gCaptured->size() < kCapturedBytes)
                gCaptured->push_back(text[i]);
        }
        return ssize_t(size);
    }
    std::size_t passed = 0;
    while (passed < size && gLinesLeft > 0)
        if (text[passed++] == '\n') --gLinesLeft;
    writeAll(text, passed);
    if (passed < size && gLinesLeft == 0) {
        gLinesLeft = -1;
        static constexpr char note[] = "(further library messages are dropped)\n";
        writeAll(note, sizeof note - 1);
    }
    return ssize_t(size); // dropped text counts as written, or the library would retry
}

} // namespace

// The C library lets its standard error stream be set; the budgeted stream
// is swapped in for the first budget and out after the last. It is made once
// and never closed, as a thread may still hold it after the swap back.
LibraryOutputBudget::LibraryOutputBudget() {
    const std::lock_guard lock(gSwap);
    if (gLiving++ > 0) return;
    if (!gBudgeted) {
        gBudgeted = fopencookie(nullptr, "w", {nullptr, writeWithinBudget, nullptr, nullptr});
        if (!gBudgeted) return;
        std::setvbuf(gBudgeted, nullptr, _IONBF, 0);
    }
    std::fflush(stderr);
    gOwn = stderr;
    stderr = gBudgeted;
}

LibraryOutputBudget::~LibraryOutputBudget() {
    const std::lock_guard lock(gSwap);
    if (--gLiving > 0 || !gOwn) return;
    stderr = gOwn;
    gOwn = nullptr;
}

void WriteLogLine(const std::string& text) {
    std::string line = "orvelsaver: " + text;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line += '\n';
    writeAll(line.data(), line.size());
}

namespace {
std::string gFirstLine;
} // namespace

LibraryOutputCapture::LibraryOutputCapture() {
    const std::lock_guard lock(gCount);
    gFirstLine.clear();
    gCaptureFull = false;
    gCaptured = &gFirstLine;
}

LibraryOutputCapture::~LibraryOutputCapture() {
    const std::lock_guard lock(gCount);
    gCaptured = nullptr;
}

std::string LibraryOutputCapture::FirstLine() const {
    const std::lock_guard lock(gCount);
    return gFirstLine;
}

} // namespace orvel
