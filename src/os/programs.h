#pragma once
// Other programs the saver hands work to: the desktop's handler of a web
// address. Starting them is the operating system's (its folder defines these).

#include <string>

namespace orvel {

// Starts `program` (looked up on the program path, never through a shell) with
// `argument` as its only argument; its process id, or -1 when it could not
// start. The caller collects its end.
long long StartProgram(const std::string& program, const std::string& argument);

// Opens `address` in the desktop's default handler and collects the handler's
// end in the background; the outcome is not reported.
void OpenAddress(const std::string& address);

} // namespace orvel
