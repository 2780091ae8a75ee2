#include "show/caption_tokens.h"

#include "os/paths.h"

namespace orvel {

namespace {

constexpr std::string_view kDate = "%date%";

// The last name of the folder holding `file`: "b" for "/a/b/c.jpg".
std::string_view FolderName(std::string_view file) {
    std::string_view folder = file.substr(0, file.size() - FileNamePart(file).size());
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.remove_suffix(1);
    return FileNamePart(folder);
}

} // namespace

bool CaptionWantsDate(std::string_view text) {
    // "%%date%" is a percent sign and "date%": only a token counts.
    bool wanted = false;
    ExpandCaptionTokens(text, {}, [&wanted] {
        wanted = true;
        return std::string();
    });
    return wanted;
}

std::string ExpandCaptionTokens(std::string_view text, std::string_view file,
                                const std::function<std::string()>& date) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t percent = text.find('%', i);
        out += text.substr(i, percent - i);
        if (percent == std::string_view::npos) break;
        const std::string_view rest = text.substr(percent);
        i = percent;
        if (rest.starts_with("%%")) {
            out += '%';
            i += 2;
        } else if (rest.starts_with(kDate)) {
            out += date ? date() : std::string();
            i += kDate.size();
        } else if (rest.starts_with("%folder%")) {
            out += FolderName(file);
            i += 8;
        } else if (rest.starts_with("%name%")) {
            out += WithoutExtension(FileNamePart(file));
            i += 6;
        } else {
            // Not a token: the percent sign stays and what follows is read on.
            out += '%';
            i += 1;
        }
    }
    return out;
}

} // namespace orvel
