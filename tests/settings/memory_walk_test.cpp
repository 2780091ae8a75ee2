// The picture list read from a settings file and a folder tree that exist
// only in memory: every file call of the reading and the walk goes through the
// installed file system, and the walk knows folders by their identity.

#include "settings/content_lists.h"
#include "settings/saver_setting.h"
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(MemoryWalk, APictureListIsReadWhollyThroughTheInstalledFiles) {
    MemoryFileSystem files;
    const ScopedFileSystem use(files);
    files.PutFile("/saver/s.002", "[Pictures]\r\n/pics/=1\r\n");
    files.PutFile("/pics/a.jpg", "");
    files.PutFile("/pics/b.gif", "");
    files.PutFile("/pics/sub/c.jpg", "");
    files.PutFolderLink("/pics/sub/up", "/pics");    // a loop
    files.PutFolderLink("/pics/again", "/pics/sub"); // walked first, by name

    TextList list;
    ReadContentSection(IniFile("/saver/s.002"), "Pictures", list, TSaverPlace{}, true,
                       FolderScan{false, true, FolderScan::Order::Name});
    EXPECT_EQ(list, (TextList{"/pics/a.jpg", "/pics/b.gif", "/pics/again/c.jpg"}));
}

} // namespace
} // namespace orvel
