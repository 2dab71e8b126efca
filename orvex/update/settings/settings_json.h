// One layer of the kit's settings: a JSON object whose values are checked
// against their bounds and forms before they replace the ones below.
#ifndef ORVEX_UPDATE_SETTINGS_SETTINGS_JSON_H
#define ORVEX_UPDATE_SETTINGS_SETTINGS_JSON_H

#include "orvex/text/json.h"
#include "orvex/update/settings/kit_settings.h"

#include <string>

namespace orvex {

// An address the settings take for `report_url` or in `catalogs`: 9 to 2047
// bytes, beginning "https://", without tab, line feed, carriage return,
// space, '"', '<' or '>'.
bool is_settings_address(const std::string& text);

// `base` with the values of the JSON object in `text` applied, in the order
// of KitSettings' fields. Every problem is one message through `warn` (when
// set): "not a JSON object: every value kept" for text that is not one
// object, and for a value "hint_seconds 2 is below 3: 3 used",
// "hint_seconds is not a number: 10 kept", "catalogs is not a list of up
// to 5 https:// addresses: the list kept" or "report_url is not an https://
// address: the game's kept". Only the first member of a name counts;
// unknown names are ignored.
KitSettings apply_settings_json(const KitSettings& base, const std::string& text, const SettingsLogHook& warn);

// The step for one numeric key: the object's first member named `key`,
// when it is a number strtod reads wholly to a finite value, becomes `value`,
// clamped to `minimum`..`maximum` with a message; any other member leaves
// `value` and says so. Without such a member nothing happens.
void read_settings_number(const JsonValue& object, const SettingsLogHook& warn, const std::string& key, double& value,
                          double minimum, double maximum);

} // namespace orvex

#endif
