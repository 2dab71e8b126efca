/*
 * Walks one folder's listing and returns the first name that is not one of the program's own small
 * files, an allowed name or the skipped entry. A name that cannot be turned into text ends the
 * walk at once with a fixed placeholder. A listing error ends it with an empty result and
 * *unreadable set.
 */
#include "orvex/files/folders/foreign_entries.h"

#include "orvex/text/code_page.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

bool own_name(const std::string& name)
{
    if (name == ".DS_Store" || name == "rewrought-game.txt" || name == "rewrought-games.txt" ||
        name == "rewrought-game-folder.txt") {
        return true;
    }
    return name.starts_with("orvex-") && name.ends_with(".txt");
}

} // namespace

std::string foreign_entries(const std::string& folder, const std::string& skip,
                            const std::vector<std::string>& allowed, bool* unreadable)
{
    if (unreadable != nullptr) {
        *unreadable = false;
    }
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // A listing error stops the loop; every entry seen before it was an own, allowed or skipped
    // one.
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::path name = it->path().filename();
        std::string text;
        if (!path_text(name, text)) {
            return "(a name outside this program's code page)";
        }
        if (own_name(text) || std::find(allowed.begin(), allowed.end(), text) != allowed.end() ||
            (!skip.empty() && text == skip)) {
            continue;
        }
        // An absolute own entry stands for itself.
        std::error_code same_error;
        // Catches the same entry under another spelling of `skip`, such as an absolute path or a
        // hard link; an error from equivalent counts as not the same.
        if (!skip.empty() && fs::equivalent(it->path(), fs::path(folder) / skip, same_error)) {
            continue;
        }
        return text;
    }
    if (error && unreadable != nullptr) {
        *unreadable = true;
    }
    return {};
}

} // namespace orvex
