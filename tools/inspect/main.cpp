// orvel-inspect: runs the saver's own start-up code and prints what it found.
//
//   orvel-inspect --exe PATH             settings and lists as if the saver were at PATH
//   orvel-inspect --command-line ARG...  the run mode and parent window of a command line

#include "app/startup.h"
#include "os/paths.h"
#include "settings/saver_setting.h"
#include "settings/setting_table.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using namespace orvel;

Json SettingJson(const TSaverSetting& setting, const SettingKey& key) {
    return std::visit(
        [&](auto member) -> Json {
            using Value = std::remove_cvref_t<decltype(setting.*member)>;
            if constexpr (std::is_same_v<Value, std::uint8_t>)
                return int(setting.*member);
            else
                return setting.*member;
        },
        key.Field);
}

Json LoadedJson() {
    const TSaverSetting& setting = SaverSetting;
    Json out;
    out["exeFolder"] = SettingsExeFolder();
    out["settingsName"] = SettingsName();
    out["settingsPath"] = SettingsPath();
    out["resourceFolder"] = ResourceFolder();
    Json& settings = out["settings"] = Json::object();
    for (const SettingKey& key : kSettingKeys)
        settings[std::string(key.Key)] = SettingJson(setting, key);
    Json& transitions = out["transitions"] = Json::array();
    for (std::size_t style = 0; style < setting.Transitions.size(); ++style)
        if (setting.Transitions.test(style)) transitions.push_back(style);
    out["lists"] = Json{{"Pictures", setting.Pictures},
                        {"Music", setting.Music},
                        {"Flash", setting.Flash},
                        {"Video", setting.Video},
                        {"Web", setting.Web}};
    // Keys of our own stay out of "settings", which holds the described keys only.
    Json& options = out["options"] = Json::object();
    for (const SettingKey& key : kOptionKeys)
        options[std::string(key.Key)] = SettingJson(setting, key);
    return out;
}

int Usage() {
    std::fputs("usage: orvel-inspect --exe PATH\n"
               "       orvel-inspect --command-line [ARG...]\n",
               stderr);
    return 2;
}

void Print(const Json& json) {
    // File names need not be UTF-8; show what cannot be shown as U+FFFD.
    std::cout << json.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

} // namespace

static int Inspect(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "--exe") {
        std::string path = args[1];
        if (path.empty()) return Usage();
        // A bare name means a file of the current folder, not one found on PATH.
        if (path.find('/') == std::string::npos) path = "./" + path;
        SetExePath(ExePathFromArgv0(path));
        LoadSaverData();
        Print(LoadedJson());
        return 0;
    }
    if (!args.empty() && args[0] == "--command-line") {
        ParseCommandLine(std::vector<std::string>(args.begin() + 1, args.end()), {});
        Print(
            Json{{"RunMode", std::int32_t(RunMode)}, {"ParentWindow", std::int32_t(ParentWindow)}});
        return 0;
    }
    return Usage();
}

int main(int argc, char** argv) {
    try {
        return Inspect(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        std::fputs("orvel-inspect: out of memory\n", stderr);
        return 2;
    }
}
