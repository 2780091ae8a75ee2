// orvelsaver --hidden and --unhide against a state folder of the test's own.

#include "app/hidden_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "show/hidden_pictures.h"
#include "support/picture_files.h"

namespace orvel {
namespace {

// Exit status, plus the captured standard output and standard error of one run.
struct Outcome {
    int status;
    std::string out, err;
};

class HiddenCommands : public ::testing::Test {
  protected:
    // Points XDG_STATE_HOME into the test's temporary folder, so the hidden list lands there. The
    // destructor restores the earlier value, or unsets it if there was none.
    HiddenCommands() {
        if (const char* state = std::getenv("XDG_STATE_HOME")) saved_ = state;
        ::setenv("XDG_STATE_HOME", folder.file("state").c_str(), 1);
    }
    ~HiddenCommands() override {
        if (saved_)
            ::setenv("XDG_STATE_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }

    // Both streams are captured around a single call; stdout is collected before stderr.
    Outcome Run(const std::vector<std::string>& args) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status = RunHiddenPictures(args);
        std::string out = ::testing::internal::GetCapturedStdout();
        return {status, out, ::testing::internal::GetCapturedStderr()};
    }
    // Writes a two-byte file filled with the given byte, so each picture differs in content. It is
    // hidden straight through the list, not through the command.
    std::string Hide(const char* name, std::uint8_t content) {
        const std::string path = folder.write(name, {content, content});
        EXPECT_TRUE(HiddenPictures(HiddenPicturesFile()).Hide(*PictureKey(path), path));
        return path;
    }

    test::TempFolder folder;

  private:
    std::optional<std::string> saved_;
};

TEST_F(HiddenCommands, ListAndTakeBackByContentByPathOrAll) {
    EXPECT_TRUE(AsksAboutHiddenPictures({"--hidden"}));
    EXPECT_TRUE(AsksAboutHiddenPictures({"--unhide", "all"}));
    EXPECT_FALSE(AsksAboutHiddenPictures({"/s", "--hidden"}));
    const std::string moved = Hide("moved.jpg", 1), gone = Hide("gone.jpg", 2),
                      kept = Hide("kept.jpg", 3), other = folder.write("other.jpg", {4, 4});
    // The list shows one path per line, in the order the pictures were hidden.
    EXPECT_EQ(Run({"--hidden"}).out, moved + "\n" + gone + "\n" + kept + "\n");

    // The moved picture keeps its content under a new path, and the gone one no longer exists.
    // Unhiding by the new path is expected to match by content, and unhiding gone is expected to
    // match by its listed path. A picture never hidden gives 1. An extra, missing or empty
    // argument gives 2. "all" gives 0 even when the list is already empty.
    std::filesystem::rename(moved, folder.file("elsewhere.jpg"));
    std::filesystem::remove(gone);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string listed; // --hidden afterwards
    } steps[] = {
        {{"--unhide", folder.file("elsewhere.jpg")}, 0, gone + "\n" + kept + "\n"},
        {{"--unhide", gone}, 0, kept + "\n"},
        {{"--unhide", other}, 1, kept + "\n"},
        {{"--hidden", "extra"}, 2, kept + "\n"},
        {{"--unhide"}, 2, kept + "\n"},
        {{"--unhide", ""}, 2, kept + "\n"},
        {{"--unhide", "all"}, 0, ""},
        {{"--unhide", "all"}, 0, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::PrintToString(step.args));
        EXPECT_EQ(Run(step.args).status, step.status);
        // After each step the list is read again, so the test checks what the step left behind.
        const Outcome listed = Run({"--hidden"});
        EXPECT_EQ(listed.status, 0);
        EXPECT_EQ(listed.out, step.listed);
    }
}

// A list file that cannot be read makes both commands exit 1 with a message on stderr, and its
// bytes must stay exactly as written.
TEST_F(HiddenCommands, ADamagedListIsReportedAndLeftAlone) {
    const std::string text = "not a list\n";
    // Creates the folder so that the ofstream below can create the list file inside it.
    std::filesystem::create_directories(folder.file("state/orvel"));
    std::ofstream(HiddenPicturesFile(), std::ios::binary) << text;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--hidden"}, {"--unhide", "all"}}) {
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find("not a list of hidden pictures"), std::string::npos);
    }
    std::ifstream in(HiddenPicturesFile(), std::ios::binary);
    std::stringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), text);
}

} // namespace
} // namespace orvel
