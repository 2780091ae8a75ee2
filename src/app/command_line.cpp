/*
 * Turns the saver's arguments into a run mode and, for preview and password change, a parent
 * window. ReadCommandLine tries ReadWindowIdOption first, because a daemon's window option may sit
 * anywhere on the line. Otherwise only the character after the first character of the first
 * argument decides, and ReadParentWindow reads the window for /p and /a from the second argument.
 */
#include "app/command_line.h"

#include "base/number_text.h"
#include "base/text_encoding.h"

namespace orvel {

// Anything ParseDecimal32 rejects becomes window 0, the same value as no window at all.
HWND ReadParentWindow(const std::string& argument) {
    return HWND(ParseDecimal32(argument).value_or(0));
}

HWND ReadWindowIdOption(const std::vector<std::string>& args) {
    // The loop stops one short of the end, so an option that is the last argument has no value and
    // is ignored. The first match wins: "-window-id 5 --window-id 7" gives 5.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-window-id" || args[i] == "--window-id")
            return ParseWindowId(args[i + 1]).value_or(0);
    }
    return 0;
}

bool AsksForHelp(const std::vector<std::string>& args) {
    // Only the first argument is checked, so "/s --help" runs the show.
    return !args.empty() && (args[0] == "--help" || args[0] == "-help");
}

const char* const kUsageText =
    "Usage: orvelsaver [MODE]\n"
    "A picture slideshow screen saver; run it through a link named after its\n"
    "settings file (NAME.scr beside NAME.002).\n"
    "\n"
    "  (none), /c          the settings dialog\n"
    "  /s                  the show, full-screen\n"
    "  /p WINDOW           the preview inside the X11 window WINDOW (decimal)\n"
    "  /a WINDOW           the screen-saver password change\n"
    "  -root               the show in the window a screen-saver daemon lends\n"
    "                      through XSCREENSAVER_WINDOW\n"
    "  -window-id ID       the preview inside window ID (0x hex or decimal), as a\n"
    "                      screen-saver daemon's settings panel asks for it\n"
    "  --register PATH.scr [--name TEXT]\n"
    "                      list the saver PATH.scr as a MATE screen-saver theme and\n"
    "                      in ~/.xscreensaver's programs, named TEXT in both\n"
    "  --unregister PATH.scr  take it out of both lists again\n"
    "  --idle [PATH.scr] [--after SECONDS]\n"
    "                      idle mode: the show of PATH.scr (the example saver if\n"
    "                      none) each time the desktop is idle for its idle time\n"
    "                      or SECONDS\n"
    "  --idle --status     the idle source found and the idle time it uses\n"
    "  --idle --enable     start idle mode with the session (a systemd user unit,\n"
    "                      else an autostart entry); --idle --disable undoes it\n"
    "  --hidden            list the pictures hidden from the show (Delete or H\n"
    "                      with ShowControls on), by the path each was last seen at\n"
    "  --unhide PATH|all   show the picture at PATH again (found by its content,\n"
    "                      so after a move too), or every hidden one\n"
    "  --help              this text\n";

TCommandLine ReadCommandLine(const std::vector<std::string>& args) {
    TCommandLine line;
    // A window id that parses as 0 counts as absent, so the line then falls through to the letter
    // rule.
    if (const HWND window = ReadWindowIdOption(args)) {
        line.RunMode = TRunMode::Preview;
        line.ParentWindow = window;
        return line;
    }
    // Without a second character there is no mode letter: the settings dialog opens,
    // as for no argument at all.
    if (args.empty()) return line;
    // The first character plays no part, whatever it is: an en dash typed for
    // "/" is one character of several bytes.
    const std::string_view first = args[0];
    const std::size_t skip = FirstCharSize(first);
    // A lone "/" or an empty first argument leaves RunMode at Settings.
    if (first.empty() || skip >= first.size()) return line;
    char letter = first[skip];
    // Only ASCII letters are folded, so "/S" and "/s" both reach the default case.
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    const bool hasWindow = args.size() >= 2;
    // A or P without a second argument leaves RunMode at Settings, so "/p:1234" opens the dialog.
    // Any other letter, including S and the R of "-root", starts the show.
    switch (letter) {
    case 'A':
        if (hasWindow) {
            line.RunMode = TRunMode::Password;
            line.ParentWindow = ReadParentWindow(args[1]);
        }
        break;
    case 'C':
        line.RunMode = TRunMode::SettingsC;
        break;
    case 'P':
        if (hasWindow) {
            line.RunMode = TRunMode::Preview;
            line.ParentWindow = ReadParentWindow(args[1]);
        }
        break;
    default:
        line.RunMode = TRunMode::Show;
        line.RecordForeground = true;
        break;
    }
    return line;
}

} // namespace orvel
