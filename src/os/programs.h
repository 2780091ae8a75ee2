#pragma once
// Other programs the saver hands work to: the desktop's handler of a web
// address, the show idle mode runs as a child, the session's service manager.
// Starting them is the operating system's (its folder defines these).

#include <optional>
#include <string>
#include <vector>

namespace orvel {

// Starts `program` (looked up on the program path, never through a shell) with
// `argument` as its only argument; its process id, or -1 when it could not
// start. The caller collects its end.
long long StartProgram(const std::string& program, const std::string& argument);

// Opens `address` in the desktop's default handler and collects the handler's
// end in the background; the outcome is not reported.
void OpenAddress(const std::string& address);

// Runs `program` (looked up on the program path) with `args`, its output
// thrown away, and waits for it: its exit status, or -1 when it could not
// start or ended by a signal.
int RunProgram(const std::string& program, const std::vector<std::string>& args);

// How a child program ended: its exit status, or the signal that ended it.
struct ProgramEnd {
    bool BySignal = false;
    int Code = 0; // the exit status, or the signal's number
};

// A program run as a child whose end the caller waits for on a descriptor.
class ChildProgram {
  public:
    // Starts `program` (a path) with `args`; Started() is false when it could not.
    ChildProgram(const std::string& program, const std::vector<std::string>& args);
    ~ChildProgram(); // a child still running is asked to end and collected
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return FId > 0; }
    long long Id() const { return FId; }
    // Readable once the child has ended; -1 when it never started.
    int EndDescriptor() const { return FEndDescriptor; }
    // The child's end once it came (collected here), else nothing; waits for
    // it at most `waitMs`.
    std::optional<ProgramEnd> TakeEnd(int waitMs = 0);
    // Asks the child to end, as a session that closes would (SIGTERM).
    void Stop();

  private:
    long long FId = -1;
    int FEndDescriptor = -1;
    std::optional<ProgramEnd> FEnd;
};

} // namespace orvel
