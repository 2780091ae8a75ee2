// The preview inside a window the test owns, the plain preview window, and
// the password change that opens no window.
#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include "saver_process.h"

namespace orvel::test {
namespace {

// Each test gets an 800 by 600 display and stops at once if no server answers.
class RunModeTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(x.Ok()) << "no display server"; }
    XDisplay x{800, 600};
};

TEST_F(RunModeTest, PreviewFillsItsHostWindowAndEndsWithIt) {
    const Window host = x.CreateWindow(x.Root(), 40, 30, 300, 200);
    SaverFolder saver;
    SaverProcess preview(x, saver, {"/p", std::to_string(host)});

    // The preview creates its child asynchronously, so the test waits for it before reading its
    // geometry.
    ASSERT_TRUE(WaitUntil([&] { return !x.Children(host).empty(); })) << "no child window";
    const Window child = x.Children(host).front();
    EXPECT_EQ(x.Geometry(child), (std::vector<int>{0, 0, 300, 200}));
    // The wide picture is composed for the host's area, centred on the background.
    EXPECT_TRUE(WaitUntil([&] {
        // The centre must show the picture, and the opposite corners must show the blue background
        // around it.
        return x.Pixel(host, 150, 100) == kRed && x.Pixel(host, 0, 0) == kBlue &&
               x.Pixel(host, 299, 199) == kBlue;
    }));

    // The sync sends the destroy request before the wait, and the preview must then exit with
    // status 0 on its own.
    XDestroyWindow(x.Connection(), host);
    XSync(x.Connection(), False);
    EXPECT_EQ(preview.WaitExit(), 0);
}

TEST_F(RunModeTest, PreviewFollowsItsHostWindowsSize) {
    const Window host = x.CreateWindow(x.Root(), 40, 30, 300, 200);
    SaverFolder saver;
    SaverProcess preview(x, saver, {"/p", std::to_string(host)});
    ASSERT_TRUE(WaitUntil([&] { return x.Pixel(host, 150, 100) == kRed; }));

    // After the host grows to 600 by 400, the child must follow it to the same size at the origin.
    XResizeWindow(x.Connection(), host, 600, 400);
    XSync(x.Connection(), False);
    ASSERT_TRUE(WaitUntil([&] {
        return x.Geometry(x.Children(host).front()) == std::vector<int>{0, 0, 600, 400};
    }));
    // The picture on screen and the next one are both laid out for the new area.
    for (const std::uint32_t picture : {kRed, kGreen}) {
        // Points two pixels inside the corners must still be background, so the picture has been
        // laid out for the new area rather than stretched over it.
        EXPECT_TRUE(WaitUntil([&] {
            return x.Pixel(host, 300, 200) == picture && x.Pixel(host, 2, 2) == kBlue &&
                   x.Pixel(host, 597, 397) == kBlue;
        })) << std::hex
            << picture;
    }
}

// "abc" is no window id, so the preview opens its own PreviewForm window; 258,196 is about that
// window's centre.
TEST_F(RunModeTest, PreviewWithoutAWindowOpensThePlainWindowAndEndsWhenItCloses) {
    SaverFolder saver;
    SaverProcess preview(x, saver, {"/p", "abc"});
    Window window = 0;
    ASSERT_TRUE(WaitUntil([&] { return (window = x.FindWindow("PreviewForm")) != 0; }));
    EXPECT_EQ(x.Geometry(window), (std::vector<int>{235, 129, 517, 392}));
    ASSERT_TRUE(WaitUntil([&] { return x.Pixel(window, 258, 196) == kRed; }));

    // What a window manager sends when the user closes the window.
    XEvent close{};
    // Format 32 because the data are longs: data.l[0] holds the WM_DELETE_WINDOW atom and
    // data.l[1] the time.
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x.Connection(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(x.Connection(), "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.Connection(), window, False, NoEventMask, &close);
    XSync(x.Connection(), False);
    EXPECT_EQ(preview.WaitExit(), 0);
}

TEST_F(RunModeTest, PasswordChangeCallsTheSystemDialogAndOpensNoWindow) {
    SaverFolder saver;
    InstallLibrary(saver.Folder(), STANDIN_CHANGE, "MPR.DLL");
    // Root substructure events are selected before the process starts, so any window it created
    // would leave a CreateNotify event in the queue.
    XSelectInput(x.Connection(), x.Root(), SubstructureNotifyMask);
    XSync(x.Connection(), False);

    SaverProcess change(x, saver, {"/a", "1234"});
    EXPECT_EQ(change.WaitExit(), 0);
    EXPECT_EQ(saver.Calls(), std::vector<std::string>{"PwdChangePasswordA SCRSAVE 1234 0 0"});
    XSync(x.Connection(), False);
    XEvent event;
    // The sync after exit pulls in any pending events before the queue is checked for
    // CreateNotify.
    EXPECT_FALSE(XCheckTypedEvent(x.Connection(), CreateNotify, &event)) << "a window was created";
}

} // namespace
} // namespace orvel::test
