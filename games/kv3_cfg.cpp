/*
 * Reads and rewrites single key=value lines of a folder's "kv3.cfg", and adds small helpers around
 * it: where a game sits (its install record or a linked file), joining folder and name, finding a
 * path while ignoring ASCII letter case, and naming original versions for the player. set_cfg_key
 * reads the whole file, splits it into lines that keep their own ends, drops the key's old lines
 * and writes the new line first. set_cfg_install and game_place_here are built on these key reads
 * and writes. The text helpers keep no state and may be called in any order.
 */
#include "games/kv3_cfg.h"

#include "orvex/text/ascii_lower.h"
#include "orvex/text/control_bytes.h"
#include "orvex/files/io/file_text.h"
#include "orvex/originals/game_records.h"
#include "orvex/text/join_texts.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/io/whole_file.h"
#include "startup/platform_hooks.h"
#include "upgrades/install_marker.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace sdlfe {

namespace fs = std::filesystem;

namespace {

// Every key read and write goes through this one name; the folder is joined as given, so a
// relative folder stays relative to the working folder.
std::string cfg_path(const std::string& folder) { return (fs::path(folder) / "kv3.cfg").string(); }

} // namespace

bool is_key_line(const std::string& line, const std::string& key)
{
    // The size test comes first so that line[key.size()] always exists. With key "install",
    // "install=/g" matches, while "install", "installer=x" and "installx" do not.
    return line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=';
}

std::string read_cfg_key(const std::string& folder, const std::string& key)
{
    // The raw value found in the file is passed through native_path before the caller sees it.
    return native_path(orvex::record_value(orvex::read_small_file(cfg_path(folder)), key));
}

bool set_cfg_key(const std::string& folder, const std::string& key, const std::string& value)
{
    // A line break in a value would forge a line of its own (another key).
    if (folder.empty() || orvex::has_control_byte(key) || orvex::has_control_byte(value)) {
        return false;
    }
    const std::string path = cfg_path(folder);
    std::string text;
    bool opened = false;
    // A file that is missing (never opened, errno ENOENT) counts as empty text, so the first write
    // creates it with one line. Any other read failure, including one after the file was opened,
    // refuses the write.
    if (!orvex::read_whole_file(path, &text, &opened) && (opened || errno != ENOENT)) {
        // Rewriting a file we cannot read would lose the game's own settings.
        return false;
    }
    std::vector<std::string> lines;
    // Splits the text into lines that each keep their own '\n'; only the last piece can lack one.
    // "a=1\r\nb=2" gives "a=1\r\n" and "b=2". Empty text gives no lines, so line.back() below
    // never runs on an empty string.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    // The style comes from the first line that ends in '\n': "\r\n" when a '\r' comes before it,
    // else "\n". A file with no line break at all gets "\n".
    const char* newline = "\n";
    for (const std::string& line : lines) {
        if (line.back() == '\n') {
            if (line.size() > 1 && line[line.size() - 2] == '\r') {
                newline = "\r\n";
            }
            break;
        }
    }
    // Every line of the key is removed, not just the first, so duplicates collapse into the single
    // new line.
    std::erase_if(lines, [&key](const std::string& line) { return is_key_line(line, key); });
    // A last line without an end gets one in the file's style, so the rewritten file always ends
    // with a line break.
    if (!lines.empty() && lines.back().back() != '\n') {
        lines.back() += newline;
    }
    // The key's line goes before all kept lines, which stay in their old order: setting install=y
    // on "a=1\ninstall=x\n" gives "install=y\na=1\n".
    std::string rewritten = key + "=" + value + newline;
    for (const std::string& line : lines) {
        rewritten += line;
    }
    return orvex::replace_file_text(path, rewritten);
}

bool set_cfg_install(const std::string& folder, const std::string& install)
{
    std::error_code error;
    // fs::absolute resolves against the working folder. On an error or an empty result, the text
    // is stored as given. lexically_normal drops "." and ".." without touching the disk:
    // "games/../kv3" from /home/p becomes "/home/p/kv3".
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
    // The game's own "games_KEY" setting wins over the default folder; key "kv2" reads
    // "games_kv2".
    std::string folder = read_cfg_key(cfg_folder, "games_" + key);
    if (folder.empty()) {
        folder = default_games_folder;
    }
    if (!folder.empty()) {
        const std::string text = orvex::read_small_file((fs::path(folder) / key / "rewrought-game.txt").string());
        upgrades::update::InstallMarker marker;
        // The record counts only when it names this same key, so a record belonging to another
        // game does not mark this one as installed.
        if (upgrades::update::read_install_marker(text, marker) && marker.game == key) {
            return "installed here";
        }
    }
    const std::string link = read_cfg_key(cfg_folder, "link_" + key);
    std::error_code error;
    // is_regular_file follows links. An error in the check just means "not linked here".
    if (!link.empty() && fs::is_regular_file(link, error)) {
        return "linked here";
    }
    return {};
}

std::string join_with_commas(const std::vector<std::string>& items) { return orvex::join_texts(items, ", "); }

std::string join_path(const std::string& folder, const std::string& name)
{
    if (folder.empty()) {
        return name;
    }
    // ("a/", "b") and ("a", "b") both give "a/b".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string find_path_any_case(const std::string& base, const std::string& relative)
{
    std::string current = base;
    // A base that does not exist as written has its last part matched in its parent, recursively.
    // A base with no '/', or only a leading one such as "/x", gives up with empty.
    if (!current.empty() && !orvex::path_exists(current)) {
        const std::size_t slash = current.rfind('/');
        if (slash == std::string::npos || slash == 0) {
            return {};
        }
        current = find_path_any_case(current.substr(0, slash), current.substr(slash + 1));
        if (current.empty()) {
            return {};
        }
    }
    // The "<=" bound together with min(find, size) also visits the last part, which has no
    // trailing '/'. Empty parts from "//" or from a leading or trailing '/' are skipped, so
    // "Data//Maps" visits "Data" and then "Maps".
    for (std::size_t at = 0; at <= relative.size();) {
        const std::size_t end = std::min(relative.find('/', at), relative.size());
        const std::string part = relative.substr(at, end - at);
        at = end + 1;
        if (part.empty()) {
            continue;
        }
        const std::string candidate = join_path(current, part);
        // The exact spelling is tried first; a folder is listed only when the part is missing as
        // written.
        if (orvex::path_exists(candidate)) {
            current = candidate;
            continue;
        }
        const std::string wanted = orvex::ascii_lower(part);
        std::string match;
        std::error_code error;
        // Takes the first listed name equal to the part in ASCII lower case. The listing order is
        // the filesystem's, so between names that differ only in case either may win. A listing
        // error ends the loop with no match, which returns empty.
        for (fs::directory_iterator it(current.empty() ? "." : current, error), end_it; !error && it != end_it;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.size() == part.size() && orvex::ascii_lower(name) == wanted) {
                match = name;
                break;
            }
        }
        if (match.empty()) {
            return {};
        }
        current = join_path(current, match);
    }
    // For an empty relative, the loop skips its one empty part, so this returns the base when it
    // exists.
    return orvex::path_exists(current) ? current : std::string();
}

std::string game_folder_of_program(const std::string& program, const std::string& fallback)
{
    if (program.empty()) {
        return fallback;
    }
    // A bare program name has an empty parent, so the marker file is then looked for relative to
    // the working folder.
    const std::string folder = fs::path(program).parent_path().string();
    std::error_code error;
    return fs::is_regular_file(fs::path(folder) / "rewrought-game-folder.txt", error) ? folder : fallback;
}

std::string version_name(const std::string& version, bool expansion)
{
    if (expansion) {
        return "Korvath 3: Quillmoor";
    }
    // Only these exact texts are recognized; any other text, including an empty one, gets the
    // unknown-version name.
    if (version == "1.0" || version == "1.2") {
        return "Korvath 3 " + version;
    }
    if (version == "1.0 with 1.2 files") {
        return "Korvath 3 (partly patched to 1.2)";
    }
    return "Korvath 3 (a version we don't know, perhaps modded)";
}

std::string found_at_text(const std::string& version, const std::string& path, bool expansion)
{
    return "Found " + version_name(expansion ? std::string() : version, expansion) + " at " + path + ".";
}

std::string found_game_at_text(const std::string& path, bool expansion)
{
    return std::string("Found ") + (expansion ? "Korvath 3: Quillmoor" : "Korvath 3") + " at " + path + ".";
}

} // namespace sdlfe
