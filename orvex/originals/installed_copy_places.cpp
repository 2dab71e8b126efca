/*
 * Gathers the folders where an installed copy of a game may already sit, in a fixed order of
 * priority. installed_copy_places walks every Wine prefix from wine_prefixes and tries each name
 * under the Program Files or drive_c parts. It then appends the home places and the places around
 * the program, each place followed by its visible subfolders when asked. push_unique keeps only
 * the first occurrence of each path and drops empty texts, so earlier sources win. A listing error
 * ends that listing quietly instead of failing the call.
 */
#include "orvex/originals/installed_copy_places.h"

#include "orvex/text/ascii_lower.h"
#include "orvex/files/paths/path_kind.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

// At most this many subfolders are taken from one folder around the
// program: a folder such as the home folder may hold thousands.
constexpr std::size_t kMostBesideProgram = 200;

// Tried in this order inside each prefix; each part starts and ends with '/', so prefix + part +
// name is a whole path.
constexpr const char* kInPrefix[] = {"/drive_c/Program Files (x86)/", "/drive_c/Program Files/", "/drive_c/"};

// `set` tells an unset variable from one set to an empty text; both return empty.
std::string environment(const char* name, bool* set = nullptr)
{
    const char* value = std::getenv(name);
    if (set != nullptr) {
        *set = value != nullptr;
    }
    return value == nullptr ? std::string() : std::string(value);
}

bool contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Prefixes in order: WINEPREFIX when set, ~/.wine, each entry's "pfx" in Steam's compatibility
// folders, then each entry of the bottle folders. Entries are not checked to be folders here; the
// is_folder test on each candidate drops the rest.
std::vector<std::string> wine_prefixes(const std::string& home)
{
    std::vector<std::string> prefixes;
    bool set = false;
    const std::string wineprefix = environment("WINEPREFIX", &set);
    if (set) {
        prefixes.push_back(wineprefix);
    }
    // Without a home, no home-relative path is formed, so nothing like "/.wine" at the root is
    // tried.
    if (home.empty()) {
        return prefixes;
    }
    prefixes.push_back(home + "/.wine");
    const std::string steam_folders[] = {
        "/.steam/steam/steamapps/compatdata",
        "/.local/share/Steam/steamapps/compatdata",
        std::string("/.var/app/") + kSteamFlatpakId + "/data/Steam/steamapps/compatdata",
    };
    for (const std::string& folder : steam_folders) {
        for (const std::string& entry : subfolders(home + folder)) {
            prefixes.push_back(entry + "/pfx");
        }
    }
    const std::string bottle_folders[] = {
        "/Games",
        "/Library/Application Support/CrossOver/Bottles",
        std::string("/Library/Containers/") + kWhiskyBundleId + "/Bottles",
    };
    for (const std::string& folder : bottle_folders) {
        for (const std::string& entry : subfolders(home + folder)) {
            prefixes.push_back(entry);
        }
    }
    return prefixes;
}

// The program's folder, its parent, the folder of an app bundle it lies in,
// and the folder of the AppImage it runs from.
std::vector<std::string> places_around_program(const std::string& program_folder)
{
    std::vector<std::string> places;
    if (!program_folder.empty()) {
        // Trailing separators are cut first because parent_path of "/a/b/" is "/a/b" itself;
        // trimmed to "/a/b", its folder is "/a".
        const std::string folder = trim_path_text(program_folder);
        places.push_back(folder);
        places.push_back(folder_of(folder));
        const std::string lower = ascii_lower(folder);
        // Searched in lower case so ".App/Contents/" matches too. For
        // "/Apps/G.app/Contents/MacOS", at + 4 ends the cut at "/Apps/G.app", and folder_of gives
        // "/Apps", the folder holding the bundle.
        if (const std::size_t at = lower.find(".app/contents/"); at != std::string::npos) {
            places.push_back(folder_of(folder.substr(0, at + 4)));
        }
    }
    if (const std::string appimage = environment("APPIMAGE"); !appimage.empty()) {
        places.push_back(folder_of(appimage));
    }
    return places;
}

// Up to the first 200 visible folders listed in `folder`, sorted.
std::vector<std::string> visible_subfolders(const std::string& folder)
{
    std::vector<std::string> kept;
    std::error_code ec;
    // The cap sits in the loop's test and counts only kept folders, so hidden names and files do
    // not use it up. The 200 kept are the first in listing order, not the first by name; they are
    // sorted only afterwards.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end && kept.size() < kMostBesideProgram;
         it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        if (entry.path().filename().native().starts_with('.')) {
            continue;
        }
        // The listing's own type is used; only a link or an unknown type is
        // asked about.
        std::error_code type_error;
        fs::file_type type = entry.symlink_status(type_error).type();
        if (type == fs::file_type::symlink || type == fs::file_type::unknown || type == fs::file_type::none) {
            // Following the link keeps a link to a folder as a folder; when both queries fail, the
            // type is not a directory and the entry is skipped.
            type = entry.status(type_error).type();
        }
        if (type == fs::file_type::directory) {
            kept.push_back(entry.path().string());
        }
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

} // namespace

std::string trim_path_text(std::string text)
{
    // A text of only separators, such as "/", trims to empty, which push_unique later drops.
    while (!text.empty() && (text.back() == ' ' || text.back() == '/' || text.back() == '\\')) {
        text.pop_back();
    }
    return text;
}

void push_unique(std::vector<std::string>& list, const std::string& text)
{
    if (!text.empty() && !contains(list, text)) {
        list.push_back(text);
    }
}

std::string folder_of(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

std::string exe_name_matches(std::string text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
    }
    text = trim_path_text(std::move(text));
    // More than four characters are needed, so a text that is only ".exe" stays as it is; the
    // suffix is compared in lower case.
    if (text.size() > 4 && ascii_lower(text.substr(text.size() - 4)) == ".exe") {
        text = folder_of(text);
    }
    return text;
}

std::vector<std::string> subfolders(const std::string& folder)
{
    std::vector<std::string> entries;
    std::error_code ec;
    // Unlike visible_subfolders, every entry is kept, hidden or not, folder or not, with no cap
    // and no sorting.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path().string());
    }
    return entries;
}

void installed_copy_places(std::vector<std::string>& result, const InstalledCopyPlaces& places,
                           const std::string& program_folder)
{
    result.clear();
    // A name in both lists counts as a Program Files name below, since contains looks it up in
    // folder_names.
    std::vector<std::string> names = places.folder_names;
    names.insert(names.end(), places.home_places.begin(), places.home_places.end());
    const std::string home = environment("HOME");

    for (const std::string& prefix : wine_prefixes(home)) {
        for (const std::string& name : names) {
            const bool program_files_name = contains(places.folder_names, name);
            for (const std::string in_prefix : kInPrefix) {
                // A home place is only tried right under drive_c.
                if (!program_files_name && in_prefix != "/drive_c/") {
                    continue;
                }
                const std::string candidate = prefix + in_prefix + name;
                // Inside prefixes only existing folders are kept, whereas the home places below
                // are added without a test.
                if (is_folder(candidate)) {
                    push_unique(result, candidate);
                }
            }
        }
    }

    if (!home.empty()) {
        for (const std::string& name : places.home_places) {
            push_unique(result, home + "/" + name);
        }
    }

    for (const std::string& place : places_around_program(program_folder)) {
        // folder_of of a root or bare name gives empty; such places are skipped before any listing
        // of their subfolders.
        if (place.empty()) {
            continue;
        }
        push_unique(result, place);
        // Each place is followed at once by its own subfolders, so they interleave with the places
        // instead of trailing them all.
        if (places.look_beside_program) {
            for (const std::string& folder : visible_subfolders(place)) {
                push_unique(result, folder);
            }
        }
    }
}

} // namespace orvex
