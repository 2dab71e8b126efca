// Finding each game's copy: at start for every game, and again for one game
// after every change. The install records on disk and kv3.cfg's keys are
// the truth; the per-game state is rebuilt from them and never saved.
#include "screens/games/game_finder.h"

#include "screens/launcher.h"

#include "games/install/found_copies.h"
#include "games/games_folder.h"
#include "games/kv3_cfg.h"
#include "games/install/older_copy.h"
#include "games/install/swap_in.h"
#include "games/write_folders.h"
#include "orvex/files/paths/path_kind.h"
#include "upgrades/catalog/catalog_cache.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace sdlfe {

namespace {

const upgrades::update::GameRow& row_of(int game)
{
    return upgrades::update::game_row(upgrades::update::to_game(game));
}

// The games this run handles: the catalog's game count, capped at max_games.
std::size_t games_of_run() { return std::min<std::size_t>(max_games, upgrades::update::game_count()); }

} // namespace

GameFinder::GameFinder(Launcher& launcher)
    : launcher(launcher)
{
}

// The six given paths match indexes 0 to 5 in this order: kv3, qm, kv1, kv1r, osr, osrm. A game
// with a given program is installed beside this program. Index 2 is kv1, so kv1_program_known
// follows its given path. The loop always covers six games, whatever games_of_run says.
void GameFinder::take_given_programs()
{
    const std::string* const given[] = {&launcher.options.kv3_program, &launcher.options.qm_program,
                                        &launcher.options.kv1_program, &launcher.options.kv1r_program,
                                        &launcher.options.osr_program, &launcher.options.osrm_program};
    for (std::size_t i = 0; i < 6; ++i) {
        launcher.games[i].program = *given[i];
        launcher.games[i].program_given = !launcher.games[i].program.empty();
        if (launcher.games[i].program_given) {
            launcher.games[i].install_kind = install_beside;
        }
    }
    launcher.installs.kv1_program_known = !launcher.games[2].program.empty();
}

// The order matters because find_game reads all of these: first the given programs, then each
// game's picked folder from the kv3.cfg key "games_<key>", then the shared games folder, then each
// game's family folder, and only then find_game for each game.
void GameFinder::find_games()
{
    take_given_programs();
    const std::size_t count = games_of_run();
    // Without a write folder there is no kv3.cfg to read, so the picked folders keep what they
    // held, and move_games_folder gets an empty config path.
    if (!launcher.options.write_dir.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            launcher.games[i].picked_folder =
                read_cfg_key(launcher.options.write_dir, std::string("games_") + row_of(static_cast<int>(i)).key);
        }
    }
    const std::string config =
        launcher.options.write_dir.empty() ? std::string() : join_path(launcher.options.write_dir, "kv3.cfg");
    launcher.games_folder = games::move_games_folder(games::default_games_folder(launcher.options.hidden), config);
    for (std::size_t i = 0; i < count; ++i) {
        launcher.games[i].family_note.clear();
        launcher.games[i].family_folder =
            games::games_folder_of_game(static_cast<int>(i), launcher.options.hidden, &launcher.games[i].family_note);
    }
    // The family folder is logged once, as the parent of game 0's folder, so a game folder f/kv3
    // is logged as f. Game 0's note is added in parentheses when it has one.
    if (!launcher.games[0].family_folder.empty()) {
        const std::string family = std::filesystem::path(launcher.games[0].family_folder).parent_path().string();
        const std::string note =
            launcher.games[0].family_note.empty() ? std::string() : " (" + launcher.games[0].family_note + ")";
        std::printf("kv3: launcher: games: the family folder: %s%s\n", family.c_str(), note.c_str());
    }
    // Passing false makes find_game first repair swaps and carries that a crash cut short. Only
    // this start pass does that repair.
    for (std::size_t i = 0; i < count; ++i) {
        launcher.games[i].program_given = !launcher.games[i].program.empty();
        find_game(static_cast<int>(i), false);
    }
}

// chosen is the picked folder, or the family folder when none was picked. An interrupted swap is
// put back in chosen, and hand_over_older_copy acts only when the record's copy folder equals
// chosen.
void GameFinder::find_game(int game, bool again)
{
    if (!game_of_run(game)) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    const std::string key = row_of(game).key;
    const std::string chosen =
        launcher.games[i].picked_folder.empty() ? launcher.games[i].family_folder : launcher.games[i].picked_folder;
    // A pass after a change does not repeat the crash repair. It only clears the originals' busy
    // flag and problem text, so that they are worked out afresh.
    if (again) {
        launcher.games[i].originals_busy = false;
        launcher.games[i].originals_problem.clear();
    } else {
        // A swap or a carry that a crash cut short is finished or undone
        // before its folder is read.
        if (!chosen.empty()) {
            games::put_back_swap_in_folder(chosen, game);
        }
        std::string error;
        if (!launcher.games_folder.empty() && !games::put_back_carry(launcher.games_folder, game, &error)) {
            std::printf("kv3: launcher: games: %s: %s\n", key.c_str(), error.c_str());
        }
    }

    // The record is read from games_folder_for, which may answer the older shared games folder
    // rather than chosen. The record is reset first, so a failed read cannot leave the fields of
    // an earlier find.
    const std::string base = launcher.queries.games_folder_for(game);
    std::string record_program;
    launcher.games[i].record = {};
    launcher.games[i].record_found = games::read_install_record(base, game, &launcher.games[i].record, &record_program);
    if (launcher.games[i].record_found) {
        hand_over_older_copy(game, games::copy_folder_of(base, game), chosen);
    }

    // A given program always wins. Otherwise a record and a linked copy compete by tag: if
    // compare_tags(record tag, linked version) returns -1, the linked copy is used; 0 (equal tags)
    // or more keeps the record. find_linked_copy runs only on this branch, so a given program
    // leaves the linked fields as they were.
    if (launcher.games[i].program_given) {
        launcher.games[i].install_kind = install_beside;
    } else {
        find_linked_copy(game);
        const bool linked = !launcher.games[i].linked_program.empty();
        if (launcher.games[i].record_found && linked) {
            launcher.games[i].install_kind =
                upgrades::update::compare_tags(launcher.games[i].record.tag, launcher.games[i].linked_version) < 0
                    ? install_linked
                    : install_record;
        } else if (launcher.games[i].record_found) {
            launcher.games[i].install_kind = install_record;
        } else {
            launcher.games[i].install_kind = linked ? install_linked : install_none;
        }
        // The program follows the chosen kind: the record's program, the linked program, or empty
        // for install_none.
        launcher.games[i].program = launcher.games[i].install_kind == install_record   ? record_program
                      : launcher.games[i].install_kind == install_linked ? launcher.games[i].linked_program
                                                           : std::string();
    }
    std::string words;
    switch (launcher.games[i].install_kind) {
    case install_beside:
        words = "beside this program";
        break;
    case install_record:
        words = "installed " + launcher.games[i].record.tag + " (" + launcher.games[i].record.from + ") at " +
                launcher.games[i].program;
        break;
    case install_linked:
        words = "linked " + launcher.games[i].linked_version + " at " + launcher.games[i].linked_program;
        break;
    default:
        words = "not installed";
        break;
    }
    std::printf("kv3: launcher: games: %s: %s\n", key.c_str(), words.c_str());
    // The kit status is asked again on every find. Only a pass after a change goes on to
    // after_game_found for the state that depends on this game.
    launcher.status_asks.kit_refresh(game);
    if (again) {
        after_game_found(game);
    }
}

// The older copy is looked for first as a record one level down, at copy/<key>. Failing that, and
// only when no folder was picked, it is the game's copy folder in the shared games folder, unless
// that is the games folder itself. The handover's message is logged whatever its outcome.
void GameFinder::hand_over_older_copy(int game, const std::string& copy, const std::string& chosen)
{
    // Only a copy right in the game's own folder takes over from an older
    // copy of the launcher's in the older layouts.
    if (copy.empty() || copy != chosen) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    const std::string key = row_of(game).key;
    std::string older;
    const std::string keyed = join_path(copy, key);
    if (games::read_install_record(keyed, game, nullptr, nullptr)) {
        older = keyed;
    } else if (launcher.games[i].picked_folder.empty()) {
        const std::string in_games_folder = games::copy_folder_of(launcher.games_folder, game);
        if (in_games_folder != launcher.games_folder) {
            older = in_games_folder;
        }
    }
    if (older.empty()) {
        return;
    }
    const games::HandOver handover = games::take_over_older_copy(copy, game, older, launcher.queries.repoint(game));
    std::printf("kv3: launcher: games: %s: %s\n", key.c_str(), handover.message.c_str());
}

void GameFinder::find_linked_copy(int game)
{
    const auto i = static_cast<std::size_t>(game);
    const std::string key = row_of(game).key;
    launcher.games[i].linked_program.clear();
    launcher.games[i].linked_version.clear();
    const std::string link = read_cfg_key(launcher.options.write_dir, "link_" + key);
    const std::string unlinked = read_cfg_key(launcher.options.write_dir, "unlinked_" + key);
    // A hidden or screenshot run leaves the player's family folders alone.
    const bool search = !launcher.options.hidden && launcher.options.shot_file.empty();
    if (!link.empty()) {
        const std::string version = games::copy_version(link, game, games::may_ask_copy(link, game));
        if (!version.empty()) {
            launcher.games[i].linked_program = link;
            launcher.games[i].linked_version = version;
            // Each family record, other than the link and the unlinked program, is compared with
            // the current best; compare_tags must give 1 or more, so ties keep the current one.
            // Records A then B, each newer than the one before, end with B linked, and B is
            // written back to link_<key>.
            for (const games::FoundCopy& found :
                 games::read_family_records(game, launcher.queries.game_write_folder(game), search)) {
                if (found.program == unlinked || found.program == link) {
                    continue;
                }
                if (upgrades::update::compare_tags(found.version, launcher.games[i].linked_version) >= 1) {
                    launcher.games[i].linked_program = found.program;
                    launcher.games[i].linked_version = found.version;
                }
            }
            if (launcher.games[i].linked_program != link) {
                set_cfg_key(launcher.options.write_dir, "link_" + key, launcher.games[i].linked_program);
                std::printf("kv3: launcher: games: %s: found %s (%s), newer than the linked %s (%s): linked\n",
                            key.c_str(), launcher.games[i].linked_program.c_str(),
                            launcher.games[i].linked_version.c_str(), link.c_str(), version.c_str());
            }
            return;
        }
        std::printf("kv3: launcher: games: %s: the linked %s is gone or not this game's now\n", key.c_str(),
                    link.c_str());
    }
    // Reached with no link, or with a link that is gone. The first family record that is not the
    // unlinked program becomes the link: it is saved under link_<key>, its catalog entry is kept,
    // and no later record is looked at.
    for (const games::FoundCopy& found :
         games::read_family_records(game, launcher.queries.game_write_folder(game), search)) {
        if (found.program == unlinked) {
            continue;
        }
        launcher.games[i].linked_program = found.program;
        launcher.games[i].linked_version = found.version;
        set_cfg_key(launcher.options.write_dir, "link_" + key, found.program);
        keep_catalog_entry(launcher.catalog_store, key);
        std::printf("kv3: launcher: games: %s: found %s (%s), linked\n", key.c_str(), found.program.c_str(),
                    found.where.c_str());
        return;
    }
}

// Only games 0, 1 and 2 refresh more state: the main game and the expansion re-read their version
// and installs, and kv1 updates its known program and version. Every game then lets the check
// steps judge whether to check again.
void GameFinder::after_game_found(int game)
{
    if (game == 0) {
        launcher.installs.program_versions[0] = launcher.games.program_version(0);
        find_kv3_install();
        check_kv3_contents();
    } else if (game == 1) {
        launcher.installs.program_versions[1] = launcher.games.program_version(1);
        find_expansion_install();
        check_expansion_contents();
    } else if (game == 2) {
        launcher.installs.kv1_program_known = !launcher.games[2].program.empty();
        if (launcher.installs.kv1_program_known) {
            std::printf("kv3: launcher: Korvath 1 at %s\n", launcher.games[2].program.c_str());
            launcher.status_asks.kit_refresh(2);
            launcher.installs.program_versions[2] = launcher.games.program_version(2);
        } else {
            launcher.installs.program_versions[2].clear();
        }
    }
    launcher.check_steps.judge_check_again(game);
}

// Acts only on a found copy that was not given and is not running, and whose program path is no
// longer on disk. find_game then decides the status text: another copy found (kind not
// install_none) or not installed. Either way the status is marked not good.
bool GameFinder::look_again_if_gone(int game)
{
    if (!game_of_run(game)) {
        return false;
    }
    const auto i = static_cast<std::size_t>(game);
    if (launcher.games[i].program_given || launcher.games[i].install_kind == install_none ||
        launcher.running[i].process != nullptr) {
        return false;
    }
    const std::string old = launcher.games[i].program;
    if (old.empty() || orvex::path_exists(old)) {
        return false;
    }
    const std::string key = row_of(game).key;
    std::printf("kv3: launcher: games: %s: %s is gone (removed outside the launcher): looked for again\n",
                key.c_str(), old.c_str());
    find_game(game, true);
    const std::string name = row_of(game).name;
    launcher.view.status = launcher.games[i].install_kind != install_none
                 ? name + "'s copy at " + old + " is gone: the other copy here is used now."
                 : name + " was removed outside the launcher: it is not installed now.";
    launcher.view.status_good = false;
    return true;
}

} // namespace sdlfe
