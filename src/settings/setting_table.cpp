#include "settings/setting_table.h"

namespace orvel {

const SettingKey* FindSettingKey(std::string_view key) {
    for (const SettingKey& row : kSettingKeys)
        if (row.Key == key) return &row;
    return nullptr;
}

const TSaverSetting& DefaultSetting() {
    static const TSaverSetting defaults;
    return defaults;
}

void ReadSettingKey(const IniFile& file, const SettingKey& key, TSaverSetting& setting) {
    const TSaverSetting& defaults = DefaultSetting();
    std::visit(
        [&](auto member) {
            using Value = std::remove_cvref_t<decltype(setting.*member)>;
            if constexpr (std::is_same_v<Value, bool>) {
                setting.*member = file.ReadBool(key.Section, key.Key, defaults.*member);
            } else if constexpr (std::is_same_v<Value, std::uint8_t>) {
                // The caption place: anything but 1..5 means no caption.
                const std::int32_t place = file.ReadInteger(key.Section, key.Key, defaults.*member);
                setting.*member = (place >= 1 && place <= 5) ? std::uint8_t(place) : 0;
            } else if constexpr (std::is_same_v<Value, std::int32_t>) {
                setting.*member = file.ReadInteger(key.Section, key.Key, defaults.*member);
            } else {
                setting.*member = file.ReadString(key.Section, key.Key, defaults.*member);
            }
        },
        key.Field);
}

std::string SettingValueText(const TSaverSetting& setting, const SettingKey& key) {
    return std::visit(
        [&](auto member) -> std::string {
            using Value = std::remove_cvref_t<decltype(setting.*member)>;
            if constexpr (std::is_same_v<Value, bool>)
                return setting.*member ? "1" : "0";
            else if constexpr (std::is_same_v<Value, std::string>)
                return setting.*member;
            else
                return std::to_string(setting.*member);
        },
        key.Field);
}

} // namespace orvel
