#include "games/kv3_cfg.h"

#include "orvex/game_records.h"
#include "startup/platform_hooks.h"
#include "upgrades/install_marker.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace sdlfe {

namespace fs = std::filesystem;

namespace {

std::string cfg_path(const std::string& folder) { return (fs::path(folder) / "kv3.cfg").string(); }

} // namespace

bool is_key_line(const std::string& line, const std::string& key)
{
    return line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=';
}

std::string read_cfg_key(const std::string& folder, const std::string& key)
{
    return native_path(orvex::record_value(orvex::read_small_file(cfg_path(folder)), key));
}

bool set_cfg_key(const std::string& folder, const std::string& key, const std::string& value)
{
    if (folder.empty()) {
        return false;
    }
    const std::string path = cfg_path(folder);
    const std::string text = orvex::read_small_file(path);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    const char* newline = "\n";
    for (const std::string& line : lines) {
        if (line.back() == '\n') {
            if (line.size() > 1 && line[line.size() - 2] == '\r') {
                newline = "\r\n";
            }
            break;
        }
    }
    std::erase_if(lines, [&key](const std::string& line) { return is_key_line(line, key); });
    if (!lines.empty() && lines.back().back() != '\n') {
        lines.back() += newline;
    }
    lines.insert(lines.begin(), key + "=" + value + newline);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) {
        out << line;
    }
    out.flush();
    return static_cast<bool>(out);
}

bool set_cfg_install(const std::string& folder, const std::string& install)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(install, error);
    std::string stored = install;
    if (!error && !absolute.empty()) {
        stored = absolute.lexically_normal().string();
    }
    return set_cfg_key(folder, "install", stored);
}

std::string game_place_here(const std::string& cfg_folder, const std::string& default_games_folder,
                            const std::string& key)
{
    std::string folder = read_cfg_key(cfg_folder, "games_" + key);
    if (folder.empty()) {
        folder = default_games_folder;
    }
    if (!folder.empty()) {
        const std::string text = orvex::read_small_file((fs::path(folder) / key / "rewrought-game.txt").string());
        upgrades::update::InstallMarker marker;
        if (upgrades::update::read_install_marker(text, marker) && marker.game == key) {
            return "installed here";
        }
    }
    const std::string link = read_cfg_key(cfg_folder, "link_" + key);
    std::error_code error;
    if (!link.empty() && fs::is_regular_file(link, error)) {
        return "linked here";
    }
    return {};
}

} // namespace sdlfe
