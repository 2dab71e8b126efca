// Installing a game from a package the player picked: which game it is
// shows only once it is unpacked, so it is staged in the games folder.
#include "games/games_folder.h"
#include "games/install/install.h"
#include "games/install/install_steps.h"
#include "games/programs/program_files.h"
#include "games/install/swap_in.h"
#include "games/install/swap_tools.h"
#include "games/install/unpack_package.h"
#include "games/work_folders.h"
#include "orvex/files/file_steps.h"
#include "upgrades/versions.h"

#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace sdlfe::games {

namespace {

// The staged copy, on another file system than the game's own folder
// `own`, copied into `part` as it is: links as links, modes as they are.
// The marker comes first, so that whatever a stop leaves is the launcher's
// and the next install clears it. False with `error` set and `part` gone.
bool copy_staged(const fs::path& staging, const fs::path& part, const fs::path& own, std::string* error)
{
    // create_directory fails when part already exists, so any leftover there must be cleared
    // first. The staging marker is written before any game file.
    std::error_code ec;
    if (!fs::create_directory(part, ec) || !write_staging_marker(part)) {
        set_error(error, "could not write in " + part.string());
        // An empty part left by a failed marker write is removed outright; clear_staged then
        // handles anything that is left.
        if (is_empty_real_folder(part)) {
            orvex::step_remove(part, ec);
        }
        clear_staged(part);
        return false;
    }
    for (const fs::path& name : folder_entries(staging)) {
        // The marker is already in part, so the staging one is not copied over it.
        if (name == staging_marker) {
            continue;
        }
        // Each top-level entry is checked with file_step before it is copied. A nonzero refusal
        // becomes an error code in the generic category and is handled like a failed copy.
        if (const int refused = orvex::file_step(orvex::FileStep::write, part / name); refused != 0) {
            ec.assign(refused, std::generic_category());
        } else {
            // copy_symlinks copies links as links rather than their targets.
            fs::copy(staging / name, part / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        }
        if (ec) {
            // A full disk gets a message naming the own folder; any other error gives the system's
            // text. The partial copy is cleared in both cases.
            set_error(error, ec == std::errc::no_space_on_device ? "there is not room for it in " + own.string()
                                                                 : ec.message());
            clear_staged(part);
            return false;
        }
    }
    return true;
}

// The staged copy put into the game's own folder `own`. False with `error`
// set; what it made there is cleared again.
bool into_own_folder(const fs::path& staging, const fs::path& own, upgrades::update::Game game, std::string* error)
{
    // A folder not yet marked as this game's is made into one first; when make_game_folder
    // refuses, its words become the error.
    if (!folder_names_game(own.string(), game)) {
        std::string why;
        if (!make_game_folder(own.string(), game, why)) {
            set_error(error, why);
            return false;
        }
    }
    const fs::path part = own / ".rewrought-part";
    // Part must be free before the rename or copy below, since copy_staged cannot create it over
    // an existing folder.
    if (!clear_leftover(part.string(), staging_marker, error)) {
        return false;
    }
    std::error_code ec;
    // A rename is tried first. When it fails, for example across file systems, the staged copy is
    // copied in instead. The staging folder is then left for the caller to clear.
    if (!orvex::step_rename(staging, part, ec) && !copy_staged(staging, part, own, error)) {
        return false;
    }
    // swap_in puts the part in place of the own folder's copy. On failure the part is removed, so
    // the next try starts clean.
    if (!swap_in(own, game, error)) {
        clear_part(own);
        return false;
    }
    return true;
}

} // namespace

Done install_file(const std::string& games_folder,
                  const std::function<std::string(upgrades::update::Game)>& folder_for, const std::string& file,
                  const std::string& sha256, const StageProgress& progress)
{
    Done done;
    const std::string fname = fs::path(file).filename().string();
    std::error_code ec;
    // fs::status follows links, so a link to a package file is accepted.
    if (!fs::is_regular_file(fs::status(file, ec))) {
        done.message = fname + " is not there.";
        return done;
    }
    std::string error;
    if (!make_games_folder(games_folder, error)) {
        done.message = nothing_installed(error);
        return done;
    }
    // The package is unpacked under the games folder because the game, and so its own folder, is
    // known only after unpacking.
    const fs::path staging = fs::path(games_folder) / ".incoming";
    if (!clear_leftover(staging.string(), staging_marker, &error)) {
        done.message = nothing_installed(error);
        return done;
    }
    // give_up clears staging, sets the message and returns a copy of done. Every failure from here
    // on goes through it.
    const auto give_up = [&](const std::string& message) {
        clear_staged(staging);
        done.message = message;
        return done;
    };

    if (progress) {
        progress(0.1, "Unpacking " + fname);
    }
    // Unpacking fills 0.1 to 0.9 of the bar: a fraction of 0.5 shows as 0.1 + 0.4 = 0.5. A false
    // from progress is passed back, which stops the unpacking.
    const StageProgress unpack_progress = [&](double fraction, const std::string& text) {
        return !progress || progress(0.1 + 0.8 * fraction, text);
    };
    if (!unpack_into(file, staging, unpack_progress, &error)) {
        return give_up(nothing_installed(error));
    }

    int found = 0;
    upgrades::update::Game game = 0;
    // Every game in the table is looked for. game keeps the last hit, which is used only when
    // exactly one game was found.
    for (std::size_t i = 0; i < upgrades::update::game_count(); ++i) {
        if (!find_program(staging.string(), static_cast<int>(i)).empty()) {
            ++found;
            game = upgrades::update::to_game(static_cast<int>(i));
        }
    }
    if (found == 0) {
        return give_up(fname + " holds none of the games (kv3, kv3qm or kv1), so nothing was installed.");
    }
    if (found > 1) {
        return give_up(fname + " holds more than one game (the full package): pick one game's own download.");
    }
    done.game = game;
    const upgrades::update::GameRow& row = upgrades::update::game_row(game);
    const std::string program = find_program(staging.string(), game);
    make_executable(program);
    // Without folder_for, or with an empty answer, the copy goes to the games folder.
    const std::string own = folder_for ? folder_for(game) : std::string();
    drop_portable_marker(program, staging.string());
    std::string stamp = program_stamp(program);
    // A program with no stamp is recorded with the tag unknown, and the final message then names
    // no version.
    if (stamp.empty()) {
        stamp = "unknown";
    }
    write_file_list(staging);
    upgrades::update::InstallMarker record;
    record.game = row.key;
    record.tag = stamp;
    record.file = fname;
    record.sha256 = sha256;
    record.from = "file";
    if (!write_install_record(staging, record, &error)) {
        return give_up(nothing_installed(error));
    }

    // For an own folder, a stopped swap is put back first, and an older swap still there refuses
    // the install. A fitting folder takes the copy. An unfit one refuses only when the games
    // folder holds no copy of this game; otherwise the update goes to the games folder and the
    // reason is logged.
    bool in_own = false;
    if (!own.empty()) {
        put_back_swap(own, game);
        std::string unfit;
        if (old_swap_left(own, &error)) {
            return give_up(nothing_installed(error));
        }
        if (folder_fits(own, game, unfit)) {
            if (!into_own_folder(staging, own, game, &error)) {
                return give_up(nothing_installed(error));
            }
            in_own = true;
        } else if (!read_install_record(games_folder, game, nullptr, nullptr)) {
            return give_up(nothing_installed(unfit));
        } else {
            std::printf("kv3: launcher: games: %s: %s, so the update stays in %s\n", row.key, unfit.c_str(),
                        games_folder.c_str());
        }
    }
    if (!in_own && !carry_into_new_copy(games_folder, game, staging, &error)) {
        return give_up(nothing_installed(error));
    }
    // After a rename into place the staging folder is already gone; after a copy its contents
    // still need clearing.
    clear_staged(staging);
    done.ok = true;
    // The program is looked up where the copy now sits: in the own folder, or in the games
    // folder's copy folder.
    done.program = find_program(in_own ? own : copy_folder_of(games_folder, game), game);
    const std::string version = stamp == "unknown" ? std::string() : " " + upgrades::update::version_of_tag(stamp);
    done.message = std::string(row.name) + version + " is installed from " + fname + ".";
    return done;
}

} // namespace sdlfe::games
