/*
 * Applies one JSON settings layer to a copy of KitSettings and checks every value it takes.
 * apply_settings_json walks kNumberKeys and passes each numeric field to read_settings_number as a
 * double, rounding whole-number fields back afterwards. It then replaces the catalog list and the
 * report address through their own checks. A value that a check refuses leaves the one below it in
 * place, with one warning through the hook. is_settings_address is the shared form test for both
 * kinds of address.
 */
#include "orvex/update/settings/settings_json.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvex {

namespace {

constexpr std::size_t kShortestAddress = 9;
constexpr std::size_t kLongestAddress = 2047;
constexpr std::size_t kMostCatalogs = 5;

// One numeric key: exactly one of the two fields is set.
struct NumberKey {
    const char* name;
    // A pointer to member, so one table row can read and write its field in any KitSettings value.
    int KitSettings::*whole;
    double KitSettings::*real;
    double minimum;
    double maximum;
};

// In the order of KitSettings' fields, which is the order of the messages.
const NumberKey kNumberKeys[] = {
    {"hint_starts", &KitSettings::hint_starts, nullptr, 0, 20},
    {"hint_seconds", nullptr, &KitSettings::hint_seconds, 3, 60},
    {"hint_fade_in_seconds", nullptr, &KitSettings::hint_fade_in_seconds, 0, 2},
    {"hint_fade_out_seconds", nullptr, &KitSettings::hint_fade_out_seconds, 0, 3},
    {"update_notice_seconds", nullptr, &KitSettings::update_notice_seconds, 3, 60},
    {"check_listed", &KitSettings::check_listed, nullptr, 1, 50},
    {"click_volume", nullptr, &KitSettings::click_volume, 0, 1},
    {"hover_volume", nullptr, &KitSettings::hover_volume, 0, 1},
    {"update_check_hours", &KitSettings::update_check_hours, nullptr, 12, 720},
    {"catalog_seconds", &KitSettings::catalog_seconds, nullptr, 5, 120},
    {"releases_seconds", &KitSettings::releases_seconds, nullptr, 5, 120},
    {"releases_count", &KitSettings::releases_count, nullptr, 10, 40},
    {"sums_seconds", &KitSettings::sums_seconds, nullptr, 10, 300},
    {"count_seconds", &KitSettings::count_seconds, nullptr, 3, 60},
    {"download_connect_seconds", &KitSettings::download_connect_seconds, nullptr, 5, 120},
    {"download_slow_bytes_per_second", &KitSettings::download_slow_bytes_per_second, nullptr, 1, 65536},
    {"download_slow_seconds", &KitSettings::download_slow_seconds, nullptr, 15, 600},
    {"download_switch_after_seconds", &KitSettings::download_switch_after_seconds, nullptr, 15, 1800},
    {"download_switch_window_seconds", &KitSettings::download_switch_window_seconds, nullptr, 10, 300},
    {"download_switch_bytes_per_second", &KitSettings::download_switch_bytes_per_second, nullptr, 0, 10485760},
    {"download_switch_max_seconds", &KitSettings::download_switch_max_seconds, nullptr, 0, 7200},
    {"live_every_hours", &KitSettings::live_every_hours, nullptr, 1, 168},
};

void warn_with(const SettingsLogHook& warn, const std::string& message)
{
    if (warn) {
        warn(message);
    }
}

// As a default-formatted output stream writes a double: "20", "0.4",
// "1.04858e+07".
std::string number_text(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A number token strtod reads wholly to a finite value (NaN and the
// infinities are not).
bool finite_number(const JsonValue& value, double* out)
{
    // Without this test an empty text would pass the end test below, since strtod stops at its
    // start, which is also its end, and the text would read as 0.
    if (value.kind != 2 || value.text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double read = std::strtod(value.text.c_str(), &end);
    // The end test refuses text with anything after the number. !(fabs <= DBL_MAX) is true for NaN
    // as well as for both infinities, because every comparison with NaN is false.
    if (end != value.text.c_str() + value.text.size() || !(std::fabs(read) <= DBL_MAX)) {
        return false;
    }
    *out = read;
    return true;
}

void apply_catalogs(const JsonValue& object, const SettingsLogHook& warn, std::vector<std::string>& catalogs)
{
    const JsonValue* member = first_member(object, "catalogs");
    if (member == nullptr) {
        return;
    }
    // The whole list is checked before any item is taken, so one bad address leaves the previous
    // list untouched rather than half replaced. An empty list passes and empties the catalogs.
    bool good = member->kind == 4 && member->items.size() <= kMostCatalogs;
    for (std::size_t i = 0; good && i < member->items.size(); ++i) {
        good = member->items[i].kind == 3 && is_settings_address(member->items[i].text);
    }
    if (!good) {
        warn_with(warn, "catalogs is not a list of up to 5 https:// addresses: the list kept");
        return;
    }
    catalogs.clear();
    for (const JsonValue& item : member->items) {
        catalogs.push_back(item.text);
    }
}

void apply_report_url(const JsonValue& object, const SettingsLogHook& warn, std::string& report_url)
{
    const JsonValue* member = first_member(object, "report_url");
    if (member == nullptr) {
        return;
    }
    // An empty string is accepted too, and puts the game's own address back.
    if (member->kind == 3 && (member->text.empty() || is_settings_address(member->text))) {
        report_url = member->text;
        return;
    }
    // The message names the address kept, or "the game's" when none was set.
    warn_with(warn, "report_url is not an https:// address: " + (report_url.empty() ? "the game's" : report_url) +
                        " kept");
}

} // namespace

bool is_settings_address(const std::string& text)
{
    // compare(0, 8, ...) is only reached once the size is at least 9, so it always reads the whole
    // prefix.
    if (text.size() < kShortestAddress || text.size() > kLongestAddress || text.compare(0, 8, "https://") != 0) {
        return false;
    }
    for (const char c : text) {
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '<' || c == '>') {
            return false;
        }
    }
    return true;
}

void read_settings_number(const JsonValue& object, const SettingsLogHook& warn, const std::string& key, double& value,
                          double minimum, double maximum)
{
    const JsonValue* member = first_member(object, key);
    if (member == nullptr) {
        return;
    }
    double read = 0;
    if (!finite_number(*member, &read)) {
        warn_with(warn, key + " is not a number: " + number_text(value) + " kept");
        return;
    }
    // Out-of-range values are clamped, not refused. For example, click_volume 1.5 becomes 1 with
    // "click_volume 1.5 is above 1: 1 used", and the message quotes the token as written.
    if (read < minimum) {
        value = minimum;
        warn_with(warn, key + " " + member->text + " is below " + number_text(minimum) + ": " +
                            number_text(minimum) + " used");
    } else if (read > maximum) {
        value = maximum;
        warn_with(warn, key + " " + member->text + " is above " + number_text(maximum) + ": " +
                            number_text(maximum) + " used");
    } else {
        value = read;
    }
}

KitSettings apply_settings_json(const KitSettings& base, const std::string& text, const SettingsLogHook& warn)
{
    JsonValue object;
    if (!read_json_object(text, &object)) {
        warn_with(warn, "not a JSON object: every value kept");
        return base;
    }
    KitSettings result = base;
    for (const NumberKey& key : kNumberKeys) {
        if (key.real != nullptr) {
            read_settings_number(object, warn, key.name, result.*key.real, key.minimum, key.maximum);
            continue;
        }
        // The bounds hold for the unrounded number: 40.6 is above 40.
        double value = result.*key.whole;
        read_settings_number(object, warn, key.name, value, key.minimum, key.maximum);
        // An int set from outside the bounds and left as it was converts back
        // exactly; anything read lies within them.
        result.*key.whole = static_cast<int>(std::lround(value));
    }
    // Each of these looks up only its own member, so an object holding just catalogs changes
    // nothing else.
    apply_catalogs(object, warn, result.catalogs);
    apply_report_url(object, warn, result.report_url);
    return result;
}

} // namespace orvex
