#include "games/install/swap_in.h"

#include "games/games_folder.h"
#include "games/install/swap_tools.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/io/file_text.h"
#include "orvex/originals/game_records.h"
#include "orvex/files/paths/path_kind.h"
#include "upgrades/run_games.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace sdlfe::games {

namespace {

constexpr const char* record_name = "rewrought-game.txt";
constexpr const char* journal_head = "# the launcher's swap: moves planned before the first\n";

const char* key_of(int game)
{
    return upgrades::update::game_row(game).key;
}

// What a swap plans before its first move. The journal is the marker of
// `.rewrought-old` itself: written whole before anything moves, so a put-back
// takes out of the folder only what the swap brought in.
struct Plan {
    std::vector<fs::path> out = {};     // folder -> old, record first
    std::vector<fs::path> in = {};      // part -> folder, record last
    std::vector<fs::path> across = {};  // old/p -> folder/p, before the record comes in
};

std::string journal_text(const Plan& plan)
{
    std::string text = journal_head;
    const auto add = [&](char kind, const std::vector<fs::path>& names) {
        for (const fs::path& name : names) {
            text += kind;
            text += name.native();
            text += '\0';
        }
    };
    add('o', plan.out);
    add('i', plan.in);
    add('a', plan.across);
    return text;
}

bool read_journal(const std::string& text, Plan& plan)
{
    const std::string head = journal_head;
    if (text.compare(0, head.size(), head) != 0) {
        return false;
    }
    std::size_t at = head.size();
    while (at < text.size()) {
        const std::size_t end = text.find('\0', at);
        if (end == std::string::npos || end == at + 1) {
            return false;
        }
        const fs::path name = text.substr(at + 1, end - at - 1);
        switch (text[at]) {
        case 'o': plan.out.push_back(name); break;
        case 'i': plan.in.push_back(name); break;
        case 'a': plan.across.push_back(name); break;
        default: return false;
        }
        at = end + 1;
    }
    return true;
}

// Removes the folders below `folder` that hold nothing (a removal makes the
// parents of the entries it moves before each move); false when something
// else is below it.
bool prune_empty_folders(const fs::path& folder)
{
    bool empty = true;
    for (const fs::path& name : folder_entries(folder)) {
        const fs::path path = folder / name;
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(path, ec)) && prune_empty_folders(path)) {
            fs::remove(path, ec);
            if (!ec) {
                continue;
            }
        }
        empty = false;
    }
    return empty;
}

// Removes `.rewrought-old` once nothing but its marker (the journal) is left
// in it; else keeps it for the next put-back and says so.
bool drop_emptied_old(const fs::path& old)
{
    for (const fs::path& name : folder_entries(old)) {
        std::error_code ec;
        if (name != staging_marker && fs::is_directory(fs::symlink_status(old / name, ec)) &&
            prune_empty_folders(old / name)) {
            fs::remove(old / name, ec);
        }
    }
    for (const fs::path& name : folder_entries(old)) {
        if (name != staging_marker) {
            std::printf("kv3: launcher: games: %s still holds what could not go back, so it stays\n", old.c_str());
            return false;
        }
    }
    return remove_work_folder(old);
}

bool rename_back(const fs::path& from, const fs::path& to)
{
    if (!orvex::name_taken(from) || orvex::name_taken(to)) {
        return false;
    }
    std::error_code ignored;
    return orvex::step_rename(from, to, ignored);
}

// The new copy in place: what is left of the installed one goes.
void finish_clean_up(const fs::path& folder, const fs::path& part, const fs::path& old)
{
    std::error_code ignored;
    orvex::step_remove_all(part, ignored);
    const fs::path gone = folder / ".rewrought-gone";
    if (!orvex::name_taken(gone) && orvex::step_rename(old, gone, ignored)) {
        remove_work_folder(gone);
    } else {
        remove_work_folder(old);
    }
}

// The swap is through when everything planned in has left the staged copy
// for the folder and the player's entries have left the installed one. A
// staged copy that went away by other hands does not count as moved in.
bool swap_through(const fs::path& folder, const fs::path& part, const fs::path& old, const Plan& plan)
{
    for (const fs::path& name : plan.in) {
        if (orvex::name_taken(part / name) || !orvex::name_taken(folder / name)) {
            return false;
        }
    }
    for (const fs::path& path : plan.across) {
        if (orvex::name_taken(old / path)) {
            return false;
        }
    }
    if (plan.in.empty()) {
        for (const fs::path& name : plan.out) {
            if (orvex::name_taken(folder / name)) {
                return false;
            }
        }
    }
    return true;
}

// Every planned move taken back, each only where it was made: the record
// first, so the folder never looks like it holds a whole copy meanwhile.
void take_back(const fs::path& folder, const fs::path& part, const fs::path& old, const Plan& plan)
{
    const auto record = std::find(plan.in.begin(), plan.in.end(), fs::path(record_name));
    if (record != plan.in.end()) {
        rename_back(folder / *record, part / *record);
    }
    for (auto it = plan.across.rbegin(); it != plan.across.rend(); ++it) {
        rename_back(folder / *it, old / *it);
    }
    for (auto it = plan.in.rbegin(); it != plan.in.rend(); ++it) {
        rename_back(folder / *it, part / *it);
    }
    for (auto it = plan.out.rbegin(); it != plan.out.rend(); ++it) {
        rename_back(old / *it, folder / *it);
    }
}

// Makes `.rewrought-old` with the plan as its marker, before the first
// move; removes what it made when that fails.
bool write_journal(const fs::path& old, const Plan& plan)
{
    std::error_code ec;
    fs::create_directory(old, ec);
    const fs::path marker = old / staging_marker;
    if (ec || orvex::file_step(orvex::FileStep::write, marker) != 0 ||
        !orvex::replace_file_text(marker.string(), journal_text(plan))) {
        remove_work_folder(old);
        return false;
    }
    return true;
}

std::string system_text(const std::error_code& ec)
{
    return ec.message();
}

} // namespace

bool swap_in(const fs::path& folder, int game, std::string* error)
{
    const fs::path part = folder / ".rewrought-part";
    const fs::path old = folder / ".rewrought-old";
    const fs::path keyed = folder / key_of(game);
    std::error_code ec;

    if (holds_copy_of(keyed.string(), game) && !holds_copy_of(folder.string(), game)) {
        const fs::path older = folder / ".rewrought-older";
        if (orvex::path_exists(older)) {
            set_error(error, older.string() + " is in the way");
            return false;
        }
        if (!orvex::step_rename(keyed, older, ec)) {
            set_error(error, "the installed copy could not be moved aside (" + system_text(ec) +
                                 "): close the game and try again");
            return false;
        }
    }
    // A put-back runs before every install; what it left holds entries that
    // are not to be mixed with this swap's.
    if (orvex::name_taken(old)) {
        set_error(error, old.string() + " is in the way");
        return false;
    }

    Plan plan;
    std::vector<fs::path> inventory;
    if (holds_copy_of(folder.string(), game)) {
        inventory = folder_inventory(folder, part);
        for (const fs::path& name : inventory) {
            if (!is_kept_name(name) && orvex::name_taken(part / name)) {
                set_error(error, "the new copy holds " + name.string() +
                                     ", which the installed one keeps as its own: nothing was changed");
                return false;
            }
        }
        for (const std::string& path : unlisted_in_shipped(folder)) {
            if (both_ship_link(folder, part, path)) {
                continue;
            }
            if (!place_is_free(part, path)) {
                set_error(error, "the new copy holds " + path +
                                     ", which the installed one keeps as its own: nothing was changed");
                return false;
            }
            plan.across.emplace_back(path);
        }
    }
    for (const fs::path& name : move_list(folder)) {
        if (std::find(inventory.begin(), inventory.end(), name) == inventory.end()) {
            plan.out.push_back(name);
        }
    }
    for (const fs::path& name : folder_entries(part)) {
        if (is_kept_name(name)) {
            set_error(error, "the new copy holds " + name.string() +
                                 ", which stays with the game's folder (no release ships it)");
            return false;
        }
    }
    // The player's entries land in the new copy's own folders.
    for (const fs::path& path : plan.across) {
        fs::create_directories(part / path.parent_path(), ec);
    }
    plan.in = move_list(part);
    if (!plan.in.empty() && plan.in.front() == record_name) {
        std::rotate(plan.in.begin(), plan.in.begin() + 1, plan.in.end());
    }

    if (!write_journal(old, plan)) {
        set_error(error, folder.string() + " could not be written to");
        return false;
    }

    SwapMoves moves;
    moves.folder = folder;
    moves.part = part;
    moves.old = old;
    for (const fs::path& name : plan.out) {
        if (!orvex::step_rename(folder / name, old / name, ec)) {
            undo_swap(moves);
            set_error(error, "the installed copy could not be moved aside (" + system_text(ec) +
                                 "): close the game and try again");
            return false;
        }
        moves.moved_out.push_back(name);
    }
    const auto put_in = [&](const fs::path& from, const fs::path& to, std::vector<fs::path>& done,
                            const fs::path& name) {
        if (!orvex::step_rename(from / name, to / name, ec)) {
            undo_swap(moves);
            set_error(error, "the new copy could not be put in place (" + system_text(ec) +
                                 "); the installed one is kept");
            return false;
        }
        done.push_back(name);
        return true;
    };
    for (const fs::path& name : plan.in) {
        if (name != record_name && !put_in(part, folder, moves.moved_in, name)) {
            return false;
        }
    }
    for (const fs::path& path : plan.across) {
        if (!put_in(old, folder, moves.moved_across, path)) {
            return false;
        }
    }
    if (!plan.in.empty() && plan.in.back() == record_name && !put_in(part, folder, moves.moved_in, record_name)) {
        return false;
    }
    finish_clean_up(folder, part, old);
    return true;
}

FolderRemoval remove_from_folder(const fs::path& folder, const std::vector<fs::path>& names, std::error_code& ec,
                                 std::string& left)
{
    const fs::path old = folder / ".rewrought-old";
    if (orvex::name_taken(old)) {
        return FolderRemoval::in_the_way;
    }
    Plan plan;
    plan.out = names;
    if (!write_journal(old, plan)) {
        return FolderRemoval::not_marked;
    }
    SwapMoves moves;
    moves.folder = folder;
    moves.part = folder / ".rewrought-part";
    moves.old = old;
    for (const fs::path& name : names) {
        if (name.has_parent_path()) {
            fs::create_directories(old / name.parent_path(), ec);
        }
        if (!orvex::step_rename(folder / name, old / name, ec)) {
            undo_swap(moves);
            return FolderRemoval::not_moved;
        }
        moves.moved_out.push_back(name);
    }
    const fs::path gone = folder / ".rewrought-gone";
    std::error_code ignored;
    const fs::path work = !orvex::name_taken(gone) && orvex::step_rename(old, gone, ignored) ? gone : old;
    if (!remove_work_folder(work)) {
        left = first_left(work);
        return FolderRemoval::not_all_gone;
    }
    return FolderRemoval::done;
}

void undo_swap(const SwapMoves& moves)
{
    Plan plan;
    plan.out = moves.moved_out;
    plan.in = moves.moved_in;
    plan.across = moves.moved_across;
    take_back(moves.folder, moves.part, moves.old, plan);
    drop_emptied_old(moves.old);
}

void put_back_swap(const fs::path& folder, int game)
{
    const fs::path part = folder / ".rewrought-part";
    const fs::path old = folder / ".rewrought-old";
    const fs::path marker = old / staging_marker;
    std::error_code ec;
    const bool old_is_folder = fs::is_directory(fs::symlink_status(old, ec));
    if (old_is_folder && fs::is_regular_file(fs::status(marker, ec))) {
        Plan plan;
        if (read_journal(orvex::read_small_file(marker.string()), plan)) {
            if (swap_through(folder, part, old, plan)) {
                finish_clean_up(folder, part, old);
            } else {
                take_back(folder, part, old, plan);
                if (drop_emptied_old(old)) {
                    std::printf("kv3: launcher: games: %s: a stopped swap in %s put back as it was\n",
                                key_of(game), folder.c_str());
                }
            }
        } else if (holds_copy_of(folder.string(), game)) {
            // No journal to tell what is whose: the folder's copy stays as it
            // is, and so does what is in the work folder.
            drop_emptied_old(old);
        } else {
            // Without a journal nothing is taken out of the folder: only what
            // has no namesake there goes back.
            bool moved = false;
            for (const fs::path& name : move_list(old)) {
                moved = rename_back(old / name, folder / name) || moved;
            }
            if (drop_emptied_old(old) && moved) {
                std::printf("kv3: launcher: games: %s: a stopped swap in %s put back as it was\n", key_of(game),
                            folder.c_str());
            }
        }
    } else if (old_is_folder) {
        // Made but stopped before its journal was in place: nothing moved.
        const std::string half = std::string(staging_marker) + ".part";
        const std::vector<fs::path> left = folder_entries(old);
        if (left.empty() || (left.size() == 1 && left.front() == half)) {
            orvex::step_remove_all(old, ec);
        }
    }
    // The staged copy goes only after the put-back, which reads what is left
    // in it.
    if (fs::is_regular_file(fs::status(part / staging_marker, ec)) && !orvex::name_taken(old)) {
        remove_work_folder(part);
    }
    const fs::path gone = folder / ".rewrought-gone";
    // What a removal stopped between its marker and the folder left.
    for (const fs::path& work : {part, old, gone}) {
        if (is_empty_real_folder(work)) {
            orvex::step_remove(work, ec);
        }
    }
    if (fs::is_regular_file(fs::status(gone / staging_marker, ec))) {
        if (!remove_work_folder(gone)) {
            std::printf("kv3: launcher: games: %s: %s could not all go yet (a program of it still running?)\n",
                        key_of(game), gone.c_str());
        }
    } else if (fs::is_directory(fs::symlink_status(gone, ec)) && folder_names_game(folder.string(), game)) {
        orvex::step_remove_all(gone, ec);
    }
}

void put_back_swap_in_folder(const std::string& folder, int game)
{
    std::error_code ec;
    if (!folder.empty() && fs::is_directory(fs::status(folder, ec)) && folder_names_game(folder, game)) {
        put_back_swap(folder, game);
    }
}

} // namespace sdlfe::games
