// The content lists: entry syntax, the enabled flag, the search for files that
// moved, picture folder expansion and its duplicate test.

#include "config/registry.h"
#include "settings/content_lists.h"
#include "settings/saver_setting.h"
#include "support/file_tree.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

namespace orvel {
namespace {

// Each test gets its own file tree: exe and res folders set as the place's executable and resource
// folders, and a Photos folder with one file in each of four formats.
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
        // A folder whose name looks like a JPEG, which the expansion must not list as a file.
        tree.folder("Photos/old.jpg");
    }

    // Writes the keys under one section header with CRLF line ends, then reads that section back.
    // Only the Pictures section is read with folder expansion turned on.
    TextList Read(const std::string& section, const std::string& keys, FolderScan scan = {}) {
        const IniFile file(tree.write("s.002", "[" + section + "]\r\n" + keys));
        TextList list;
        ReadContentSection(file, section, list, place, section == "Pictures", scan);
        return list;
    }

    // The list with the tree's folder cut off each path.
    TextList Relative(TextList list) {
        // Each path starts with the tree's root, which ends in a separator, so the cut leaves
        // names like Lib/a.jpg.
        for (std::string& path : list)
            path.erase(0, tree.root().size());
        return list;
    }

    test::FileTree tree;
    TSaverPlace place;
    // The Photos folder's path with its trailing separator, which a folder entry needs.
    std::string photos;
};

// With default options only JPEG, GIF and BMP files are taken, grouped in that order whatever
// their names. Extension case does not matter, and the PNG file and the old.jpg folder are left
// out.
TEST_F(ContentLists, FolderExpandsToJpgThenGifThenBmp) {
    EXPECT_EQ(Read("Pictures", photos + "=1\r\n"),
              (TextList{photos + "b.JPG", photos + "a.gif", photos + "c.bmp"}));
}

// A folder's pictures that are already in the list are skipped, but a file entry listed after them
// is still appended.
TEST_F(ContentLists, DuplicateTestCoversTheWholeListSoFar) {
    const std::string gif = photos + "a.gif";
    EXPECT_EQ(Read("Pictures", gif + "=1\r\n" + photos + "=1\r\n"),
              (TextList{gif, photos + "b.JPG", photos + "c.bmp"}));
    EXPECT_EQ(Read("Pictures", photos + "=1\r\n" + gif + "=1\r\n"),
              (TextList{photos + "b.JPG", gif, photos + "c.bmp", gif}))
        << "a file key is appended even when listed";
    // Listing the same folder twice adds nothing the second time, so its three pictures remain.
    EXPECT_EQ(Read("Pictures", photos + "=1\r\n" + photos + "=1\r\n").size(), 3u);

    // The builder compares paths without regard to case: /X/Photos/B.jpg already covers
    // /x/photos/b.JPG.
    TextList list{"/X/Photos/B.jpg"};
    PictureListBuilder builder(list);
    EXPECT_FALSE(builder.AppendUnlessListed("/x/photos/b.JPG"));
    EXPECT_TRUE(builder.AppendUnlessListed("/x/photos/c.jpg"));
    EXPECT_EQ(list.size(), 2u);

    // One folder's pictures at once, the index growing many times over: each
    // is tested against the list before it and against the others in the batch.
    TextList batch;
    // Odd numbers get .jpg and even numbers .JPG. The two extra entries repeat p7 and photos/c in
    // another case, so both are dropped, leaving 2 + 5000.
    for (int i = 0; i < 5000; ++i)
        batch.push_back("/x/p" + std::to_string(i) + (i % 2 ? ".jpg" : ".JPG"));
    batch.push_back("/X/P7.JPG");
    batch.push_back("/x/photos/C.jpg");
    builder.AppendUnlessListed(batch);
    ASSERT_EQ(list.size(), 5002u);
    // The batch follows the two earlier entries in its own order, so p0 lands at index 2.
    EXPECT_EQ(list[2], "/x/p0.JPG");
    // Every seventh name, asked for again in a different case, is found anywhere in the batch.
    for (int i = 0; i < 5000; i += 7)
        EXPECT_FALSE(builder.AppendUnlessListed("/X/P" + std::to_string(i) + ".jpg")) << i;
    // A number past the end of the batch is new, so it is appended.
    EXPECT_TRUE(builder.AppendUnlessListed("/x/p5000.jpg"));
}

// A missing file is looked for by its file name, first in the executable's folder and then in the
// resource folder's sample folder. When neither folder has it, the entry is dropped.
TEST_F(ContentLists, MovedFilesAreFoundBesideTheExeThenInTheSamples) {
    const std::string oldPath = "C:\\Old\\pic1.jpg";
    EXPECT_TRUE(Read("Pictures", oldPath + "=1\r\n").empty());
    tree.write("res/sample/pic1.jpg", "");
    EXPECT_EQ(Read("Pictures", oldPath + "=1\r\n"),
              TextList{place.ResourceFolder + "sample/pic1.jpg"});
    tree.write("exe/pic1.jpg", "");
    // Once the executable's folder has the file it wins, and two different missing paths with the
    // same name both resolve to that one copy. The search also runs outside the Pictures section.
    EXPECT_EQ(Read("Music", oldPath + "=1\r\n/elsewhere/pic1.jpg=1\r\n"),
              (TextList{place.ExeFolder + "pic1.jpg", place.ExeFolder + "pic1.jpg"}));

    // A folder without its final separator is a file name that is nowhere.
    EXPECT_TRUE(Read("Pictures", photos.substr(0, photos.size() - 1) + "=1\r\n").empty());
    // A file named Photos beside the executable now matches the last part of the entry that has no
    // separator.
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
    // In these cases a doubled asterisk in a key becomes an equals sign, read from the left, so
    // three asterisks give an equals sign and then an asterisk. Only a value of 0 disables an
    // entry; an empty value, a non-number or no value keep it. An empty key, or one of just two
    // asterisks, is dropped.
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.section, c.keys), c.expected) << c.keys;
}

// Lib holds files in several formats, numbered names, nested sub-folders and a folder whose name
// starts with a dot, to show what each pair of format and sub-folder options adds.
TEST_F(ContentLists, FolderOptionsWidenTheExpansion) {
    for (const char* name :
         {"img10.jpg", "img2.JPG", "a.png", "b.gif", "c.bmp", "z.heic", "notes.txt", "sub/x1.jpg",
          "sub/deeper/y.webp", ".thumbs/t.jpg", "sub2/q.jpg"})
        tree.write("Lib/" + std::string(name), "");
    // A folder named like a JPEG, which no scan lists.
    tree.folder("Lib/folder.jpg");
    using O = FolderScan::Order;
    struct Case {
        FolderScan scan;
        TextList expected;
    } cases[] = {
        {{false, false, O::Name}, {"b.gif", "c.bmp", "img2.JPG", "img10.jpg"}},
        {{true, false, O::Name}, {"a.png", "b.gif", "c.bmp", "img2.JPG", "img10.jpg", "z.heic"}},
        {{false, true, O::Name},
         {"b.gif", "c.bmp", "img2.JPG", "img10.jpg", "sub/x1.jpg", "sub2/q.jpg"}},
        {{true, true, O::Name},
         {"a.png", "b.gif", "c.bmp", "img2.JPG", "img10.jpg", "z.heic", "sub/x1.jpg",
          "sub/deeper/y.webp", "sub2/q.jpg"}},
    };
    // In name order the files are sorted naturally, so img2 comes before img10. A folder's own
    // files come before its sub-folders, which are walked depth first. All formats adds PNG, HEIC
    // and WebP but never the text file. The .thumbs folder and folder.jpg give nothing.
    for (const Case& c : cases) {
        TextList expected;
        for (const std::string& name : c.expected)
            expected.push_back("Lib/" + name);
        EXPECT_EQ(Relative(Read("Pictures", tree.path("Lib/") + "=1\r\n", c.scan)), expected)
            << c.scan.allFormats << c.scan.subfolders;
    }

    // In listing order the masks still group the files, and a folder's own
    // pictures come before those of its sub-folders.
    const TextList listed =
        Relative(Read("Pictures", tree.path("Lib/") + "=1\r\n", {false, true, O::Listing}));
    // Two JPEGs come first, then GIF and BMP, then one picture from each sub-folder. The JPEGs and
    // the sub-folder pictures are compared as sets, so their order within the group is not
    // checked.
    ASSERT_EQ(listed.size(), 6u);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.begin() + 2),
              (std::set<std::string>{"Lib/img10.jpg", "Lib/img2.JPG"}));
    EXPECT_EQ(TextList(listed.begin() + 2, listed.begin() + 4),
              (TextList{"Lib/b.gif", "Lib/c.bmp"}));
    EXPECT_EQ(std::set<std::string>(listed.begin() + 4, listed.end()),
              (std::set<std::string>{"Lib/sub/x1.jpg", "Lib/sub2/q.jpg"}));
}

// Symbolic links are followed, and a link to a file is listed. A folder reached a second time, by
// the loop back to Lib or by the second link to Other, is not walked again, and the dangling link
// gives nothing.
TEST_F(ContentLists, SubfolderWalkFollowsEachFolderOnceAndStopsAtTheDepthBound) {
    namespace fs = std::filesystem;
    tree.write("Lib/a.jpg", "");
    tree.write("Other/o.jpg", "");
    fs::create_directory_symlink(tree.path("Lib"), tree.path("Lib/up"));      // a loop
    fs::create_directory_symlink(tree.path("Other"), tree.path("Lib/link1")); // followed
    fs::create_directory_symlink(tree.path("Other"), tree.path("Lib/link2")); // seen already
    fs::create_symlink(tree.path("Other/o.jpg"), tree.path("Lib/file.jpg"));
    fs::create_symlink(tree.path("nowhere"), tree.path("Lib/dangling.jpg"));
    const FolderScan walk{false, true, FolderScan::Order::Name};
    EXPECT_EQ(Relative(Read("Pictures", tree.path("Lib/") + "=1\r\n", walk)),
              (TextList{"Lib/a.jpg", "Lib/file.jpg", "Lib/link1/o.jpg"}));

    // Builds Deep/d/p1.jpg, Deep/d/d/p2.jpg and so on, one level past the bound. The walk keeps
    // the first kMostFolderLevels pictures and leaves out the deepest.
    std::string deep = "Deep/";
    for (int level = 1; level <= kMostFolderLevels + 1; ++level) {
        deep += "d/";
        tree.write(deep + "p" + std::to_string(level) + ".jpg", "");
    }
    const TextList found = Read("Pictures", tree.path("Deep/") + "=1\r\n", walk);
    ASSERT_EQ(found.size(), std::size_t(kMostFolderLevels));
    EXPECT_TRUE(found.back().ends_with("/p" + std::to_string(kMostFolderLevels) + ".jpg"));
}

// In date order a JPEG's EXIF date is used when it has one, otherwise the file's modification
// time. The sort runs over the whole list, sub-folders included.
TEST_F(ContentLists, DateOrderTakesTheExifDateElseTheFileTimeAcrossSubfolders) {
    // Writes a file and sets both its access and modification times to mtime, in whole seconds.
    auto write = [&](const std::string& name, const std::string& bytes, std::time_t mtime) {
        const std::string path = tree.write(name, bytes);
        const timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    // Wraps the start and end markers of an empty JPEG with the helper's EXIF dates, returned as a
    // string for writing.
    auto exif = [](const char* taken) {
        const test::Bytes bytes = test::withExifDates({0xFF, 0xD8, 0xFF, 0xD9}, taken);
        return std::string(bytes.begin(), bytes.end());
    };
    // Counting 365-day years, y2020 is 50 of them after the epoch. The order is early (2010),
    // plain (a year earlier), the two PNGs, then late (2030). The PNGs tie on time, and
    // Lib/p10.png sorts before Lib/sub/p9.png because p comes before s, though 9 is less than 10.
    const std::time_t year = 365 * 24 * 3600, y2020 = 50 * year;
    write("Lib/late.jpg", exif("2030:01:01 00:00:00"), y2020);
    write("Lib/sub/early.jpg", exif("2010:01:01 00:00:00"), y2020);
    write("Lib/plain.jpg", "", y2020 - year);
    write("Lib/p10.png", "", y2020);
    write("Lib/sub/p9.png", "", y2020);
    EXPECT_EQ(Relative(Read("Pictures", tree.path("Lib/") + "=1\r\n",
                            {true, true, FolderScan::Order::DateTaken})),
              (TextList{"Lib/sub/early.jpg", "Lib/plain.jpg", "Lib/p10.png", "Lib/sub/p9.png",
                        "Lib/late.jpg"}))
        << "equal times go in natural order of the whole path";
}

// The folder options under [Set] are read before the picture list is expanded, so keys placed
// after the list still shape it.
TEST_F(ContentLists, LoadingReadsTheFolderKeysBeforeTheLists) {
    tree.write("Lib/sub/x.png", "");
    tree.write("Lib/a.jpg", "");
    const std::string pictures = "[Pictures]\r\n" + tree.path("Lib/") + "=1\r\n";
    struct Case {
        const char* keys;
        TextList expected;
    } cases[] = {
        {"", {"Lib/a.jpg"}},
        {"FolderFormats=1\r\nSubfolders=1\r\n", {"Lib/a.jpg", "Lib/sub/x.png"}},
        {"Subfolders=1\r\nFolderOrder=2\r\n", {"Lib/a.jpg"}},
    };
    // In the third case sub-folders are walked, but sub/x.png is not a default format, so a.jpg
    // alone remains.
    for (const Case& c : cases) {
        // The keys follow the list in the file; they apply to it all the same.
        tree.write("exe/Show.002", pictures + "[Set]\r\n" + c.keys);
        TSaverData data;
        // The settings file is found from the executable's base name, so Show.scr reads Show.002.
        LoadSaverData(data, place.ExeFolder + "Show.scr", Registry());
        EXPECT_EQ(Relative(data.Setting.Pictures), c.expected) << c.keys;
    }
}

} // namespace
} // namespace orvel
