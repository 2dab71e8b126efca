// What the live settings file's writer needs of the settings unit.
#ifndef ORVEX_UPDATE_SETTINGS_PRIVATE_KIT_SETTINGS_RELOAD_H
#define ORVEX_UPDATE_SETTINGS_PRIVATE_KIT_SETTINGS_RELOAD_H

#include <string>

namespace orvex {

// The name of the live settings file in the user folder.
inline constexpr const char* kLiveSettingsFileName = "setup-kit-live.json";

// Under the settings' lock: when the settings are started for exactly this
// user folder (as text), reads the layers again.
void reload_kit_settings_for(const std::string& user_folder);

} // namespace orvex

#endif
