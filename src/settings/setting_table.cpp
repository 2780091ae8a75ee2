/*
 * Provides lookups and conversions over the key table. FindSettingKey scans kSettingKeys linearly
 * by exact spelling. ReadSettingKey and SettingValueText dispatch on the type of the variant's
 * member pointer to pick the IniFile read or the text form. Defaults come from one
 * default-constructed record built on first use.
 */
#include "settings/setting_table.h"

namespace orvel {

const SettingKey* FindSettingKey(std::string_view key) {
    for (const SettingKey& row : kSettingKeys)
        if (row.Key == key) return &row;
    return nullptr;
}

const TSaverSetting& DefaultSetting() {
    // Built on the first call and kept for the process; every read falls back to its fields.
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
                // A choice: anything outside 0..Highest means the first (for
                // the caption place, no caption).
                const std::int32_t choice =
                    file.ReadInteger(key.Section, key.Key, defaults.*member);
                // Example: with Highest 5, a stored 7 or -1 gives 0, and a stored 3 gives 3.
                setting.*member = (choice >= 0 && choice <= key.Highest) ? std::uint8_t(choice) : 0;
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
            // Both uint8_t and int32_t go through std::to_string, so a Byte choice of 2 is written
            // as "2", not as a character.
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
