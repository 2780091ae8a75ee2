// The website labels hand text from the settings file to the desktop: only
// web addresses may leave, and never through a shell.

#include "settings/dialog/link_opener.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"mailto:someone@orvel.example", nullptr},
        {"/usr/bin/xterm", nullptr},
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
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/orvel-link-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path folder = pattern;
    fs::path opener = folder / "opener";
    fs::path seen = folder / "seen";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/seen\"\n";
    fs::permissions(opener, fs::perms::owner_all);

    pid_t pid = SpawnLinkOpener(opener.string(), "https://orvel.example/$(touch x);a b");
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(seen);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1|https://orvel.example/$(touch x);a b|");
    EXPECT_FALSE(fs::exists(folder / "x"));

    EXPECT_EQ(SpawnLinkOpener((folder / "missing").string(), "https://orvel.example"), -1);
    fs::remove_all(folder);
}

} // namespace
} // namespace orvel
