// The settings file on disk: defaults without a file, the value length limit,
// and writes that reach the disk whole without disturbing the rest.

#include "platform/ini_file.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace orvel {
namespace {

namespace fs = std::filesystem;

// Reading a missing file gives each default. The first write creates the file with a [Set]
// section, LF line ends, and a bool written as 0.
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
    // "ten" is not a number, so the default 3 comes back.
    EXPECT_EQ(file.ReadInteger("Set", "ImageInterval", 3), 3);
    // "$FF" is read as hexadecimal, giving 255.
    EXPECT_EQ(file.ReadInteger("Set", "BackgroundColor", 0), 255);
    // "yes" is not a recognised bool, so each read returns its own default; "-2" below reads true.
    EXPECT_TRUE(file.ReadBool("Set", "PlayMusic", true));
    EXPECT_FALSE(file.ReadBool("Set", "PlayMusic", false));
    EXPECT_TRUE(file.ReadBool("Set", "MouseMove", false));
    // A 3000-character value is cut to 2047 characters.
    EXPECT_EQ(file.ReadString("Set", "Long", ""), std::string(2047, 'v'));
}

// Writing through a symlink must leave the link in place, update the real file, keep its CRLF
// lines, the other section and mode 0640, and leave no extra file in its folder.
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
    // The next read sees the outside change, so values are not cached between reads.
    EXPECT_EQ(file.ReadInteger("Set", "A", 0), 33);
}

// A folder stands where the file should be: reads give defaults, the write fails, and the folder
// is left as it was.
TEST(IniFile, NeverReplacesAFileItCouldNotRead) {
    test::FileTree tree;
    const std::string folder = tree.folder("Saver.002"); // a folder where the file should be
    IniFile file(folder.substr(0, folder.size() - 1));
    EXPECT_EQ(file.ReadInteger("Set", "A", 5), 5);
    EXPECT_FALSE(file.WriteString("Set", "A", "1"));
    EXPECT_TRUE(fs::is_directory(tree.path("Saver.002")));

    // A write fails when the file's folder doesn't exist.
    IniFile unwritable(tree.path("no/such/folder/Saver.002"));
    EXPECT_FALSE(unwritable.WriteString("Set", "A", "1"));
}

} // namespace
} // namespace orvel
