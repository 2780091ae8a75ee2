#include "shell/command_line.h"

#include "platform/number_text.h"

namespace orvel {

HWND ReadParentWindow(const std::string& argument) {
    return HWND(ParseDecimal32(argument).value_or(0));
}

TCommandLine ReadCommandLine(const std::vector<std::string>& args) {
    TCommandLine line;
    // Without a second character there is no mode letter: the settings dialog opens,
    // as for no argument at all.
    if (args.empty() || args[0].size() < 2) return line;
    char letter = args[0][1];
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    const bool hasWindow = args.size() >= 2;
    switch (letter) {
    case 'A':
        if (hasWindow) {
            line.RunMode = kRunPassword;
            line.ParentWindow = ReadParentWindow(args[1]);
        }
        break;
    case 'C':
        line.RunMode = kRunSettingsC;
        break;
    case 'P':
        if (hasWindow) {
            line.RunMode = kRunPreview;
            line.ParentWindow = ReadParentWindow(args[1]);
        }
        break;
    default:
        line.RunMode = kRunShow;
        line.RecordForeground = true;
        break;
    }
    return line;
}

} // namespace orvel
