// What a remote is told of the picture on screen: its file's address, which
// any file name must turn into a valid one, and its title.
#include <gtest/gtest.h>

#include "platform/remote_control.h"

namespace orvel {
namespace {

TEST(RemoteTrack, FileUriEncodesEveryByteButTheUnreservedOnes) {
    const struct {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/pics/a-b_c.d~e.jpg", "file:///pics/a-b_c.d~e.jpg"},
        {"/my pics/100%.png", "file:///my%20pics/100%25.png"},
        {"/a#b?c&d=e+f;g,h'i(j).jpg", "file:///a%23b%3Fc%26d%3De%2Bf%3Bg%2Ch%27i%28j%29.jpg"},
        {"/été/Ω.jpg", "file:///%C3%A9t%C3%A9/%CE%A9.jpg"},
        {"/raw\xE9\x01\x7F.jpg", "file:///raw%E9%01%7F.jpg"},
        {"/back\\slash:colon@at[1].jpg", "file:///back%5Cslash%3Acolon%40at%5B1%5D.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUri(c.path), c.uri) << c.path;
}

TEST(RemoteTrack, TitleIsTheCaptionElseTheFileNameInUtf8) {
    const struct {
        const char* file;
        const char* caption;
        const char* title;
    } cases[] = {
        {"/pics/beach.jpg", "Summer 2019", "Summer 2019"},
        {"/pics/beach.jpg", "", "beach.jpg"},
        {"beach.jpg", "", "beach.jpg"},
        {"/pics/caf\xE9.jpg", "", "caf\xC3\xA9.jpg"}, // a legacy code page's name
        {"/pics/x.jpg", "na\xC3\xAFve", "na\xC3\xAFve"},
    };
    for (const auto& c : cases) {
        const RemoteTrack track = TrackOf(c.file, c.caption, 7);
        EXPECT_EQ(track.Title, c.title) << c.file;
        EXPECT_EQ(track.Url, FileUri(c.file));
        EXPECT_EQ(track.TrackId, "/org/orvelsaver/picture/7");
    }
    EXPECT_NE(TrackOf("/a.jpg", "", 1), TrackOf("/a.jpg", "", 2)) << "each picture a new track";
}

} // namespace
} // namespace orvel
