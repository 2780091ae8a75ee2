#pragma once
// The hidden pictures from the command line:
//
//   --hidden             the pictures hidden from the show, by the path each
//                        was last known by, one a line
//   --unhide PATH | all  takes the picture at PATH back (found by its content,
//                        so after a move too; by the path kept when the file
//                        is gone), or every one

#include <string>
#include <vector>

namespace orvel {

// "--hidden" or "--unhide" as the first argument.
bool AsksAboutHiddenPictures(const std::vector<std::string>& args);

// Carries out --hidden / --unhide; reports on standard output and standard
// error and returns the exit status.
int RunHiddenPictures(const std::vector<std::string>& args);

} // namespace orvel
