/*
 * Tests HiddenPictures, the list of hidden pictures kept in a file, and HiddenList, its text form.
 * PictureKey keys a picture by its first kKeyedBytes and its size, so a renamed or copied file
 * stays hidden. Hide records a key with a path, and Look checks a path's key against the list.
 * Separate instances on the same file see each other's hides. The tests also cover reading the
 * text back, damaged or unreadable lists, and hides from several processes at once.
 */
#include "show/hidden_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/picture_files.h"

namespace orvel {
namespace {

using test::Bytes;

// Reads the whole file as binary so the list can be compared byte for byte.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A well-formed key of 64 times `digit` and `size`.
std::string Key(char digit, int size) {
    std::string key(64, digit);
    key.append(" ").append(std::to_string(size));
    return key;
}

class HiddenPicturesTest : public ::testing::Test {
  protected:
    test::TempFolder folder;
    // The list sits in a "state" subfolder of the test's own temporary folder.
    const std::string list = folder.file("state/hidden-pictures");
};

TEST_F(HiddenPicturesTest, APictureIsKnownByItsFirstMebibyteAndItsSize) {
    // Ten bytes beyond the keyed prefix, so the last byte lies outside what the key covers.
    Bytes big(kKeyedBytes + 10, 7);
    const std::string picture = folder.write("holiday.jpg", big);
    const std::optional<std::string> key = PictureKey(picture);
    ASSERT_TRUE(key);
    HiddenPictures saver(list), other(list);
    // other reads the list before saver hides, yet its later Looks see that hide, so Look follows
    // writes made after its first read.
    EXPECT_FALSE(other.Look(picture, false).hidden); // read before the hide
    ASSERT_TRUE(saver.Hide(*key, picture));

    Bytes differentTail = big, differentStart = big;
    // Changing only the last byte keeps the start and the size, so the key still matches. Changing
    // the first byte, or adding a byte, breaks the match.
    differentTail.back() = 8; // past the first MiB
    differentStart.front() = 8;
    Bytes longer = big;
    longer.push_back(7);
    const std::string moved = folder.file("moved.jpg");
    std::filesystem::rename(picture, moved);
    const struct {
        const char* name;
        std::string path;
        bool hidden;
    } cases[] = {
        {"renamed", moved, true},
        {"a copy under another name", folder.write("copy.jpg", big), true},
        {"the same start and size", folder.write("tail.jpg", differentTail), true},
        {"other content of the same size", folder.write("start.jpg", differentStart), false},
        {"the same start, longer", folder.write("longer.jpg", longer), false},
        {"gone", folder.file("holiday.jpg"), false},
    };
    for (const auto& c : cases) {
        // Another saver's list sees the hide as well as the one that hid it.
        EXPECT_EQ(other.Look(c.path, false).hidden, c.hidden) << c.name;
        // A fresh instance on the same file sees the hide as well, so the hide is in the file, not
        // only in saver's memory.
        EXPECT_EQ(HiddenPictures(list).Look(c.path, false).hidden, c.hidden) << c.name;
    }
}

TEST_F(HiddenPicturesTest, TheListsTextReadsBackAsWritten) {
    HiddenList written;
    // The backslash and the line break in this path must survive the text form for the entries to
    // compare equal.
    written.Add(Key('a', 12), "/pictures/odd \\ name\nwith a line break.jpg");
    written.Add(Key('b', 0), "/pictures/plain.png");
    // Adding a known key replaces its path instead of adding an entry: three Adds leave two
    // entries, and the first now holds the later path.
    written.Add(Key('a', 12), "/moved/there.jpg"); // the same picture, found elsewhere
    HiddenList read;
    ASSERT_TRUE(read.Parse(written.Text()));
    EXPECT_EQ(read.Entries(), written.Entries());
    ASSERT_EQ(read.Entries().size(), 2u);
    EXPECT_EQ(read.Entries()[0].path, "/moved/there.jpg");
    EXPECT_TRUE(read.KeptLines().empty());
}

TEST_F(HiddenPicturesTest, ADamagedListIsNeverWrittenOverBlindly) {
    const std::string picture = folder.write("a.jpg", {1, 2, 3});
    const std::string key = *PictureKey(picture);
    const std::string good = key + " /old/a.jpg\n";
    const struct {
        const char* name;
        std::string text;
        bool hidden, hides;
        const char* kept; // what the file still holds after a hide, "" when it is left alone
        const char* log;
    } cases[] = {
        {"not a list", "\x01garbage\n" + good, false, false, "", "not a list of hidden pictures"},
        {"another version", "orvel hidden 2\n" + good, false, false, "", "not a list"},
        {"lines it cannot read", "orvel hidden 1\nnonsense\n" + Key('x', 1) + " /p\n" + good, true,
         true, "nonsense\n", "2 line(s)"},
    };
    // A file whose first line is no list, or names another version, is neither read nor written:
    // nothing is hidden, Hide fails and the text stays. A list with unreadable lines still serves
    // its readable ones. On Hide it keeps those lines beside the new entry and logs their count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list's folder must exist before the ofstream can create the file in it.
        std::filesystem::create_directories(folder.file("state"));
        std::ofstream(list, std::ios::binary | std::ios::trunc) << c.text;
        ::testing::internal::CaptureStderr();
        HiddenPictures pictures(list);
        EXPECT_EQ(pictures.Look(picture, false).hidden, c.hidden);
        EXPECT_EQ(pictures.Hide(Key('c', 9), "/new.jpg"), c.hides);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(c.log), std::string::npos);
        const std::string after = Contents(list);
        if (!c.hides) {
            EXPECT_EQ(after, c.text);
        } else {
            EXPECT_NE(after.find(c.kept), std::string::npos) << after;
            EXPECT_NE(after.find("/new.jpg"), std::string::npos) << after;
            EXPECT_NE(after.find(good), std::string::npos) << after;
        }
    }
    // A list that cannot be read at all is no list, and stays.
    std::filesystem::remove(list);
    // A folder at the list's path cannot be read as a list. HiddenPictures then hides nothing,
    // refuses to write and leaves the folder in place.
    std::filesystem::create_directories(list);
    ::testing::internal::CaptureStderr();
    HiddenPictures folderList(list);
    EXPECT_FALSE(folderList.Look(picture, false).hidden);
    EXPECT_FALSE(folderList.Hide(key, picture));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(list));
}

// Savers hiding pictures at the same moment, each in a process of its own:
// no hide is lost under another's write.
TEST_F(HiddenPicturesTest, SaversHidingAtOnceLoseNoHide) {
    // Keys differ by saver letter and index, so a complete list holds exactly kSavers * kEach
    // entries. A smaller count means one write replaced another's.
    constexpr int kSavers = 4, kEach = 25;
    std::vector<pid_t> savers;
    for (int s = 0; s < kSavers; ++s) {
        // Each child builds its own HiddenPictures and leaves with _exit, which skips the copied
        // test framework's exit handlers. Its exit status tells whether every Hide succeeded.
        const pid_t pid = ::fork();
        if (pid == 0) {
            HiddenPictures pictures(list);
            bool all = true;
            for (int i = 0; i < kEach; ++i)
                all &= pictures.Hide(Key(char('a' + s), i), "/saver" + std::to_string(s) + "/" +
                                                                std::to_string(i) + ".jpg");
            ::_exit(all ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        savers.push_back(pid);
    }
    for (const pid_t pid : savers) {
        int status = 0;
        // Waiting for every child ensures all writes have finished before the list is counted.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const LoadedHiddenList loaded = LoadHiddenList(list);
    EXPECT_EQ(loaded.list.Entries().size(), std::size_t(kSavers * kEach));
}

} // namespace
} // namespace orvel
