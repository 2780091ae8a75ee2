/*
 * Builds a picture's on-screen caption from its entry path and the settings. The caption is the
 * file name, optionally with its folder and extension, preceded by the additional text with its
 * tokens expanded for that picture. Also tells whether that caption needs metadata read from the
 * file.
 */
#include "show/caption_text.h"

#include "os/paths.h"
#include "show/caption_tokens.h"

namespace orvel {

std::string CaptionTextFor(const std::string& entry, const TSaverSetting& settings, bool preview,
                           const std::function<std::string(PictureFact)>& factText) {
    // Nothing is composed in the preview, when captions are hidden or when the position is 0, so
    // `factText` is never called in those cases.
    if (settings.ForceHide || settings.Position == 0 || preview) return {};
    std::string caption;
    if (settings.IncludeFilename) {
        const std::string_view name = FileNamePart(entry);
        const std::string_view base = WithoutExtension(name);
        // With `Filepath` the folder prefix is kept: for "/a/b/c.jpg", name is "c.jpg" and base is
        // "c", so the caption is "/a/b/" then "c", plus ".jpg" when `FileExt` is set.
        if (settings.Filepath) caption = entry.substr(0, entry.size() - name.size());
        caption += base;
        if (settings.FileExt) caption += name.substr(base.size());
    }
    if (settings.IncludeAdditionalText) {
        std::string additional = settings.AddtionalText;
        if (settings.CaptionTokens)
            // A picture listed by its bare name still lies in a folder: the current one.
            additional = ExpandCaptionTokens(additional, AbsolutePath(entry), factText);
        // The additional text goes before the file name, with no separator added between them.
        caption.insert(0, additional);
    }
    return caption;
}

// Checks only the token settings and text; the hide, position and preview checks of
// `CaptionTextFor` are not part of this.
bool CaptionShowsFacts(const TSaverSetting& settings) {
    return settings.CaptionTokens && settings.IncludeAdditionalText &&
           CaptionWantsFacts(settings.AddtionalText);
}

} // namespace orvel
