#include "show/caption_tokens.h"

#include "os/paths.h"

#include <algorithm>
#include <iterator>

namespace orvel {

namespace {

// The last name of the folder holding `file`: "b" for "/a/b/c.jpg".
std::string_view FolderName(std::string_view file) {
    std::string_view folder = file.substr(0, file.size() - FileNamePart(file).size());
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.remove_suffix(1);
    return FileNamePart(folder);
}

constexpr struct {
    std::string_view token;
    PictureFact fact;
    bool tidy; // an empty value takes its separators along
} kFactTokens[] = {
    {"%date%", PictureFact::Date, false},
    {"%ago%", PictureFact::Ago, true},
    {"%place%", PictureFact::Place, true},
    {"%description%", PictureFact::Description, true},
};

constexpr std::string_view kSeparators[] = {" ", ",",      ";",      ":",      "|",     "/",
                                            "-", "\u00B7", "\u2022", "\u2013", "\u2014"};

// How many bytes of separators `text` starts with (`atEnd`: ends with).
std::size_t SeparatorRun(std::string_view text, bool atEnd) {
    std::size_t run = 0;
    for (bool more = true; more;) {
        more = false;
        const std::string_view rest = atEnd ? text.substr(0, text.size() - run) : text.substr(run);
        for (const std::string_view s : kSeparators)
            if (atEnd ? rest.ends_with(s) : rest.starts_with(s)) {
                run += s.size();
                more = true;
                break;
            }
    }
    return run;
}

} // namespace

bool CaptionWantsFacts(std::string_view text) {
    // "%%date%" is a percent sign and "date%": only a token counts.
    bool wanted = false;
    ExpandCaptionTokens(text, {}, [&wanted](PictureFact) {
        wanted = true;
        return std::string();
    });
    return wanted;
}

bool CaptionWantsDate(std::string_view text) {
    bool wanted = false;
    ExpandCaptionTokens(text, {}, [&wanted] {
        wanted = true;
        return std::string();
    });
    return wanted;
}

std::string ExpandCaptionTokens(std::string_view text, std::string_view file,
                                const std::function<std::string()>& date) {
    return ExpandCaptionTokens(text, file, [&date](PictureFact fact) {
        return fact == PictureFact::Date && date ? date() : std::string();
    });
}

std::string ExpandCaptionTokens(std::string_view text, std::string_view file,
                                const std::function<std::string(PictureFact)>& fact) {
    std::string out;
    out.reserve(text.size());
    // Where the text written since the last token starts in `out`.
    std::size_t written = 0;
    // An empty token with only separators before it: those after it go too.
    bool dropping = false;
    auto append = [&out, &dropping](std::string_view value) {
        if (!value.empty()) dropping = false;
        out += value;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t percent = text.find('%', i);
        std::string_view literal = text.substr(i, percent - i);
        if (dropping) literal.remove_prefix(SeparatorRun(literal, false));
        written = out.size();
        append(literal);
        if (percent == std::string_view::npos) break;
        const std::string_view rest = text.substr(percent);
        i = percent;
        const auto token =
            std::find_if(std::begin(kFactTokens), std::end(kFactTokens),
                         [rest](const auto& t) { return rest.starts_with(t.token); });
        if (token != std::end(kFactTokens)) {
            const std::string value = fact ? fact(token->fact) : std::string();
            i += token->token.size();
            if (token->tidy && value.empty()) {
                out.resize(out.size() - SeparatorRun(std::string_view(out).substr(written), true));
                dropping = out.empty();
            }
            append(value);
        } else if (rest.starts_with("%%")) {
            append("%");
            i += 2;
        } else if (rest.starts_with("%folder%")) {
            append(FolderName(file));
            i += 8;
        } else if (rest.starts_with("%name%")) {
            append(WithoutExtension(FileNamePart(file)));
            i += 6;
        } else {
            // Not a token: the percent sign stays and what follows is read on.
            append("%");
            i += 1;
        }
    }
    return out;
}

} // namespace orvel
