#pragma once
// What libraries print on the standard error while a picture decodes. A
// damaged file can make a decoder library warn once per chunk it reads, and
// under a display manager that text fills the session's error log, so it
// passes through a budget that lasts the whole process.

namespace orvel {

// The most lines passed on over the process's life; after them one line
// says the rest are dropped.
constexpr int kLibraryOutputLines = 100;

// While one lives, on any thread, text printed through the C library's
// standard error stream is held to the budget; written to the descriptor
// itself, it passes as before. Our own code prints nothing there.
class LibraryOutputBudget {
  public:
    LibraryOutputBudget();
    ~LibraryOutputBudget();
    LibraryOutputBudget(const LibraryOutputBudget&) = delete;
    LibraryOutputBudget& operator=(const LibraryOutputBudget&) = delete;
};

} // namespace orvel
