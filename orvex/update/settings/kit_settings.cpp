#include "orvex/update/settings/kit_settings.h"

#include "orvex/originals/shared_original.h"
#include "orvex/text/json.h"
#include "orvex/update/settings/private/kit_settings_reload.h"
#include "orvex/update/settings/settings_json.h"

#include <filesystem>
#include <mutex>

namespace orvex {

namespace {

struct SettingsState {
    std::mutex mutex;
    KitSettings current;
    std::string program_folder;
    std::string user_folder;
    bool started = false;
    SettingsLogHook log;
};

// Never destroyed: a worker thread may still read the settings while the
// process ends.
SettingsState& state()
{
    static SettingsState* const the_state = new SettingsState;
    return *the_state;
}

void log_line(const SettingsState& s, const std::string& line)
{
    if (s.log) {
        s.log(line);
    }
}

// One settings file laid over `settings`; a missing, unreadable or empty
// file is passed over without a line. The file is read through
// read_file_text, so a FIFO or a file over 1 MiB reads as empty instead of
// stalling a start.
void read_settings_file(const SettingsState& s, const std::string& folder, KitSettings& settings)
{
    if (folder.empty()) {
        return;
    }
    const std::string path = (std::filesystem::path(folder) / kKitSettingsFileName).string();
    const std::string text = read_file_text(path);
    if (text.empty()) {
        return;
    }
    log_line(s, "settings: read " + path);
    settings = apply_settings_json(settings, text, [&](const std::string& message) {
        log_line(s, "settings: " + path + ": " + message);
    });
}

// The catalog's layers of the user folder's live settings file; a file that
// is not usable is passed over without a line.
void read_live_layers(const SettingsState& s, KitSettings& settings)
{
    if (s.user_folder.empty()) {
        return;
    }
    const std::string path = (std::filesystem::path(s.user_folder) / kLiveSettingsFileName).string();
    JsonValue live;
    if (!read_json_object(read_file_text(path), &live)) {
        return;
    }
    const JsonValue* layers = first_member(live, "layers");
    if (layers == nullptr || layers->kind != 4) {
        return;
    }
    const SettingsLogHook warn = [&](const std::string& message) {
        log_line(s, "settings: the catalog's values: " + message);
    };
    for (const JsonValue& layer : layers->items) {
        std::string text;
        layer.write(&text);
        settings = apply_settings_json(settings, text, warn);
    }
}

// Recomputes the settings from the defaults up; the caller holds the lock.
void read_layers(SettingsState& s)
{
    KitSettings settings;
    read_settings_file(s, s.program_folder, settings);
    read_live_layers(s, settings);
    if (s.user_folder != s.program_folder) {
        read_settings_file(s, s.user_folder, settings);
    }
    s.current = std::move(settings);
}

} // namespace

void start_kit_settings(const std::string& program_folder, const std::string& user_folder, const SettingsLogHook& log)
{
    SettingsState& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (s.started || program_folder.empty()) {
        return;
    }
    s.started = true;
    s.program_folder = program_folder;
    s.user_folder = user_folder;
    s.log = log;
    read_layers(s);
}

KitSettings kit_settings()
{
    SettingsState& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.current;
}

void set_kit_settings(const KitSettings& settings)
{
    SettingsState& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.current = settings;
    s.started = false;
    s.program_folder.clear();
    s.user_folder.clear();
    s.log = nullptr;
}

void reload_kit_settings_for(const std::string& user_folder)
{
    SettingsState& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (s.started && s.user_folder == user_folder) {
        read_layers(s);
    }
}

} // namespace orvex
