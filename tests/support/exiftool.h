#pragma once
// Tags written into picture files by exiftool, an outside writer of EXIF,
// IPTC and XMP metadata: one run for all files.

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/picture_files.h"

namespace orvel::test {

// Each file's path with its tags, one exiftool argument a line
// ("-XMP-dc:Description=Sea at dusk\n-GPSLatitude=38.7"). False when
// exiftool fails.
inline bool TagWithExiftool(const TempFolder& folder,
                            const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string list = folder.file("exiftool.args");
    std::ofstream arguments(list);
    for (const auto& [path, tags] : files)
        arguments << "-overwrite_original\n" << tags << "\n" << path << "\n-execute\n";
    arguments.close();
    return std::system(("exiftool -q -q -@ '" + list + "' >/dev/null 2>&1").c_str()) == 0;
}

// The tags of a position in Lisbon's centre.
#define ORVEL_LISBON_GPS                                                                           \
    "\n-GPSLatitude=38.7223\n-GPSLatitudeRef=N\n-GPSLongitude=9.1393\n-GPSLongitudeRef=W"

} // namespace orvel::test
