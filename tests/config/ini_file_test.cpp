// The settings file on disk: defaults without a file, the value length limit,
// and writes that reach the disk whole without disturbing the rest.

#include "config/ini_file.h"
#include "config/registry.h"
#include "os/file_reading.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel {
namespace {

namespace fs = std::filesystem;

TEST(IniFile, MissingFileReadsDefaultsAndIsCreatedByAWrite) {
    test::FileTree tree;
    IniFile file(tree.path("Saver.002"));
    EXPECT_EQ(file.ReadString("Set", "ScrName", "dflt"), "dflt");
    EXPECT_EQ(file.ReadInteger("Set", "ImageInterval", 3), 3);
    EXPECT_TRUE(file.ReadBool("Set", "PlayMusic", true));
    EXPECT_TRUE(file.ReadSection("Pictures").empty());

    ASSERT_TRUE(file.WriteInteger("Set", "ImageInterval", -4));
    ASSERT_TRUE(file.WriteBool("Set", "PlayMusic", false));
    EXPECT_EQ(tree.read("Saver.002"), "[Set]\nImageInterval=-4\nPlayMusic=0\n");
    EXPECT_EQ(file.ReadInteger("Set", "ImageInterval", 3), -4);
    EXPECT_FALSE(file.ReadBool("Set", "PlayMusic", true));
}

TEST(IniFile, ReadsTypedValuesWithTheirFallbacks) {
    test::FileTree tree;
    const std::string longValue(3000, 'v');
    tree.write("s.002", "[Set]\r\nImageInterval=ten\r\nBackgroundColor=$FF\r\nPlayMusic=yes\r\n"
                        "MouseMove=-2\r\nLong=" +
                            longValue + "\r\n");
    const IniFile file(tree.path("s.002"));
    EXPECT_EQ(file.ReadInteger("Set", "ImageInterval", 3), 3);
    EXPECT_EQ(file.ReadInteger("Set", "BackgroundColor", 0), 255);
    EXPECT_TRUE(file.ReadBool("Set", "PlayMusic", true));
    EXPECT_FALSE(file.ReadBool("Set", "PlayMusic", false));
    EXPECT_TRUE(file.ReadBool("Set", "MouseMove", false));
    EXPECT_EQ(file.ReadString("Set", "Long", ""), std::string(2047, 'v'));
}

TEST(IniFile, WriteKeepsPermissionsLinksAndSeesOutsideChanges) {
    test::FileTree tree;
    const std::string real =
        tree.write("real/Saver.002", "[Set]\r\nA=1\r\n[Pictures]\r\nx.jpg=1\r\n");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink(real, tree.path("Saver.002"));

    IniFile file(tree.path("Saver.002"));
    EXPECT_EQ(file.ReadInteger("Set", "A", 0), 1);
    ASSERT_TRUE(file.WriteString("Set", "A", "2"));
    EXPECT_TRUE(fs::is_symlink(tree.path("Saver.002")));
    EXPECT_EQ(tree.read("real/Saver.002"), "[Set]\r\nA=2\r\n[Pictures]\r\nx.jpg=1\r\n");
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.path("real")), fs::directory_iterator()), 1)
        << "no temporary file left behind";

    tree.write("real/Saver.002", "[Set]\nA=33\n"); // changed behind the accessor's back
    EXPECT_EQ(file.ReadInteger("Set", "A", 0), 33);
}

TEST(IniFile, NeverReplacesAFileItCouldNotRead) {
    test::FileTree tree;
    const std::string folder = tree.folder("Saver.002"); // a folder where the file should be
    IniFile file(folder.substr(0, folder.size() - 1));
    EXPECT_EQ(file.ReadInteger("Set", "A", 5), 5);
    EXPECT_FALSE(file.WriteString("Set", "A", "1"));
    EXPECT_TRUE(fs::is_directory(tree.path("Saver.002")));

    IniFile unwritable(tree.path("no/such/folder/Saver.002"));
    EXPECT_FALSE(unwritable.WriteString("Set", "A", "1"));
}

// Whatever stands where a settings or registry file should be, reading never
// blocks or grows without limit: anything but a regular file within the size
// limit reads as unreadable, gives the defaults, and is never written.
TEST(IniFile, SpecialAndHugeFilesReadAsUnreadable) {
    test::FileTree tree;
    const std::string fifo = tree.path("fifo.002");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string huge = tree.write("huge.002", "[Set]\nImageInterval=9\n");
    fs::resize_file(huge, kMaxSmallFileSize + 1); // sparse: no disk space taken
    fs::create_symlink("/dev/zero", tree.path("zero.002"));
    const std::string folder = tree.folder("folder.002");

    for (const std::string& path :
         {fifo, huge, tree.path("zero.002"), folder.substr(0, folder.size() - 1)}) {
        EXPECT_EQ(ReadSmallFile(path).status, SmallFile::Outcome::Unreadable) << path;
        IniFile file(path);
        EXPECT_EQ(file.ReadInteger("Set", "ImageInterval", 3), 3) << path;
        EXPECT_FALSE(file.WriteString("Set", "ImageInterval", "4")) << path;
        EXPECT_EQ(Registry::LoadFile(path).KeyCount(), 0u) << path;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(fs::file_size(huge), kMaxSmallFileSize + 1);

    const std::string ten = tree.write("ten", "0123456789");
    EXPECT_EQ(ReadSmallFile(ten, 10).bytes, "0123456789");
    EXPECT_EQ(ReadSmallFile(ten, 9).status, SmallFile::Outcome::Unreadable);
    EXPECT_EQ(ReadSmallFile(tree.path("none")).status, SmallFile::Outcome::Missing);
}

// Mode bits count even for a user the system lets write anything (root).
TEST(IniFile, ReadOnlyModeIsHonouredByEveryone) {
    test::FileTree tree;
    const std::string path = tree.write("Saver.002", "[Set]\nA=1\n");
    ::chmod(path.c_str(), 0444);
    IniFile file(path);
    EXPECT_FALSE(file.WriteString("Set", "A", "2"));
    EXPECT_EQ(tree.read("Saver.002"), "[Set]\nA=1\n");
}

// A writer killed mid-save leaves its temporary file; the next write removes
// it, and leaves alone those of live writers and other files.
TEST(IniFile, StaleTemporaryFilesOfTheWriterAreRemoved) {
    test::FileTree tree;
    tree.write("Saver.002", "[Set]\nA=1\n");
    pid_t gone = ::fork();
    if (gone == 0) std::_Exit(0);
    ::waitpid(gone, nullptr, 0); // a process id that no longer runs
    const std::string stale = tree.write(".Saver.002.tmp-" + std::to_string(gone) + "-0", "x");
    const std::string live =
        tree.write(".Saver.002.tmp-" + std::to_string(::getpid()) + "-99", "x");
    const std::string other = tree.write(".Other.002.tmp-" + std::to_string(gone) + "-0", "x");

    IniFile file(tree.path("Saver.002"));
    ASSERT_TRUE(file.WriteString("Set", "A", "2"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
}

// Within a pass the file is looked at once: a change behind the accessor's back
// is seen after the pass, not in the middle of it.
TEST(IniFile, APassReadsOneStateOfTheFile) {
    test::FileTree tree;
    tree.write("Saver.002", "[Set]\nA=1\nB=1\n");
    IniFile file(tree.path("Saver.002"));
    {
        const IniFile::Pass pass(file);
        EXPECT_EQ(file.ReadInteger("Set", "A", 0), 1);
        tree.write("Saver.002", "[Set]\nA=2\nB=2\n");
        EXPECT_EQ(file.ReadInteger("Set", "B", 0), 1);
    }
    EXPECT_EQ(file.ReadInteger("Set", "B", 0), 2);
}

} // namespace
} // namespace orvel
