// The system's folder watch: a file counts once it has been written to its
// end, so a picture still being copied is never taken up half-written.

#include "os/folder_watch.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/file_tree.h"

namespace orvel {
namespace {

TEST(FolderWatch, AFileCountsOnceWrittenToItsEnd) {
    test::FileTree tree;
    const std::unique_ptr<FolderWatch> watch = OpenFolderWatch();
    ASSERT_TRUE(watch);
    ASSERT_EQ(watch->Watch(tree.root()), FolderWatch::Outcome::Watching);
    std::vector<FolderChange> changes;
    std::FILE* file = std::fopen(tree.path("copying.jpg").c_str(), "wb");
    ASSERT_TRUE(file);
    std::fputs("half", file);
    std::fflush(file);
    watch->Read(changes);
    EXPECT_TRUE(changes.empty());
    std::fclose(file);
    watch->Read(changes);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, FolderChange::Kind::FileIn);
    EXPECT_EQ(changes[0].folder, tree.root());
    EXPECT_EQ(changes[0].name, "copying.jpg");
}

} // namespace
} // namespace orvel
