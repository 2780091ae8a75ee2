// The website labels hand text from the settings file to the desktop: only
// web addresses may leave, and never through a shell.

#include "widgets/link_opener.h"

#include "os/programs.h"

#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>

namespace orvel {
namespace {

TEST(LinkTargetTest, OpensOnlyWebAddresses) {
    struct Case {
        const char* text;
        const char* target; // nullptr: not opened
    } cases[] = {
        {"http://www.orvel.example/", "http://www.orvel.example/"},
        {"HTTPS://orvel.example/a?b=c&d=e", "HTTPS://orvel.example/a?b=c&d=e"},
        {"  https://orvel.example  ", "https://orvel.example"},
        {"www.orvel.example", "https://www.orvel.example"},
        {"WWW.orvel.example/x", "https://WWW.orvel.example/x"},
        {"", nullptr},
        {"http://", nullptr},
        {"www.", nullptr},
        {"orvel.example", nullptr},
        {"file:///C:/notes.txt", nullptr},
        {"javascript:alert(1)", nullptr},
        {"mailto:someone@orvel.example", nullptr},
        {"xterm", nullptr},
        {"--help", nullptr},
        {"ftp://orvel.example", nullptr},
        {"http://orvel.example/a b", nullptr},
        {"http://orvel.example/\n--x", nullptr},
        {"https://orvel.example/$(reboot)",
         "https://orvel.example/$(reboot)"}, // one argument, no shell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<std::string> target = LinkTarget(c.text);
        if (c.target) {
            ASSERT_TRUE(target);
            EXPECT_EQ(*target, c.target);
        } else {
            EXPECT_FALSE(target);
        }
    }
}

TEST(LinkTargetTest, OpenerGetsTheAddressAsItsOnlyArgument) {
    // A stand-in opener that records how many arguments it got, and them.
    test::FileTree tree;
    std::string opener = tree.write(
        "opener", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/seen\"\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

    const pid_t pid = pid_t(StartProgram(opener, "https://orvel.example/$(touch x);a b"));
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // One argument, word for word: no shell saw it.
    EXPECT_EQ(tree.read("seen"), "1|https://orvel.example/$(touch x);a b|");

    EXPECT_EQ(StartProgram(tree.path("missing"), "https://orvel.example"), -1);
}

} // namespace
} // namespace orvel
