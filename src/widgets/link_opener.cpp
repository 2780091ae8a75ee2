#include "widgets/link_opener.h"

#include "os/programs.h"

#include <algorithm>
#include <cctype>

namespace orvel {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

} // namespace

std::optional<std::string> LinkTarget(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    bool unsafe = std::any_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 0x7F;
    });
    if (unsafe) return std::nullopt;
    for (std::string_view scheme : {"http://", "https://"})
        if (StartsWithNoCase(text, scheme) && text.size() > scheme.size()) return std::string(text);
    if (StartsWithNoCase(text, "www.") && text.size() > 4) return "https://" + std::string(text);
    return std::nullopt;
}

void OpenLink(std::string_view text) {
    if (const std::optional<std::string> address = LinkTarget(text)) OpenAddress(*address);
}

} // namespace orvel
