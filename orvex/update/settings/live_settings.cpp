/*
 * Turns a fetched catalog into the user folder's live settings file, and tells when that file is
 * old enough to fetch again. keep_catalog_values gathers the layers that catalog_layers finds and
 * writes them with the current time through live_file_text. It then has the settings unit read its
 * layers again, so the new values apply at once. live_refresh_due reads the same file back and
 * compares its read time with now and the live_every_hours setting.
 */
#include "orvex/update/settings/live_settings.h"

#include "orvex/files/io/file_text.h"
#include "orvex/originals/shared_original.h"
#include "orvex/text/json.h"
#include "orvex/text/saturating.h"
#include "orvex/update/settings/private/kit_settings_reload.h"

#include <ctime>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex {

namespace {

constexpr std::int64_t kSecondsPerHour = 3600;

// The catalog's layers for the game `key`, in the order they apply.
std::vector<JsonValue> catalog_layers(const JsonValue& catalog, const std::string& key)
{
    // Layers apply in list order, each over the ones before. So a game's own values win over the
    // catalog's top setup_kit values, and a later entry for the same game wins over an earlier
    // one.
    std::vector<JsonValue> layers;
    const JsonValue* top = first_member(catalog, "setup_kit");
    if (top != nullptr && top->kind == 5) {
        layers.push_back(*top);
    }
    const JsonValue* games = first_member(catalog, "games");
    if (games == nullptr || games->kind != 4) {
        return layers;
    }
    // Every entry of the game counts: one listed twice adds both.
    for (const JsonValue& game : games->items) {
        const JsonValue* game_key = first_member(game, "key");
        if (game_key == nullptr || game_key->kind != 3 || game_key->text != key) {
            continue;
        }
        const JsonValue* report = first_member(game, "report");
        if (report != nullptr && report->kind == 3) {
            JsonValue layer;
            // The game's report address is wrapped in a one-member object, so it passes through
            // the same report_url check as any other layer.
            layer.kind = 5;
            layer.members.emplace_back("report_url", *report);
            layers.push_back(std::move(layer));
        }
        const JsonValue* own = first_member(game, "setup_kit");
        if (own != nullptr && own->kind == 5) {
            layers.push_back(*own);
        }
    }
    return layers;
}

std::string live_file_text(std::int64_t read, const std::vector<JsonValue>& layers)
{
    // Example: read 100 with layers A and B gives {"read":100,"layers":[A,B]} and a line feed.
    std::string text = "{\"read\":" + std::to_string(read) + ",\"layers\":[";
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        layers[i].write(&text);
    }
    text += "]}\n";
    return text;
}

std::string live_file_path(const std::string& user_folder)
{
    return (std::filesystem::path(user_folder) / kLiveSettingsFileName).string();
}

} // namespace

bool keep_catalog_values(const std::string& catalog, const std::string& key, const std::string& user_folder,
                         const SettingsLogHook& log)
{
    if (user_folder.empty()) {
        return false;
    }
    JsonValue top;
    if (!read_json_object(catalog, &top)) {
        return false;
    }
    const std::vector<JsonValue> layers = catalog_layers(top, key);
    const std::string path = live_file_path(user_folder);
    // The file is written even when no layer was found, so the layers of an older file stop
    // applying; the false return then only says that nothing is held.
    if (!replace_file_text(path, live_file_text(static_cast<std::int64_t>(std::time(nullptr)), layers))) {
        return false;
    }
    if (log) {
        log("settings: the catalog's values kept in " + path);
    }
    // This comes after the write so that the reload reads the new layers. It does nothing unless
    // the settings were started for this same folder text.
    reload_kit_settings_for(user_folder);
    return !layers.empty();
}

bool live_refresh_due(const std::string& user_folder, std::int64_t now)
{
    if (user_folder.empty()) {
        return true;
    }
    JsonValue live;
    if (!read_json_document(read_file_text(live_file_path(user_folder)), &live)) {
        return true;
    }
    const JsonValue* read = first_member(live, "read");
    if (read == nullptr || read->kind != 2) {
        return true;
    }
    // The leading whole number, as strtoll reads it ("1.7e9" is 1, no digit
    // is 0), taken to the nearest end of the range when it is longer.
    long long read_time = 0;
    std::string_view digits = read->text;
    if (!read_saturated(digits, read_time)) {
        read_time = 0;
    }
    // A read time after now counts as due, so a clock set back cannot keep the stored values from
    // being fetched again.
    if (read_time > now) {
        return true;
    }
    // Only a read time far in the past can overflow the age: that is old.
    std::int64_t age = 0;
    if (__builtin_sub_overflow(now, static_cast<std::int64_t>(read_time), &age)) {
        return true;
    }
    // With the default of 4 hours the limit is 14400 seconds: a read time of 1000 and a now of
    // 15400 give an age of 14400, which is due.
    return age >= static_cast<std::int64_t>(kit_settings().live_every_hours) * kSecondsPerHour;
}

} // namespace orvex
