/*
 * Finds copies of a game that the family's records point to but the launcher did not install, and
 * settles each one's version. read_family_records gathers candidate programs from a write folder's
 * program record and from the game's folder under each family folder. add_found_copy drops
 * repeats, installed copies and copies whose version cannot be judged. It gets each version from
 * copy_version, which reads the program's stamp or starts the program and checks with
 * status_names_game that the answer is about this game. The list comes back sorted newest first.
 */
#include "games/install/found_copies.h"

#include "games/programs/game_status.h"
#include "games/games_folder.h"
#include "games/programs/program_asks.h"
#include "games/programs/program_files.h"
#include "games/write_folders.h"
#include "orvex/data/family_root.h"
#include "orvex/originals/game_records.h"
#include "orvex/data/portable.h"
#include "upgrades/releases/game_verdict.h"
#include "upgrades/versions.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace sdlfe::games {

// When the game has no kit key, any answer passes except one that names the kit key of game 0 or
// game 1.
bool status_names_game(const orvex::GameStatus& status, upgrades::update::Game game)
{
    const std::string expected = kit_key(static_cast<unsigned>(game));
    if (!expected.empty()) {
        return status.game == expected;
    }
    return status.game != kit_key(0) && status.game != kit_key(1);
}

// Games above index 2 may always be started; games 0 to 2 may be started only when the path is an
// AppImage.
bool may_ask_copy(const std::string& program, upgrades::update::Game game)
{
    return game > 2 || is_appimage(program);
}

std::string copy_version(const std::string& program, upgrades::update::Game game, bool may_ask)
{
    std::error_code ec;
    if (program.empty() || !fs::is_regular_file(program, ec)) {
        return "";
    }
    // A stamp decides on its own: when a stamp is read but belongs to another game, the program is
    // not started, even when asking is allowed.
    const std::string stamp = program_stamp(program);
    if (!stamp.empty()) {
        const std::string prefix = upgrades::update::game_row(game).tag_prefix;
        // The stamp must be longer than the prefix, start with it and have a digit right after it.
        // Example: with prefix P, the stamp P2.1 passes, while P alone or Pbeta fails. The size
        // check keeps the digit's index in range.
        const bool ours = stamp.size() > prefix.size() && stamp.compare(0, prefix.size(), prefix) == 0 &&
                          stamp[prefix.size()] >= '0' && stamp[prefix.size()] <= '9';
        return ours ? stamp : "";
    }
    if (!may_ask) {
        return "";
    }
    orvex::GameStatus status;
    // The program is started and asked its status with a limit of 10; a failed ask or an answer
    // about another game gives no version.
    if (!ask_status(program, status, {}, 10) || !status_names_game(status, game)) {
        return "";
    }
    // A status that names the game but carries no version still counts as a copy, recorded as
    // unknown.
    return status.version.empty() ? "unknown" : status.version;
}

void add_found_copy(std::vector<FoundCopy>& list, upgrades::update::Game game, const std::string& program,
                    const std::string& where, bool may_ask)
{
    // Repeats are matched by the exact path text, so the same file reached through two family
    // folders is listed once.
    for (const FoundCopy& copy : list) {
        if (copy.program == program) {
            return;
        }
    }
    if (orvex::has_game_record(program)) {
        return;
    }
    const std::string version = copy_version(program, game, may_ask);
    if (version.empty()) {
        return;
    }
    const std::string prefix = upgrades::update::game_row(game).tag_prefix;
    // The version may be a full tag or only its version part; both forms are tried against the
    // game's tags.
    if (upgrades::update::is_game_tag(game, version) || upgrades::update::is_game_tag(game, prefix + version)) {
        list.push_back(FoundCopy{program, version, where});
    }
}

std::vector<FoundCopy> read_family_records(int i, const std::string& write_folder, bool search)
{
    const upgrades::update::GameRow& row = upgrades::update::game_row(i);
    std::vector<FoundCopy> list;
    if (!write_folder.empty()) {
        // The write folder's record counts only when its game value is this game's key and it
        // names a program. Asking is allowed only for a program whose name ends in .appimage, in
        // any letter case.
        const std::string text = orvex::read_small_file((fs::path(write_folder) / "rewrought-program.txt").string());
        const std::string program = orvex::record_value(text, "program");
        if (orvex::record_value(text, "game") == row.key && !program.empty()) {
            add_found_copy(list, i, program, "its record", ends_with(lower_case(program), ".appimage"));
        }
    }
    if (search) {
        std::vector<std::string> families;
        const orvex::PortableState& portable = orvex::portable_state();
        // Family folders are tried in this order: the parent of the portable folder, the recorded
        // family root, then the home family folder; empty entries are skipped.
        if (portable.on) {
            families.push_back(fs::path(portable.folder).parent_path().string());
        }
        orvex::FamilyRoot root;
        if (orvex::read_family_root(root)) {
            families.push_back(root.root);
        }
        families.push_back(orvex::home_family_folder());
        for (const std::string& family : families) {
            if (family.empty()) {
                continue;
            }
            const std::string folder = (fs::path(family) / row.name).string();
            // A folder is searched for its program only when its marker names this game; games
            // above index 4 may be asked their status.
            if (!folder_names_game(folder, i)) {
                continue;
            }
            const std::string program = find_program(folder, i);
            if (!program.empty()) {
                add_found_copy(list, i, program, "the family folder", i > 4);
            }
        }
    }
    // Because the sort is stable, a write-folder record is kept ahead of a search hit with the
    // same version.
    std::stable_sort(list.begin(), list.end(), [](const FoundCopy& a, const FoundCopy& b) {
        return upgrades::update::compare_tags(a.version, b.version) > 0;
    });
    return list;
}

} // namespace sdlfe::games
