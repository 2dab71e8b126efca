// The games' release check and the launcher's own update check on their
// threads, what the main loop takes of them, the offline rule with its
// notice, the private folder they and every download need, and CHECK FOR
// UPDATES with the summary line that ends it.
#include "screens/launcher.h"

#include "games/check_releases.h"
#include "net/transfers/curl_program.h"
#include "orvex/files/folders/private_temp.h"
#include "orvex/files/io/whole_file.h"
#include "startup/version.h"
#include "upgrades/releases/game_assets.h"
#include "upgrades/self_update/launcher_update.h"
#include "upgrades/notes/release_notes.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sdlfe {

namespace {

const char* const no_internet =
    "Can't connect to the internet, and no game is installed yet.\n\nCheck your connection or firewall, then press "
    "CHECK FOR UPDATES to try again.";

std::size_t table_count() { return std::min(upgrades::update::game_count(), max_games); }

// The saved notes of every game, once a run: a file that does not read as
// a notes list leaves the game without notes.
void read_whats_new(Launcher& launcher)
{
    launcher.whats_new_loaded = true;
    if (launcher.options.write_dir.empty()) {
        return;
    }
    for (std::size_t i = 0; i < table_count(); ++i) {
        const std::string file =
            launcher.whats_new_folder() + "/" + upgrades::update::game_row(static_cast<int>(i)).key + ".json";
        std::string text;
        bool opened = false;
        orvex::read_whole_file(file, &text, &opened);
        if (opened && !upgrades::update::notes_from_text(text, &launcher.game_notes[i])) {
            launcher.game_notes[i].clear();
        }
    }
}

// The games the check asks: none beside the launcher, and a removed game
// only while its program is known.
std::array<bool, max_games> wanted_games(const Launcher& launcher)
{
    std::array<bool, max_games> wanted{};
    for (std::size_t i = 0; i < table_count(); ++i) {
        const int game = static_cast<int>(i);
        wanted[i] = !launcher.beside_launcher(game) &&
                    (upgrades::update::catalog_game(game).state != 2 || !launcher.programs[i].empty());
    }
    return wanted;
}

bool any_program_known(const Launcher& launcher)
{
    return std::any_of(launcher.programs.begin(), launcher.programs.end(),
                       [](const std::string& program) { return !program.empty(); });
}

} // namespace

bool Launcher::beside_launcher(int game) const
{
    return game >= 0 && static_cast<std::size_t>(game) < max_games && programs_given[static_cast<std::size_t>(game)];
}

std::uint64_t Launcher::package_size(int game) const
{
    if (!game_of_run(game) || static_cast<std::size_t>(game) >= max_games) {
        return 0;
    }
    const upgrades::update::GameVerdict& check = game_checks[static_cast<std::size_t>(game)];
    const upgrades::update::Asset* package = upgrades::update::game_asset(game, check.release, check.platform);
    return package != nullptr ? package->size : 0;
}

void Launcher::judge_check_again(int game)
{
    upgrades::update::GameVerdict& check = game_checks[static_cast<std::size_t>(game)];
    if ((check.state == 3 || check.state == 4) && !check.release.tag.empty()) {
        const std::string installed = installed_version(game);
        check.state = !installed.empty() && upgrades::update::compare_tags(check.release.tag, installed) <= 0 ? 4 : 3;
    }
}

void Launcher::start_games_check()
{
    if (!whats_new_loaded) {
        read_whats_new(*this);
    }
    if (check_run) {
        if (std::getenv("KV3_GAMES_API") == nullptr && !live_check()) {
            for (upgrades::update::GameVerdict& check : game_checks) {
                check = upgrades::update::GameVerdict{};
                check.state = 1;
                check.message = "not asked in a check run";
            }
            std::printf("kv3: launcher: games: not asked in a check run\n");
            if (options.script.offline) {
                offline = true;
                no_internet_text();
                std::printf("kv3: launcher: offline: only the installed games listed\n");
            }
            return;
        }
        if (!options.shot_file.empty()) {
            // A screenshot is drawn once: the check runs here and now.
            const std::array<bool, max_games> wanted = wanted_games(*this);
            for (std::size_t i = 0; i < table_count(); ++i) {
                if (wanted[i]) {
                    game_checks[i] = games::check_releases(static_cast<int>(i), installed_version(static_cast<int>(i)));
                    write_whats_new(static_cast<int>(i), game_checks[i].notes);
                }
            }
            return;
        }
    }
    if (games_check != nullptr && games_check->thread.joinable()) {
        games_check->thread.join();
    }
    games_check = std::make_unique<GamesCheck>();
    std::array<std::string, max_games> installed{};
    for (std::size_t i = 0; i < table_count(); ++i) {
        installed[i] = installed_version(static_cast<int>(i));
    }
    // The thread writes only into its own record, which lives until the
    // main thread has joined it.
    GamesCheck* record = games_check.get();
    record->thread = std::thread([record, installed, wanted = wanted_games(*this), gate = &first_frame_gate] {
        gate->wait();
        for (std::size_t i = 0; i < table_count(); ++i) {
            if (wanted[i]) {
                record->slots[i] = games::check_releases(static_cast<int>(i), installed[i]);
            }
        }
        record->done.store(true);
    });
}

void Launcher::take_games_check()
{
    if (games_check == nullptr || !games_check->done.load()) {
        return;
    }
    if (games_check->thread.joinable()) {
        games_check->thread.join();
    }
    for (std::size_t i = 0; i < table_count(); ++i) {
        const int game = static_cast<int>(i);
        if (beside_launcher(game)) {
            continue;
        }
        const upgrades::update::GameVerdict& result = games_check->slots[i];
        upgrades::update::GameVerdict& check = game_checks[i];
        // An answer that failed this time does not take back what an
        // earlier check of this run could tell.
        if (result.state == 1 && (check.state == 3 || check.state == 4)) {
            continue;
        }
        check = result;
        write_whats_new(game, result.notes);
        // The game may have been installed or updated while its check ran.
        judge_check_again(game);
        std::printf("kv3: launcher: games: %s: %s\n", upgrades::update::game_row(game).key, check.message.c_str());
    }
    bool any_checked = false;
    bool all_failed = true;
    for (std::size_t i = 0; i < table_count(); ++i) {
        if (!beside_launcher(static_cast<int>(i))) {
            any_checked = true;
            all_failed = all_failed && game_checks[i].state == 1;
        }
    }
    const bool now_offline = any_checked && all_failed;
    if (now_offline != offline) {
        offline = now_offline;
        std::printf("kv3: launcher: %s\n",
                    offline ? "offline: only the installed games listed" : "online again: every game listed");
    }
    games_check.reset();
    games_check_taken = true;
    no_internet_text();
    if (screen == ScreenKind::main) {
        build_screen();
    }
    updates_summary();
    const std::optional<std::string>& install = options.script.game_install;
    if (install && !game_install_done) {
        game_install_done = true;
        for (std::size_t i = 0; i < table_count(); ++i) {
            if (upgrades::update::game_row(static_cast<int>(i)).key == *install) {
                actions.install_or_update(static_cast<int>(i));
            }
        }
    }
}

void Launcher::start_self_check()
{
    if (check_run) {
        if (std::getenv("KV3_UPDATE_API") == nullptr && !live_check()) {
            std::printf("kv3: launcher: update check at the start: not asked in a check run\n");
            return;
        }
        if (!options.shot_file.empty()) {
            take_self_check(check_launcher_update(launcher_version_text));
            return;
        }
    }
    if (self_check != nullptr && self_check->thread.joinable()) {
        self_check->thread.join();
    }
    self_check = std::make_unique<SelfCheck>();
    SelfCheck* record = self_check.get();
    record->thread = std::thread([record, gate = &first_frame_gate] {
        gate->wait();
        record->verdict = check_launcher_update(launcher_version_text);
        record->done.store(true);
    });
}

void Launcher::take_self_check(const upgrades::update::Verdict& verdict)
{
    self_state = verdict.state;
    self_message = verdict.message;
    std::printf("kv3: launcher: update%s: %s\n", updates_asked ? "" : " check at the start", verdict.message.c_str());
    if (verdict.state == 0) {
        launcher_update = std::make_shared<upgrades::update::Verdict>(verdict);
        std::printf("kv3: launcher: UPDATE AVAILABLE %s (in UPDATE ALL, bottom left)\n",
                    upgrades::update::strip_v(verdict.release.tag).c_str());
    }
}

void Launcher::no_internet_text()
{
    // Without the private folder every check fails: the reason is known.
    const std::string offline_notice = download_block.empty() ? std::string(no_internet) : download_block;
    const std::string notice = offline && !any_program_known(*this) ? offline_notice : "";
    const bool appears = !notice.empty() && notice != no_internet_notice;
    no_internet_notice = notice;
    // With no game listed, the main screen shows the notice in place of
    // the games.
    empty_text = notice;
    // The private folder's words were logged when they were found.
    if (appears && notice != download_block) {
        std::printf("kv3: launcher: %s\n", notice.c_str());
    }
    if (!notice.empty() && status.rfind("Couldn't check", 0) == 0) {
        status.clear();
    }
}

void Launcher::check_download_folder()
{
    std::string why;
    if (!orvex::private_temp_base(true, &why).empty() || why.empty()) {
        download_block.clear();
        return;
    }
    download_block = "Nothing can be downloaded: " + why + ".";
    problem(download_block);
    std::printf("kv3: launcher: %s\n", download_block.c_str());
}

void Launcher::check_for_updates()
{
    updates_asked = true;
    start_catalog_fetch("CHECK FOR UPDATES");
    status = "Checking for updates...";
    status_good = true;
    if (games_check == nullptr) {
        start_games_check();
    }
    if (self_check == nullptr) {
        start_self_check();
    }
    build_screen();
    updates_summary();
}

void Launcher::updates_summary()
{
    if (!updates_asked || games_check != nullptr || self_check != nullptr) {
        return;
    }
    updates_asked = false;
    std::string ready;
    for (const int game : updatable_games()) {
        ready += (ready.empty() ? "" : ", ") + std::string(upgrades::update::game_row(game).name) + " " +
                 upgrades::update::version_of_tag(game_checks[static_cast<std::size_t>(game)].release.tag);
    }
    std::string unchecked;
    for (std::size_t i = 0; i < table_count(); ++i) {
        if (!beside_launcher(static_cast<int>(i)) && install_kinds[i] != install_none && game_checks[i].state == 1) {
            const std::string name = upgrades::update::game_row(static_cast<int>(i)).name;
            unchecked += (unchecked.empty() ? "" : ", ") + name;
        }
    }
    if (self_state == 2) {
        unchecked = unchecked.empty() ? "the launcher" : "the launcher, " + unchecked;
    }
    if (launcher_update != nullptr) {
        ready += (ready.empty() ? "the Hexfall launcher " : ", the Hexfall launcher ") +
                 upgrades::update::strip_v(launcher_update->release.tag);
    }
    if (!ready.empty()) {
        status = "Ready to update: " + ready + ".";
        status_good = true;
    } else if (!unchecked.empty()) {
        status = "Couldn't check " + unchecked + ". " +
                 (download_block.empty() ? std::string("Check your connection and try again.") : download_block);
        status_good = false;
    } else {
        status = "Everything is up to date.";
        status_good = true;
    }
    // The log names the summary as made; the notice may then empty the line.
    const std::string summary = status;
    no_internet_text();
    std::printf("kv3: launcher: updates: %s\n", summary.c_str());
    if (screen == ScreenKind::main && work == nullptr && update_all_state == 0) {
        build_screen();
        if (open_update_box) {
            open_update_box = false;
            if (update_all_count() > 0) {
                actions.open_update_all();
            }
        }
    }
}

} // namespace sdlfe
