/*
 * Keeps a process-wide map from upper-cased extension to decoder, created on first use. Both
 * registerFormat and find upper-case the extension they get, so lookups ignore ASCII case.
 * extensionOf returns keys in the same form.
 */
#include "platform/picture_formats.h"

#include <cctype>
#include <map>

namespace orvel {

namespace {

std::map<std::string, PictureDecoder, std::less<>>& formats() {
    static std::map<std::string, PictureDecoder, std::less<>> table;
    return table;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

namespace PictureFormats {

void registerFormat(std::string_view extension, PictureDecoder decoder) {
    // Registering an extension again replaces the decoder it had.
    formats()[upper(extension)] = decoder;
}

PictureDecoder find(std::string_view extension) {
    auto& table = formats();
    auto it = table.find(upper(extension));
    return it == table.end() ? nullptr : it->second;
}

std::string extensionOf(std::string_view fileName) {
    // The extension belongs to the file-name part, after the last separator.
    const std::size_t name = fileName.find_last_of("/\\:");
    const std::size_t dot = fileName.rfind('.');
    // A dot before the last separator belongs to a folder, so "v1.2/readme" gives "".
    if (dot == std::string_view::npos || (name != std::string_view::npos && dot < name)) return {};
    return upper(fileName.substr(dot));
}

} // namespace PictureFormats

} // namespace orvel
