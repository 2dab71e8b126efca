/*
 * Reads the main game's kv3.cfg line by line and copies the values of five known keys into the
 * launcher's options, passing the three path keys through native_path and keeping the two notes
 * keys as written. A field whose key never appears keeps what the options already held.
 */
#include "startup/start_cfg.h"

#include "startup/platform_hooks.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace sdlfe {

void read_start_cfg(const std::string& write_dir, LauncherOptions& options)
{
    const std::filesystem::path file =
        write_dir.empty() ? std::filesystem::path("kv3.cfg") : std::filesystem::path(write_dir) / "kv3.cfg";
    std::ifstream in(file);
    if (!in) {
        return;
    }
    struct Key {
        std::string_view prefix;
        std::string* field;
        bool is_path;
    };
    const Key keys[] = {
        {"install=", &options.install, true},
        {"kv1_game=", &options.kv1_game, true},
        {"qm_install=", &options.qm_install, true},
        {"qm_notes=", &options.qm_notes, false},
        {"kv3_notes=", &options.kv3_notes, false},
    };
    std::string line;
    while (std::getline(in, line)) {
        // Cuts the CR that a CR LF line end leaves, so that it does not end up inside a value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        for (const Key& key : keys) {
            // The prefix includes the equals sign, so a "qm_install=" line does not match
            // "install=".
            if (line.starts_with(key.prefix)) {
                const std::string rest = line.substr(key.prefix.size());
                *key.field = key.is_path ? native_path(rest) : rest;
            }
        }
    }
}

} // namespace sdlfe
