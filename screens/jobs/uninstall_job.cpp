#include "screens/jobs/job_bodies.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "games/games_folder.h"
#include "games/removal/remove_game.h"
#include "games/removal/trash_copy.h"
#include "orvex/files/file_steps.h"

namespace sdlfe {

namespace fs = std::filesystem;

namespace {

const char* const kept_words = " Your pilots, saves, settings and mods are kept.";

// Removes the tree one entry at a time, deepest first, each a step of its
// own; links are removed, never followed.
bool remove_tree(const fs::path& root, std::error_code& ec)
{
    std::vector<fs::path> entries;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    if (ec) {
        return false;
    }
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!orvex::step_remove(*entry, ec)) {
            return false;
        }
    }
    return orvex::step_remove(root, ec);
}

} // namespace

own::Result remove_game_files(const std::string& folder, const std::string& name)
{
    own::Result result;
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    const fs::path files(trimmed);
    const fs::path removing = files.parent_path() / ".install.removing";
    std::error_code ec;
    // Only a removal of game files makes that name: one that was cut short
    // is finished first, or every later removal would stop at it.
    bool finished_earlier = false;
    if (fs::is_directory(fs::symlink_status(removing, ec))) {
        if (!remove_tree(removing, ec)) {
            result.message = "The game was removed; an earlier removal of game files could not be finished (" +
                             ec.message() + "), so these were left alone: " + folder;
            return result;
        }
        std::printf("kv3: launcher: games: %s, left by a removal cut short, removed\n", removing.c_str());
        finished_earlier = true;
    }
    const fs::file_status files_status = fs::symlink_status(files, ec);
    if (finished_earlier && !fs::exists(files_status)) {
        // That removal was of these very files.
        games::remove_emptied_folder(files.parent_path().string());
        result.ok = true;
        result.message = name + " was uninstalled, with its game files." + kept_words;
        return result;
    }
    const bool marked = fs::is_regular_file(fs::symlink_status(files / "kv3-install.txt", ec));
    const bool in_the_way = fs::exists(fs::symlink_status(removing, ec));
    if (!marked || in_the_way) {
        result.message = "The game was removed; its game files were left alone: " + folder;
        return result;
    }
    // Renamed first, so that a removal cut short leaves only
    // ".install.removing" behind and never a half-emptied folder that still
    // looks like the game files.
    if (!orvex::step_rename(files, removing, ec) || !remove_tree(removing, ec)) {
        result.message = "The game was removed; its game files could not be (" + ec.message() + "): " + folder;
        return result;
    }
    games::remove_emptied_folder(files.parent_path().string());
    result.ok = true;
    result.message = name + " was uninstalled, with its game files." + kept_words;
    return result;
}

own::Result UninstallJob::operator()(const Work::Report& report) const
{
    const bool linked = !linked_program.empty();
    report(own::Progress{linked && removal.kind == 1 ? "Its uninstaller is running" : "Removing the game", 0.2, {}});
    std::string error;
    std::string left;
    const bool removed = linked ? games::trash_copy(linked_program, game, removal, own_trash, error)
                                : games::remove_game(games_folder, game, error, &left);
    own::Result result;
    if (!removed) {
        // The copy may have been taken out with some of it left behind: that
        // is no "nothing".
        result.message = left.empty() ? "Nothing was removed: " + error + "."
                                      : name + " was uninstalled, but not all of its files could go: " + left +
                                            " and what is beside it are left, and go the next time the launcher "
                                            "looks at its games (close the game first)." + kept_words;
        return result;
    }
    if (game_files.empty()) {
        result.ok = true;
        result.message = name + " was uninstalled." + kept_words;
        return result;
    }
    report(own::Progress{"Removing the game files", 0.5, {}});
    return remove_game_files(game_files, name);
}

} // namespace sdlfe
