// The saver started by the real screen-saver daemon and by its settings panel,
// the way a user adds it: the daemon's show plays the music in the window it
// lends; the panel's preview fills the panel's little window and stays silent.
//
// The daemon refuses to run as root, so a test run by root runs the daemon,
// the panel and therefore the saver as the unprivileged user "nobody".
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "saver_process.h"

namespace orvel::test {
namespace {

namespace fs = std::filesystem;

class XScreenSaverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.Ok()) << "no display server";
        ASSERT_EQ(access("/usr/bin/xscreensaver", X_OK), 0)
            << "the xscreensaver package is missing (scripts/setup.sh installs it)";
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody)
                GTEST_SKIP() << "running as root and there is no user \"nobody\" to "
                                "run the screen-saver daemon as";
            FUid = nobody->pw_uid;
            FGid = nobody->pw_gid;
        }
        WriteFile(saver.Folder() + "/tune.wav", SilentWav());
        std::ofstream(saver.Folder() + "/Show.002", std::ios::app)
            << saver.Folder() << "/tune.wav=1\n";
        fs::create_directory(Home());
        // The daemon's settings: only this saver, chosen, nothing in the way of
        // starting it at once.
        WriteFile(Home() + "/.xscreensaver", "mode: one\nselected: 0\ntimeout: 0:30:00\n"
                                             "lock: False\nsplash: False\nfade: False\n"
                                             "programs: \"Orvel test\" " +
                                                 saver.Exe() + " --root \\n\n");
        // Everything the user reads and writes is theirs; the folder of a root
        // test is not readable by others until then. The saver is copied in: the
        // build folder may lie where that user cannot go.
        if (FUid) {
            fs::remove(saver.Exe());
            fs::copy_file(SaverBinary(), saver.Exe());
            for (const auto& entry : fs::recursive_directory_iterator(saver.Folder()))
                lchown(entry.path().c_str(), *FUid, *FGid);
            lchown(saver.Folder().c_str(), *FUid, *FGid);
        }
        chmod(saver.Folder().c_str(), 0755);
    }

    void TearDown() override {
        for (pid_t pid : FStarted) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        // A saver the daemon or panel left behind.
        for (const std::string& exe : {saver.Exe(), FQuotedExe}) {
            for (FoundProcess left; (left = FindProcess(exe)).pid != 0;) {
                kill(left.pid, SIGKILL);
                WaitUntil([&] { return kill(left.pid, 0) != 0; }, 2000);
            }
        }
        if (HasFailure()) {
            std::ifstream log(saver.Folder() + "/clients.log");
            std::stringstream text;
            text << log.rdbuf();
            std::cerr << "-- daemon and panel output:\n" << text.str();
        }
    }

    std::string Home() const { return saver.Folder() + "/home"; }
    std::string Audio() const { return saver.Folder() + "/audio.raw"; }

    // Starts a client of the daemon as the test's user, its output in clients.log.
    pid_t Start(const std::vector<std::string>& command) {
        const pid_t pid =
            StartLogged(command,
                        {"PATH=/usr/bin:/bin", "HOME=" + Home(), "DISPLAY=" + x.Name(),
                         "ORVEL_REGISTRY=" + saver.Folder() + "/registry.reg",
                         "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + Audio()},
                        saver.Folder() + "/clients.log", [&] {
                            return !FUid || (setgroups(0, nullptr) == 0 && setgid(*FGid) == 0 &&
                                             setuid(*FUid) == 0);
                        });
        if (pid > 0) FStarted.insert(FStarted.begin(), pid);
        return pid;
    }

    // Runs a client to its end as the test's user: its exit status, -1 when
    // it did not exit.
    int Run(const std::vector<std::string>& command) {
        const pid_t pid = Start(command);
        int status = 0;
        waitpid(pid, &status, 0);
        FStarted.erase(FStarted.begin());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs xscreensaver-command with `option`; true when the daemon answered.
    bool Command(const std::string& option) {
        return Run({"/usr/bin/xscreensaver-command", option}) == 0;
    }

    // Starts the daemon and waits until it answers.
    bool StartDaemon() {
        return Start({"/usr/bin/xscreensaver", "-no-splash"}) > 0 &&
               WaitUntil([&] { return Command("-version"); });
    }

    XDisplay x{800, 600};
    SaverFolder saver{"PlayMusic=1\nLoopMusic=1", "[Music]\n"};
    std::optional<uid_t> FUid;
    std::optional<gid_t> FGid;
    std::vector<pid_t> FStarted; // newest first
    std::string FQuotedExe;      // the saver under a path that needs quoting
};

TEST_F(XScreenSaverTest, TheDaemonsShowPlaysMusicInTheWindowItLends) {
    ASSERT_TRUE(StartDaemon());
    ASSERT_TRUE(Command("-activate"));

    FoundProcess show;
    ASSERT_TRUE(WaitUntil([&] { return (show = FindProcess(saver.Exe())).pid != 0; }, 20000));
    EXPECT_EQ(show.args, std::vector<std::string>{"--root"});
    EXPECT_TRUE(WaitUntil([&] { return x.Pixel(x.Root(), 400, 300) == kRed; }, 20000))
        << "the show's first picture in the daemon's window";
    // The saver opens the sound output only for its music.
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(Audio()); })) << "the show's music";
}

TEST_F(XScreenSaverTest, ThePanelsPreviewFillsItsWindowWithoutMusic) {
    // With the daemon up, as on a desktop; without it the panel puts a warning
    // over its window.
    ASSERT_TRUE(StartDaemon());
    ASSERT_GT(Start({"/usr/bin/xscreensaver-settings"}), 0);

    FoundProcess preview;
    ASSERT_TRUE(WaitUntil([&] { return (preview = FindProcess(saver.Exe())).pid != 0; }, 20000));
    ASSERT_EQ(preview.args.size(), 3u);
    EXPECT_EQ(preview.args[1], "--window-id");
    const Window host = std::stoul(preview.args[2], nullptr, 16);
    const std::vector<int> area = x.Geometry(host);
    ASSERT_EQ(area.size(), 4u);
    const int width = area[2], height = area[3];

    ASSERT_TRUE(WaitUntil([&] { return !x.Children(host).empty(); })) << "no preview window";
    EXPECT_EQ(x.Geometry(x.Children(host).front()), (std::vector<int>{0, 0, width, height}));
    // Composed for the panel's window: a picture in the middle, the background
    // colour at a corner.
    EXPECT_TRUE(WaitUntil([&] {
        const std::uint32_t centre = x.Pixel(host, width / 2, height / 2);
        return (centre == kRed || centre == kGreen) && x.Pixel(host, 1, 1) == kBlue;
    })) << width
        << "x" << height << std::hex << ": " << x.Pixel(host, width / 2, height / 2) << " "
        << x.Pixel(host, 1, 1);
    // The show would have started its music by now.
    usleep(1500 * 1000);
    EXPECT_FALSE(fs::exists(Audio())) << "music played";
    EXPECT_TRUE(FindProcess(saver.Exe()).pid == preview.pid);
}

// A saver listed by --register under a path a shell would misread, in a file
// laid out as the settings panel writes it: the daemon starts that saver, and
// --unregister gives the file back byte for byte.
TEST_F(XScreenSaverTest, StartsASaverRegisteredUnderAPathThatNeedsQuoting) {
    // The saver's own folder again, through a link of an awkward name.
    const std::string folder = saver.Folder() + "/it's a \"show\" $HOME;";
    fs::create_directory_symlink(".", folder);
    const std::string exe = FQuotedExe = folder + "/Show.scr";
    // The two entries before it make the saver the third: "selected: 2".
    const std::string settings = "# XScreenSaver Preferences File\n\n"
                                 "timeout:\t0:30:00\nlock:\t\tFalse\nsplash:\t\tFalse\n"
                                 "fade:\t\tFalse\n\nmode:\t\tone\nselected:\t2\n\n"
                                 "programs:\t\t\t\t\t\t\t\t      \\\n"
                                 "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                                 "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                                 "\n\npointerHysteresis:\t10\n";
    WriteFile(Home() + "/.xscreensaver", settings);
    if (FUid) {
        lchown(folder.c_str(), *FUid, *FGid);
        lchown((Home() + "/.xscreensaver").c_str(), *FUid, *FGid);
    }
    ASSERT_EQ(Run({exe, "--register", exe, "--name", "Orvel quoted"}), 0);

    ASSERT_TRUE(StartDaemon());
    ASSERT_TRUE(Command("-activate"));
    FoundProcess show;
    ASSERT_TRUE(WaitUntil([&] { return (show = FindProcess(exe)).pid != 0; }, 20000));
    // The daemon writes "-root" as "--root" when it starts an entry.
    EXPECT_EQ(show.args, std::vector<std::string>{"--root"});
    EXPECT_TRUE(WaitUntil([&] { return x.Pixel(x.Root(), 400, 300) == kRed; }, 20000))
        << "the show's first picture in the daemon's window";

    ASSERT_EQ(Run({exe, "--unregister", exe}), 0);
    std::ifstream in(Home() + "/.xscreensaver", std::ios::binary);
    std::stringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), settings);
}

} // namespace
} // namespace orvel::test
