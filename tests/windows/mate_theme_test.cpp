// The saver as a theme of MATE's screen saver, listed the way a user lists it
// (--register), chosen in MATE's settings and started by MATE itself when it
// activates: the show draws into the window MATE lends, through the launcher
// MATE runs themes from.
//
// MATE runs a theme only from its saver folders, so the test puts a copy of
// the launcher there for as long as it runs; that takes root.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "saver_process.h"

extern char** environ;

namespace orvel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMateSaverFolder = "/usr/libexec/xscreensaver";

class MateThemeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.Ok()) << "no display server";
        for (const char* program : {"/usr/bin/mate-screensaver", "/usr/bin/dbus-run-session"})
            ASSERT_EQ(access(program, X_OK), 0)
                << program << " is missing (scripts/setup.sh installs it)";
        std::error_code ec;
        fs::create_directories(kMateSaverFolder, ec);
        if (access(kMateSaverFolder, W_OK) != 0)
            GTEST_SKIP() << "MATE runs themes only from " << kMateSaverFolder
                         << ", where this user cannot put the launcher";
        FLauncher = kMateSaverFolder;
        FLauncher += "/orvelsaver-theme-test-" + std::to_string(getpid());
        fs::copy_file(ORVEL_SOURCE_DIR "/packaging/orvelsaver-theme", FLauncher,
                      fs::copy_options::overwrite_existing);
        chmod(FLauncher.c_str(), 0755);
        // The saver's own folder again, through a link whose name an Exec
        // line has to quote.
        fs::create_directory_symlink(".", saver.Folder() + "/it's a \"show\" $HOME;");
        fs::create_directories(Home());
    }

    void TearDown() override {
        if (FSession > 0) {
            kill(-FSession, SIGTERM);
            waitpid(FSession, nullptr, 0);
        }
        for (FoundProcess left; (left = FindProcess(Exe())).pid != 0;) {
            kill(left.pid, SIGKILL);
            WaitUntil([&] { return kill(left.pid, 0) != 0; }, 2000);
        }
        if (!FLauncher.empty()) fs::remove(FLauncher);
        if (HasFailure()) {
            std::ifstream log(Log());
            std::stringstream text;
            text << log.rdbuf();
            std::cerr << "-- register, MATE and saver output:\n" << text.str();
        }
    }

    std::string Home() const { return saver.Folder() + "/home"; }
    std::string Exe() const { return saver.Folder() + "/it's a \"show\" $HOME;/Show.scr"; }
    std::string Log() const { return saver.Folder() + "/session.log"; }

    // Starts `command` in a process group of its own with the user session's
    // environment, its output in the log.
    pid_t Start(const std::vector<std::string>& command) {
        return StartLogged(command,
                           {"PATH=/usr/bin:/bin", "HOME=" + Home(), "DISPLAY=" + x.Name(),
                            "XDG_DATA_HOME=" + Home() + "/data",
                            "XDG_CONFIG_HOME=" + Home() + "/config", "XDG_CURRENT_DESKTOP=MATE",
                            "GSETTINGS_BACKEND=keyfile", "ORVEL_THEME_LAUNCHER=" + FLauncher,
                            "ORVEL_REGISTRY=" + saver.Folder() + "/registry.reg",
                            "SDL_AUDIODRIVER=dummy"},
                           Log(), [] { return setpgid(0, 0) == 0; });
    }

    int Run(const std::vector<std::string>& command) {
        const pid_t pid = Start(command);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    XDisplay x{800, 600};
    SaverFolder saver;
    std::string FLauncher;
    pid_t FSession = 0;
};

TEST_F(MateThemeTest, MatesActivationShowsTheRegisteredSaverInItsWindow) {
    ASSERT_EQ(Run({saver.Exe(), "--register", Exe(), "--name", "Orvel test"}), 0);
    const fs::path themes = Home() + "/data/applications/screensavers";
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(themes))
        entries.push_back(entry.path());
    ASSERT_EQ(entries.size(), 1u);

    // MATE's settings: this theme alone, no lock.
    fs::create_directories(Home() + "/config/glib-2.0/settings");
    WriteFile(Home() + "/config/glib-2.0/settings/keyfile",
              "[org/mate/screensaver]\nmode='single'\nthemes=['screensavers-" +
                  entries[0].stem().string() + "']\nlock-enabled=false\n");
    // A session bus of the test's own, MATE's screen saver on it, and once it
    // answers the activation a user's idle time or a key would ask for.
    const std::string activating = saver.Folder() + "/activating";
    FSession =
        Start({"/usr/bin/dbus-run-session", "--", "/bin/sh", "-c",
               "mate-screensaver --no-daemon & "
               "until mate-screensaver-command --query >/dev/null 2>&1; do sleep 0.05; done; "
               ": > '" +
                   activating + "'; mate-screensaver-command --activate; wait"});
    ASSERT_GT(FSession, 0);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(activating); }, 20000))
        << "MATE's screen saver did not answer";
    const auto asked = std::chrono::steady_clock::now();

    EXPECT_TRUE(WaitUntil([&] { return x.Pixel(x.Root(), 400, 300) == kRed; }, 20000))
        << "the show's first picture in MATE's window: " << std::hex << x.Pixel(x.Root(), 400, 300);
    const auto shown = std::chrono::steady_clock::now();
    RecordProperty(
        "activation_to_picture_ms",
        int(std::chrono::duration_cast<std::chrono::milliseconds>(shown - asked).count()));
    EXPECT_EQ(x.Pixel(x.Root(), 5, 5), kBlue) << "the background over the whole screen";
    EXPECT_EQ(x.FindWindow("Screen Show"), 0u) << "no window of its own over MATE's";
    const FoundProcess show = FindProcess(Exe());
    EXPECT_NE(show.pid, 0) << "the saver under the path the theme names";
    EXPECT_EQ(show.args, std::vector<std::string>{"-root"});
}

} // namespace
} // namespace orvel::test
