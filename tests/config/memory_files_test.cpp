// The settings file over files held in memory, for what a disk cannot stage
// on demand: a replacement that fails halfway, a file replaced by another of
// the same size and time.

#include "config/ini_file.h"
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

const std::string kPath = "/home/user/Saver.002";

class MemoryFiles : public ::testing::Test {
  protected:
    MemoryFileSystem files;
    ScopedFileSystem use{files};
};

TEST_F(MemoryFiles, AFailedReplaceLeavesTheOldFileAndItsValues) {
    const std::string old = "[Set]\nImageInterval=5\nPlayMusic=1\n";
    files.PutFile(kPath, old);
    IniFile file(kPath);
    ASSERT_EQ(file.ReadInteger("Set", "ImageInterval", 0), 5);

    files.FailNextWrites(1);
    const IniDocument::Edit edits[] = {{"Set", "ImageInterval", "9"}, {"Set", "PlayMusic", "0"}};
    EXPECT_EQ(file.WriteStrings(edits), 0u);
    EXPECT_EQ(files.Contents(kPath), old);
    EXPECT_EQ(file.ReadInteger("Set", "ImageInterval", 0), 5);
    EXPECT_TRUE(file.ReadBool("Set", "PlayMusic", false));

    EXPECT_EQ(file.WriteStrings(edits), 2u);
    EXPECT_EQ(file.ReadInteger("Set", "ImageInterval", 0), 9);
    EXPECT_EQ(files.Contents(kPath), "[Set]\nImageInterval=9\nPlayMusic=0\n");
}

TEST_F(MemoryFiles, AFileReplacedByOneOfTheSameSizeAndTimeIsReadAgain) {
    files.PutFile(kPath, "[Set]\nImageInterval=5\n", 1000);
    const IniFile file(kPath);
    ASSERT_EQ(file.ReadInteger("Set", "ImageInterval", 0), 5);
    files.PutFile(kPath, "[Set]\nImageInterval=7\n", 1000);
    EXPECT_EQ(file.ReadInteger("Set", "ImageInterval", 0), 7);
}

} // namespace
} // namespace orvel
