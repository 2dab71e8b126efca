/*
 * Lists the files under a game folder that its manifest does not name. The manifest's names are
 * read once and sorted, so each walked file costs one binary search. The recursive walk builds
 * each entry's relative name from its last path parts. It skips folders, links, carried top-level
 * entries and the program's own files. It stops at `most` results or at the first walk error.
 */
#include "orvex/files/folders/foreign_files.h"

#include "orvex/text/ascii_lower.h"
#include "orvex/text/code_page.h"
#include "orvex/originals/game_folder_mark.h"
#include "orvex/checks/manifest.h"
#include "orvex/checks/sums_format.h"
#include "orvex/files/io/whole_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

void raise(bool* flag)
{
    if (flag != nullptr) {
        *flag = true;
    }
}

// The manifest's names, sorted; empty when there is no usable manifest.
std::vector<std::string> manifest_names(const fs::path& folder)
{
    const fs::path manifest = folder / kManifestName;
    std::error_code error;
    std::string text;
    std::vector<SumsEntry> entries;
    // Only a regular file: a FIFO under the manifest's name is never waited on.
    if (!fs::is_regular_file(manifest, error) || !read_whole_file(manifest.string(), &text) ||
        !read_sums(text, &entries)) {
        return {};
    }
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (SumsEntry& entry : entries) {
        names.push_back(std::move(entry.name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool is_top_level_own(const std::string& name)
{
    return (name.starts_with("orvex-") && name.ends_with(".txt")) || name == kGameFolderMarkName ||
           name == kGamesMarkName || name == "rewrought-game.txt" || ascii_lower(name) == "portable.txt";
}

} // namespace

std::vector<std::string> files_not_in_manifest(const std::string& folder, const std::vector<std::string>& carried,
                                               std::size_t most, bool* no_manifest, bool* incomplete)
{
    if (no_manifest != nullptr) {
        *no_manifest = false;
    }
    if (incomplete != nullptr) {
        *incomplete = false;
    }
    std::vector<std::string> found;
    const std::vector<std::string> listed = manifest_names(folder);
    // An empty manifest is treated like a missing one, so nothing is reported rather than every
    // file.
    if (listed.empty()) {
        raise(no_manifest);
        return found;
    }
    std::error_code error;
    fs::recursive_directory_iterator it(folder, error);
    // The error check comes first because increment can fail; the cap is checked before each
    // entry, so most == 0 returns nothing.
    for (const fs::recursive_directory_iterator end;; it.increment(error)) {
        if (error) {
            raise(incomplete);
            break;
        }
        if (it == end || found.size() >= most) {
            break;
        }
        // The entry's last depth() + 1 parts are its name inside the folder.
        std::vector<std::string> parts;
        bool named = true;
        for (const fs::path& part : it->path()) {
            std::string text;
            named = named && path_text(part, text);
            parts.push_back(std::move(text));
        }
        // For the folder "/g" and the entry "/g/data/a.pak", depth() is 1, so the last two parts,
        // "data" and "a.pak", remain.
        parts.erase(parts.begin(), parts.end() - (it.depth() + 1));
        std::error_code status_error;
        const bool is_link = it->is_symlink(status_error);
        // A part without text cannot be matched reliably, so its subtree is skipped and the result
        // marked incomplete.
        if (!named) {
            raise(incomplete);
            it.disable_recursion_pending();
            continue;
        }
        // parts.front() is the top-level name, so a carried entry and everything below it are
        // skipped; links are never entered, so the walk does not leave the folder through one.
        if (std::find(carried.begin(), carried.end(), parts.front()) != carried.end() || is_link) {
            it.disable_recursion_pending();
            continue;
        }
        // Folders are entered but not listed; status_error is ignored, so an entry whose status
        // fails is treated as a file.
        if (it->is_directory(status_error)) {
            continue;
        }
        std::string relative;
        for (const std::string& part : parts) {
            relative += (relative.empty() ? "" : "/") + part;
        }
        if (parts.back() == ".DS_Store" || relative == kManifestName ||
            (it.depth() == 0 && is_top_level_own(parts.back()))) {
            continue;
        }
        // relative is joined with '/', so it is compared directly with the manifest's names, e.g.
        // "data/a.pak".
        if (!std::binary_search(listed.begin(), listed.end(), relative)) {
            found.push_back(relative);
        }
    }
    return found;
}

} // namespace orvex
