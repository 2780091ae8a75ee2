// The content lists: entry syntax, the enabled flag, the search for files that
// moved, picture folder expansion and its duplicate test.

#include "platform/registry.h"
#include "settings/content_lists.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

class ContentLists : public ::testing::Test {
  protected:
    void SetUp() override {
        place.ExeFolder = tree.folder("exe");
        place.ResourceFolder = tree.folder("res");
        photos = tree.folder("Photos");
        tree.write("Photos/b.JPG", "");
        tree.write("Photos/a.gif", "");
        tree.write("Photos/c.bmp", "");
        tree.write("Photos/d.png", "");
        tree.folder("Photos/old.jpg");
    }

    TextList Read(const std::string& section, const std::string& keys) {
        const IniFile file(tree.write("s.002", "[" + section + "]\r\n" + keys));
        TextList list;
        ReadContentSection(file, section, list, place, section == "Pictures");
        return list;
    }

    test::FileTree tree;
    TSaverPlace place;
    std::string photos;
};

TEST_F(ContentLists, FolderExpandsToJpgThenGifThenBmp) {
    EXPECT_EQ(Read("Pictures", photos + "=1\r\n"),
              (TextList{photos + "b.JPG", photos + "a.gif", photos + "c.bmp"}));
}

TEST_F(ContentLists, DuplicateTestCoversTheWholeListSoFar) {
    const std::string gif = photos + "a.gif";
    EXPECT_EQ(Read("Pictures", gif + "=1\r\n" + photos + "=1\r\n"),
              (TextList{gif, photos + "b.JPG", photos + "c.bmp"}));
    EXPECT_EQ(Read("Pictures", photos + "=1\r\n" + gif + "=1\r\n"),
              (TextList{photos + "b.JPG", gif, photos + "c.bmp", gif}))
        << "a file key is appended even when listed";
    EXPECT_EQ(Read("Pictures", photos + "=1\r\n" + photos + "=1\r\n").size(), 3u);

    TextList list{"/X/Photos/B.jpg"};
    PictureListBuilder builder(list);
    EXPECT_FALSE(builder.AppendUnlessListed("/x/photos/b.JPG"));
    EXPECT_TRUE(builder.AppendUnlessListed("/x/photos/c.jpg"));
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(ContentLists, MovedFilesAreFoundBesideTheExeThenInTheSamples) {
    const std::string oldPath = "C:\\Old\\pic1.jpg";
    EXPECT_TRUE(Read("Pictures", oldPath + "=1\r\n").empty());
    tree.write("res/sample/pic1.jpg", "");
    EXPECT_EQ(Read("Pictures", oldPath + "=1\r\n"),
              TextList{place.ResourceFolder + "sample/pic1.jpg"});
    tree.write("exe/pic1.jpg", "");
    EXPECT_EQ(Read("Music", oldPath + "=1\r\n/elsewhere/pic1.jpg=1\r\n"),
              (TextList{place.ExeFolder + "pic1.jpg", place.ExeFolder + "pic1.jpg"}));

    // A folder without its final separator is a file name that is nowhere.
    EXPECT_TRUE(Read("Pictures", photos.substr(0, photos.size() - 1) + "=1\r\n").empty());
    tree.write("exe/Photos", "");
    EXPECT_EQ(Read("Pictures", photos.substr(0, photos.size() - 1) + "=1\r\n"),
              TextList{place.ExeFolder + "Photos"});
}

TEST_F(ContentLists, EntrySyntaxAndEnabledFlag) {
    struct Case {
        const char* section;
        std::string keys;
        TextList expected;
    } cases[] = {
        {"Web", "http://x/?a**b***c=1\r\n", {"http://x/?a=b=*c"}},
        {"Web",
         "http://x/=0\r\nhttp://y/=\r\nhttp://z/=no\r\nhttp://w/\r\n",
         {"http://y/", "http://z/", "http://w/"}},
        {"Music", photos + "=1\r\n", {photos}}, // only pictures expand folders
        {"Pictures", tree.path("missing/") + "=1\r\n", {tree.path("missing/")}},
        {"Pictures", "C:\\Photos\\=1\r\n", {"C:\\Photos\\"}}, // a folder entry is not tested
        {"Pictures", "=1\r\n**=1\r\n", {}},
        {"Video", std::string("http://a\0b/=1\r\n", 14), {}}, // a NUL never reaches a list
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.section, c.keys), c.expected) << c.keys;
}

} // namespace
} // namespace orvel
