// Installing a game from a release of its release list.
#include "games/games_folder.h"
#include "games/install/install.h"
#include "games/install/install_steps.h"
#include "games/programs/program_files.h"
#include "games/install/swap_in.h"
#include "games/work_folders.h"
#include "net/transfers/checked_download.h"
#include "upgrades/releases/game_assets.h"
#include "upgrades/versions.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace sdlfe::games {

namespace {

// An asset's name becomes a file name in the download folder: one that
// names a path (from a hostile release list, say) is not taken.
bool plain_file_name(const std::string& name)
{
    // Example: a/b, .. and an empty name are refused, while a name with no slash passes.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The folder checks before anything is downloaded. False with the player's
// message set.
bool folder_ready(const std::string& folder, upgrades::update::Game game, bool own_folder, std::string& message)
{
    // For the game's own folder, a stopped swap is put back first. Then an older swap still there,
    // an unfit folder, or one that cannot be made the game's refuses. Otherwise the games folder
    // is made or checked. All of this runs before the download, so a refusal costs no download.
    std::string error;
    if (own_folder) {
        put_back_swap(folder, game);
        if (old_swap_left(folder, &error) || !folder_fits(folder, game, error) ||
            (!folder_names_game(folder, game) && !make_game_folder(folder, game, error))) {
            message = nothing_installed(error);
            return false;
        }
        return true;
    }
    if (!make_games_folder(folder, error)) {
        message = nothing_installed(error);
        return false;
    }
    return true;
}

// Unpacks the downloaded package into the staging folder and puts the copy
// in place. False with `done` filled for the player; the staging folder is
// cleared then.
bool stage_and_swap(const std::string& folder, upgrades::update::Game game, bool own_folder,
                    const fs::path& package, const upgrades::update::InstallMarker& record, const std::string& name,
                    const std::string& stage_text, const StageProgress& progress, Done& done)
{
    // The staging folder lies inside the target. With an own folder it is the own folder's
    // .rewrought-part, where swap_in takes it from; otherwise it is the games folder's .incoming,
    // which carry_into_new_copy renames into place.
    const fs::path staging = fs::path(folder) / (own_folder ? ".rewrought-part" : ".incoming");
    const auto clear = [&]() {
        if (own_folder) {
            clear_part(folder);
        } else {
            clear_staged(staging);
        }
    };
    std::string error;
    std::error_code ec;
    // The downloaded package is removed on this path as well, since install_release never removes
    // it.
    if (!clear_leftover(staging.string(), staging_marker, &error)) {
        fs::remove(package, ec);
        done.message = nothing_installed(error);
        return false;
    }
    if (progress) {
        progress(0.85, stage_text);
    }
    // The player's cancel reaches the unpacking too, an AppImage's extractor
    // included.
    const StageProgress unpack_progress = [&](double fraction, const std::string&) {
        // Unpacking maps onto 0.85 to 0.95 of the bar: a fraction of 1 reaches 0.95. Every call
        // shows stage_text, whatever text the unpacker passes.
        return !progress || progress(0.85 + 0.1 * fraction, stage_text);
    };
    const bool unpacked = unpack_into(package.string(), staging, unpack_progress, &error);
    // The package is removed whether or not unpacking worked; from here on only the unpacked copy
    // is needed.
    fs::remove(package, ec);
    if (!unpacked) {
        clear();
        // A cancel is told apart from a failure only by the error text canceled.
        done.canceled = error == "canceled";
        done.message = nothing_installed(error);
        return false;
    }
    const std::string program = find_program(staging.string(), game);
    // A package that unpacked but lacks this game's program is refused.
    if (program.empty()) {
        clear();
        done.message = record.file + " does not hold " + name + "'s program, so nothing was installed.";
        return false;
    }
    make_executable(program);
    drop_portable_marker(program, staging.string());
    write_file_list(staging);
    if (!write_install_record(staging, record, &error)) {
        clear();
        done.message = nothing_installed(error);
        return false;
    }
    // With an own folder the copy is swapped in there; otherwise carry_into_new_copy puts it in
    // place of the game's copy in the games folder.
    const bool placed =
        own_folder ? swap_in(folder, game, &error) : carry_into_new_copy(folder, game, staging, &error);
    if (!placed) {
        clear();
        done.message = nothing_installed(error);
        return false;
    }
    return true;
}

} // namespace

Done install_release(const std::string& folder, upgrades::update::Game game, const upgrades::update::Release& release,
                     const StageProgress& progress, const Meter* meter, bool own_folder)
{
    Done done;
    done.game = game;
    const upgrades::update::GameRow& row = upgrades::update::game_row(game);
    const std::string name = row.name;
    const std::string version = upgrades::update::version_of_tag(release.tag);

    if (!folder_ready(folder, game, own_folder, done.message)) {
        return done;
    }
    const upgrades::update::Asset* asset =
        upgrades::update::game_asset(game, release, upgrades::update::this_platform());
    // A release with no asset for this platform and an asset with an unusable name get the same
    // message.
    if (asset == nullptr || !plain_file_name(asset->name)) {
        done.message = "This release of " + name + " has no file for this computer.";
        return done;
    }
    std::string error;
    // An empty result means no temp folder could be had, and error says why.
    const std::string downloads = games_temp_folder(&error);
    if (downloads.empty()) {
        done.message = nothing_installed(error);
        return done;
    }
    const fs::path target = fs::path(downloads) / asset->name;

    const std::string download_text = "Downloading " + name + " " + version;
    // While downloading, the meter gets the byte count; once checking starts it is switched to
    // unsized. The download fills 0 to 0.8 of the bar, so half the download shows as 0.4.
    const DownloadProgress hook = [&](double fraction, std::uint64_t bytes, bool checking) {
        if (meter != nullptr) {
            if (checking && meter->unsized) {
                meter->unsized();
            } else if (!checking && meter->sized) {
                meter->sized(bytes);
            }
        }
        if (!progress) {
            return true;
        }
        return progress(0.8 * fraction, checking ? "Checking the download" : download_text);
    };
    // The flag passed is whether KV3_GAMES_API is set at all; its value is not read.
    const CheckedDownload fetched = download_checked(release, *asset, target.string(), hook,
                                                     std::getenv("KV3_GAMES_API") != nullptr, "games download");
    // The meter is switched to unsized after every outcome, including a cancel or failure that
    // came before checking began.
    if (meter != nullptr && meter->unsized) {
        meter->unsized();
    }
    if (fetched.code == DownloadCode::canceled) {
        done.canceled = true;
        done.message = "The download was canceled. Nothing was installed.";
    } else if (fetched.code != DownloadCode::ok) {
        done.message = download_failure_text(fetched, asset->name);
    } else {
        upgrades::update::InstallMarker record;
        record.game = row.key;
        record.tag = release.tag;
        record.file = asset->name;
        record.sha256 = fetched.sha256;
        record.from = "github";
        if (stage_and_swap(folder, game, own_folder, target, record, name, "Installing " + name + " " + version,
                           progress, done)) {
            done.ok = true;
            done.from_first_home = fetched.first_home;
            // copy_folder_of finds the copy whether it went into the own folder itself or into the
            // games folder's folder for the game's key.
            done.program = find_program(copy_folder_of(folder, game), game);
            done.message = name + " " + version + " is installed.";
        }
    }
    std::error_code ec;
    // The temp folder is removed only when it is empty and the check raised no error; a folder
    // with other files in it stays.
    if (fs::is_empty(downloads, ec) && !ec) {
        fs::remove(downloads, ec);
    }
    return done;
}

} // namespace sdlfe::games
