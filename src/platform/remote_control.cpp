#include "platform/remote_control.h"

#include "base/text_encoding.h"

namespace orvel {

std::string FileUri(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Bytes are read unsigned, so the shifts below index the hex table correctly for every byte:
    // byte 0xE9 becomes "%E9" and a space becomes "%20".
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

RemoteTrack TrackOf(std::string_view file, std::string_view caption, std::uint32_t serial) {
    std::string_view title = caption;
    // With no caption, the last path component is the title: "/pics/a.jpg" gives "a.jpg".
    if (title.empty()) {
        const std::size_t slash = file.find_last_of('/');
        title = slash == std::string_view::npos ? file : file.substr(slash + 1);
    }
    // The bus carries UTF-8 alone; a file name in another encoding is read as
    // the settings' legacy code page.
    return {"/org/orvelsaver/picture/" + std::to_string(serial),
            IsValidUtf8(title) ? std::string(title) : Windows1252ToUtf8(title), FileUri(file)};
}

} // namespace orvel
