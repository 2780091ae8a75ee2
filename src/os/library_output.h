#pragma once
// What libraries print on the standard error while a picture decodes. A
// damaged file can make a decoder library warn once per chunk it reads, and
// under a display manager that text fills the session's error log, so it
// passes through a budget that lasts the whole process.

#include <string>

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

// Writes one line of the saver's own log, the standard error, whatever
// budget or capture is in force: "orvelsaver: TEXT".
void WriteLogLine(const std::string& text);

// In the decoding helper, around one picture: while one lives, text printed
// through the C library's standard error stream is kept from the terminal,
// and its first line is kept as what the libraries said of the picture. One
// at a time.
class LibraryOutputCapture {
  public:
    LibraryOutputCapture();
    ~LibraryOutputCapture();
    LibraryOutputCapture(const LibraryOutputCapture&) = delete;
    LibraryOutputCapture& operator=(const LibraryOutputCapture&) = delete;
    // The first line printed, without its line end; at most 200 bytes.
    std::string FirstLine() const;

  private:
    LibraryOutputBudget swapped_;
};

} // namespace orvel
