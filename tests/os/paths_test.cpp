// Path helpers: both separators, base names, wildcard masks, folder listing
// and the executable's own path.

#include "os/paths.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace orvel {
namespace {

// Expected: the text after the last '/', '\' or ':' up to its last dot. ".hidden" gives "" because
// its only dot is at the start, and "folder/" gives "" because nothing follows the separator.
TEST(Paths, FileBaseNameCutsAtEitherSeparatorOrColonAndTheLastDot) {
    struct Case {
        const char* path;
        const char* base;
    } cases[] = {
        {"C:\\Savers\\My Saver.scr", "My Saver"},
        {"/home/a/my.show.scr", "my.show"},
        {"C:HOLIDA~1.SCR", "HOLIDA~1"},
        {"noext", "noext"},
        {"dir.d/noext", "noext"},
        {"mixed/sep\\name.x", "name"},
        {".hidden", ""},
        {"folder/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileBaseName(c.path), c.base) << c.path;
    // All three separators cut the name, whatever their order: here ':' comes last.
    EXPECT_EQ(FileNamePart("a\\b/c:d.jpg"), "d.jpg");
    EXPECT_EQ(WithTrailingSeparator("x"), "x/");
    // Either separator already at the end counts, so nothing is added.
    EXPECT_EQ(WithTrailingSeparator("x\\"), "x\\");
    EXPECT_EQ(FolderOf("/a/b/c.scr"), "/a/b/");
    // A bare name has the current folder as its folder.
    EXPECT_EQ(FolderOf("c.scr"), "./");
}

// A mask must match the whole name: "a.jpg.txt" fails because "*.jpg" must reach the end, "?"
// takes exactly one character, and "*" also matches an empty name.
TEST(Paths, MasksMatchWildcardsIgnoringCase) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"b.JPG", "*.jpg", true},
        {"a.jpg.txt", "*.jpg", false},
        {"photo.jpeg", "*.jpg", false},
        {"Holiday Pictures.002", "HOLIDA*.002", true},
        {"HOLIDAY.002", "holida*.002", true},
        {"x.002", "HOLIDA*.002", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"", "*", true},
        {"a*b*c", "a*b*c", true},
        {"aXbYc", "a*b*c", true},
        {"aXbY", "a*b*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(Paths, FindFilesListsMatchingFilesOnly) {
    test::FileTree tree;
    tree.write("b.JPG", "");
    tree.write("a.gif", "");
    tree.write("two.dots.jpg", "");
    // A folder named like a picture must not be listed, but a symlink to a file must be.
    tree.folder("dir.jpg");
    std::filesystem::create_symlink(tree.path("b.JPG"), tree.path("link.jpg"));

    // Starting with "stale" shows that FindFiles replaces the list rather than adding to it.
    TextList names{"stale"};
    FindFiles(tree.root(), "*.jpg", names, true);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (TextList{"b.JPG", "link.jpg", "two.dots.jpg"}));

    // The root here lacks its trailing separator, and false asks for names with their extensions
    // cut off.
    FindFiles(tree.root().substr(0, tree.root().size() - 1), "*.JPG", names, false);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (TextList{"b", "link", "two.dots"})) << "folder without separator, names cut";

    // A folder that doesn't exist gives an empty list.
    FindFiles(tree.path("missing/"), "*", names, true);
    EXPECT_TRUE(names.empty());
}

TEST(Paths, ExecutablePathKeepsTheNameItWasStartedBy) {
    test::FileTree tree;
    const std::string real = tree.write("bin/orvelsaver", "#!/bin/sh\n");
    std::filesystem::permissions(real, std::filesystem::perms::owner_all);
    std::filesystem::create_symlink(real, tree.path("bin/Holiday.scr"));

    // ".." is resolved, but the symlink's own name is kept rather than the file it points to.
    EXPECT_EQ(ExePathFromArgv0(tree.path("bin/../bin/Holiday.scr")), tree.path("bin/Holiday.scr"));

    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", ("/nonexistent:" + tree.path("bin")).c_str(), 1);
    EXPECT_EQ(ExePathFromArgv0("Holiday.scr"), tree.path("bin/Holiday.scr"));
    ::setenv("PATH", saved.c_str(), 1);

    SetExePath(tree.path("bin/Holiday.scr"));
    EXPECT_EQ(ExeFolder(), tree.path("bin/"));
}

} // namespace
} // namespace orvel
