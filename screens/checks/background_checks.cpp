// The games' release check and the launcher's own update check on their
// threads, what the main loop takes of them, the offline rule with its
// notice, the private folder they and every download need, and CHECK FOR
// UPDATES with the summary line that ends it.
#include "screens/launcher.h"

#include "games/check_releases.h"
#include "net/transfers/curl_program.h"
#include "orvex/files/folders/private_temp.h"
#include "orvex/files/io/whole_file.h"
#include "screens/view/screen_texts.h"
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

// Shown only while offline with no game's program known, and only when the private folder gave no
// reason of its own.
const char* const no_internet =
    "Can't connect to the internet, and no game is installed yet.\n\nCheck your connection or firewall, then press "
    "CHECK FOR UPDATES to try again.";

// Catalog rows past max_games have no record, so every loop over the games stops at the smaller
// count.
std::size_t table_count() { return std::min(upgrades::update::game_count(), max_games); }

// The saved notes of every game, once a run: a file that does not read as
// a notes list leaves the game without notes.
void read_whats_new(Launcher& launcher)
{
    // Marked loaded before the folder test, so a run without a write folder does not try again at
    // each check.
    launcher.whats_new.set_whats_new_loaded();
    if (launcher.options.write_dir.empty()) {
        return;
    }
    for (std::size_t i = 0; i < table_count(); ++i) {
        const std::string file =
            launcher.whats_new.whats_new_folder() + "/" + upgrades::update::game_row(static_cast<int>(i)).key + ".json";
        std::string text;
        bool opened = false;
        // A missing file leaves opened false and the game's notes as they were; only a file that
        // opens but does not read as notes clears them.
        orvex::read_whole_file(file, &text, &opened);
        if (opened && !upgrades::update::notes_from_text(text, &launcher.games[i].notes)) {
            launcher.games[i].notes.clear();
        }
    }
}

// The game's program was found at start, beside the launcher or through
// its variable: its releases are never checked.
bool beside_launcher(const Launcher& launcher, int game)
{
    // Any index outside the table counts as not beside the launcher, so callers need no bounds
    // test of their own.
    return game >= 0 && static_cast<std::size_t>(game) < max_games &&
           launcher.games[static_cast<std::size_t>(game)].program_given;
}

// The games the check asks: none beside the launcher, and a removed game
// only while its program is known.
std::array<bool, max_games> wanted_games(const Launcher& launcher)
{
    // For example, a removed game (catalog state 2) with an empty program is not asked, while a
    // removed game whose program is still known is.
    std::array<bool, max_games> wanted{};
    for (std::size_t i = 0; i < table_count(); ++i) {
        const int game = static_cast<int>(i);
        wanted[i] = !beside_launcher(launcher, game) &&
                    (upgrades::update::catalog_game(game).state != 2 || !launcher.games[i].program.empty());
    }
    return wanted;
}

bool any_program_known(const Launcher& launcher)
{
    return std::any_of(launcher.games.begin(), launcher.games.end(),
                       [](const GameRecord& game) { return !game.program.empty(); });
}

} // namespace

void CheckSteps::judge_check_again(int game)
{
    upgrades::update::GameVerdict& check = launcher.games[static_cast<std::size_t>(game)].check;
    if ((check.state == 3 || check.state == 4) && !check.release.tag.empty()) {
        const std::string installed = launcher.games.installed_version(game);
        // Only a check that found a release is judged again: installed 1.3 against tag 1.2 or 1.3
        // compares at most 0 and gives 4, up to date; with nothing installed the game stays at 3,
        // newer.
        check.state = !installed.empty() && upgrades::update::compare_tags(check.release.tag, installed) <= 0 ? 4 : 3;
    }
}

void CheckSteps::start_games_check()
{
    if (!launcher.whats_new.whats_new_loaded()) {
        read_whats_new(launcher);
    }
    if (launcher.check_run) {
        // Without KV3_GAMES_API in the environment and without a live check, a check run asks
        // nothing: each game gets a fresh verdict in state 1 with that message.
        if (std::getenv("KV3_GAMES_API") == nullptr && !live_check()) {
            for (auto& game_record : launcher.games) {
                upgrades::update::GameVerdict& check = game_record.check;
                check = upgrades::update::GameVerdict{};
                check.state = 1;
                check.message = "not asked in a check run";
            }
            std::printf("kv3: launcher: games: not asked in a check run\n");
            // A scripted offline run takes the offline state and its notice as if every check had
            // failed.
            if (launcher.options.script.offline) {
                launcher.checks.offline = true;
                no_internet_text();
                std::printf("kv3: launcher: offline: only the installed games listed\n");
            }
            return;
        }
        if (!launcher.options.shot_file.empty()) {
            // A screenshot is drawn once: the check runs here and now.
            const std::array<bool, max_games> wanted = wanted_games(launcher);
            for (std::size_t i = 0; i < table_count(); ++i) {
                if (wanted[i]) {
                    launcher.games[i].check = games::check_releases(
                        static_cast<int>(i), launcher.games.installed_version(static_cast<int>(i)));
                    launcher.whats_new.write_whats_new(static_cast<int>(i), launcher.games[i].check.notes);
                }
            }
            return;
        }
    }
    // The installed versions are read here, on the main thread, and handed to the check with the
    // list of wanted games.
    std::array<std::string, max_games> installed{};
    for (std::size_t i = 0; i < table_count(); ++i) {
        installed[i] = launcher.games.installed_version(static_cast<int>(i));
    }
    launcher.checks.start_games_check(installed, wanted_games(launcher));
}

void CheckSteps::take_games_check()
{
    // Null while the check still runs or none was started, so the main loop can call this at every
    // turn.
    const std::unique_ptr<BackgroundChecks::GamesCheck> taken = launcher.checks.take_finished_games_check();
    if (taken == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < table_count(); ++i) {
        const int game = static_cast<int>(i);
        if (beside_launcher(launcher, game)) {
            continue;
        }
        const upgrades::update::GameVerdict& result = taken->slots[i];
        upgrades::update::GameVerdict& check = launcher.games[i].check;
        // An answer that failed this time does not take back what an
        // earlier check of this run could tell.
        if (result.state == 1 && (check.state == 3 || check.state == 4)) {
            continue;
        }
        check = result;
        launcher.whats_new.write_whats_new(game, result.notes);
        // The game may have been installed or updated while its check ran.
        judge_check_again(game);
        std::printf("kv3: launcher: games: %s: %s\n", upgrades::update::game_row(game).key, check.message.c_str());
    }
    // Offline means every asked game failed (state 1); with every game beside the launcher none is
    // asked, any_checked stays false and the launcher never goes offline.
    bool any_checked = false;
    bool all_failed = true;
    for (std::size_t i = 0; i < table_count(); ++i) {
        if (!beside_launcher(launcher, static_cast<int>(i))) {
            any_checked = true;
            all_failed = all_failed && launcher.games[i].check.state == 1;
        }
    }
    const bool now_offline = any_checked && all_failed;
    // Logged only when the state changes, not at every check.
    if (now_offline != launcher.checks.offline) {
        launcher.checks.offline = now_offline;
        std::printf("kv3: launcher: %s\n", launcher.checks.offline ? "offline: only the installed games listed"
                                                                   : "online again: every game listed");
    }
    // Run after the offline state may have changed, so the notice and the main screen's empty text
    // follow it.
    no_internet_text();
    if (launcher.view.screen == ScreenKind::main) {
        launcher.builder.build_screen();
    }
    updates_summary();
    // A scripted install is tried once, after the first games check is taken, for each catalog
    // game whose key matches the scripted one.
    const std::optional<std::string>& install = launcher.options.script.game_install;
    if (install && !launcher.script.game_install_done) {
        launcher.script.game_install_done = true;
        for (std::size_t i = 0; i < table_count(); ++i) {
            if (upgrades::update::game_row(static_cast<int>(i)).key == *install) {
                launcher.actions.install_or_update(static_cast<int>(i));
            }
        }
    }
}

void CheckSteps::start_self_check()
{
    if (launcher.check_run) {
        // Without KV3_UPDATE_API in the environment and without a live check, a check run leaves
        // the launcher's own check unasked.
        if (std::getenv("KV3_UPDATE_API") == nullptr && !live_check()) {
            std::printf("kv3: launcher: update check at the start: not asked in a check run\n");
            return;
        }
        if (!launcher.options.shot_file.empty()) {
            // For a screenshot the check runs on this thread and its verdict is taken at once.
            launcher.checks.take_self_check(check_launcher_update(launcher_version_text));
            return;
        }
    }
    launcher.checks.start_self_check();
}

void CheckSteps::no_internet_text()
{
    // Without the private folder every check fails: the reason is known.
    const std::string offline_notice =
        launcher.checks.download_block.empty() ? std::string(no_internet) : launcher.checks.download_block;
    // The notice shows only while offline and no game's program is known; the private folder's
    // reason replaces the connection text, since it is the known cause.
    const std::string notice = launcher.checks.offline && !any_program_known(launcher) ? offline_notice : "";
    // True only for a notice that differs from the last one, so an unchanged notice is not logged
    // twice.
    const bool appears = !notice.empty() && notice != launcher.checks.no_internet_notice;
    launcher.checks.no_internet_notice = notice;
    // With no game listed, the main screen shows the notice in place of
    // the games.
    launcher.view.empty_text = notice;
    // The private folder's words were logged when they were found.
    if (appears && notice != launcher.checks.download_block) {
        std::printf("kv3: launcher: %s\n", notice.c_str());
    }
    // A status line starting with "Couldn't check" says the same as the notice, so it is cleared
    // while the notice shows.
    if (!notice.empty() && launcher.view.status.rfind("Couldn't check", 0) == 0) {
        launcher.view.status.clear();
    }
}

void CheckSteps::check_download_folder()
{
    std::string why;
    // A usable base, or a refusal without words, clears the block; only a refusal with a reason
    // sets it, so a reason "R" gives "Nothing can be downloaded: R."
    if (!orvex::private_temp_base(true, &why).empty() || why.empty()) {
        launcher.checks.download_block.clear();
        return;
    }
    launcher.checks.download_block = "Nothing can be downloaded: " + why + ".";
    launcher.problem(launcher.checks.download_block);
    std::printf("kv3: launcher: %s\n", launcher.checks.download_block.c_str());
}

void CheckSteps::check_for_updates()
{
    // Set first, so updates_summary waits until both checks are taken, and bottom_row starts no
    // second check meanwhile.
    launcher.checks.set_updates_asked(true);
    launcher.checks.start_catalog_fetch("CHECK FOR UPDATES", launcher.catalog_store, launcher.check_run);
    launcher.view.status = "Checking for updates...";
    launcher.view.status_good = true;
    // A check already under way is not started again; when it is taken, updates_summary runs once
    // more.
    if (launcher.checks.games_check() == nullptr) {
        start_games_check();
    }
    if (launcher.checks.self_check() == nullptr) {
        start_self_check();
    }
    launcher.builder.build_screen();
    // When both checks ended as they started, as in a check run, the summary comes out here;
    // otherwise the later take makes it.
    updates_summary();
}

void CheckSteps::updates_summary()
{
    if (!launcher.checks.updates_asked() || launcher.checks.games_check() != nullptr ||
        launcher.checks.self_check() != nullptr) {
        return;
    }
    // Cleared so that one press gives one summary.
    launcher.checks.set_updates_asked(false);
    std::string ready;
    for (const int game : updatable_games(launcher)) {
        ready += (ready.empty() ? "" : ", ") + std::string(upgrades::update::game_row(game).name) + " " +
                 upgrades::update::version_of_tag(launcher.games[static_cast<std::size_t>(game)].check.release.tag);
    }
    std::string unchecked;
    // Unchecked games are the installed ones, not beside the launcher, whose check failed this
    // time.
    for (std::size_t i = 0; i < table_count(); ++i) {
        if (!beside_launcher(launcher, static_cast<int>(i)) && launcher.games[i].install_kind != install_none &&
            launcher.games[i].check.state == 1) {
            const std::string name = upgrades::update::game_row(static_cast<int>(i)).name;
            unchecked += (unchecked.empty() ? "" : ", ") + name;
        }
    }
    // Self state 2 means the launcher's own check could not be made, so the launcher leads the
    // list.
    if (launcher.checks.self_state() == 2) {
        unchecked = unchecked.empty() ? "the launcher" : "the launcher, " + unchecked;
    }
    if (launcher.checks.launcher_update() != nullptr) {
        ready += (ready.empty() ? "the Hexfall launcher " : ", the Hexfall launcher ") +
                 upgrades::update::strip_v(launcher.checks.launcher_update()->release.tag);
    }
    // Known updates win over failed checks: with one game ready and another unchecked, the line
    // only says "Ready to update: ...".
    if (!ready.empty()) {
        launcher.view.status = "Ready to update: " + ready + ".";
        launcher.view.status_good = true;
    } else if (!unchecked.empty()) {
        launcher.view.status =
            "Couldn't check " + unchecked + ". " +
            (launcher.checks.download_block.empty() ? std::string("Check your connection and try again.")
                                                    : launcher.checks.download_block);
        launcher.view.status_good = false;
    } else {
        launcher.view.status = "Everything is up to date.";
        launcher.view.status_good = true;
    }
    // The log names the summary as made; the notice may then empty the line.
    const std::string summary = launcher.view.status;
    no_internet_text();
    std::printf("kv3: launcher: updates: %s\n", summary.c_str());
    // The screen is rebuilt, and the box opened, only on the main screen with no job and no box
    // open, so a summary never replaces work under way.
    if (launcher.view.screen == ScreenKind::main && launcher.jobs.work() == nullptr &&
        launcher.view.update_all.state == 0) {
        launcher.builder.build_screen();
        if (launcher.script.open_update_box) {
            launcher.script.open_update_box = false;
            // open_update_box is set only when open_update_all found no rows; the box opens now
            // only if this check found something to update.
            if (update_all_count(launcher) > 0) {
                launcher.actions.open_update_all();
            }
        }
    }
}

} // namespace sdlfe
