// One card per game of the run: the state lines of its panel on the main
// screen, its main button and what that button still needs, and the entry
// lines that the first main screen logs.
#include "screens/view/game_cards.h"

#include "screens/launcher.h"

#include "games/programs/version_label.h"
#include "screens/view/screen_texts.h"
#include "screens/view/text_forms.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

#include <algorithm>
#include <cstdio>

namespace sdlfe {

namespace {

// Compared with a status note by exact text to tell files that were found but not set up.
const char* const not_set_up = "found by the search, not set up yet";

// keeps gets one 0 per line, so it always has as many entries as lines.
void set_lines(Card& card, std::vector<std::string> lines)
{
    card.lines = std::move(lines);
    card.keeps.assign(card.lines.size(), 0);
}

// "Ready, official: data 1.2, program v1.0.3, " and the like.
std::string ready_text(const std::string& version, const std::string& stamp, bool expansion)
{
    return "Ready, " + original_version_label(version, stamp, expansion) + ": " +
           data_program_text(version, stamp);
}

void log_entry(const std::string& name, const std::string& text)
{
    std::printf("kv3: launcher: entry %s: %s\n", name.c_str(), text.c_str());
}

} // namespace

// Adds the "Update ... is ready" line only for an installed game whose program was not given and
// whose check is at state 3. keeps is resized to match, line or not.
void GameCards::add_update_line(Card& card, int game) const
{
    const auto i = static_cast<std::size_t>(game);
    if (!launcher.games[i].program_given && !launcher.games[i].program.empty() && launcher.games[i].check.state == 3) {
        card.lines.push_back("Update " + upgrades::update::version_of_tag(launcher.games[i].check.release.tag) +
                             " is ready");
    }
    card.keeps.resize(card.lines.size(), 0);
}

// For an installed game, lists what it misses: first the games in its catalog needs (found, not
// itself, below count), then its own original files. A needed game that is installed or given
// counts only without a files folder and gets SET UP; one not installed gets GET.
FilesCard GameCards::files_card(int game) const
{
    FilesCard files;
    const std::size_t count = std::min(upgrades::update::game_count(), max_games);
    if (game < 0 || static_cast<std::size_t>(game) >= count ||
        launcher.games[static_cast<std::size_t>(game)].program.empty()) {
        return files;
    }
    std::vector<int> needed;
    for (const std::string& key : upgrades::update::catalog_game(upgrades::update::to_game(game)).needs) {
        upgrades::update::Game other = 0;
        if (upgrades::update::find_game(key, other) && other != game && static_cast<std::size_t>(other) < count) {
            needed.push_back(other);
        }
    }
    // Sorting makes the items, and which one gets the button, follow game index. Needs of games 2
    // and 1 are listed 1 first.
    std::sort(needed.begin(), needed.end());

    std::vector<std::string> items;
    for (const int u : needed) {
        const auto at = static_cast<std::size_t>(u);
        const std::string& name = upgrades::update::catalog_game(upgrades::update::to_game(u)).name;
        if (!launcher.games[at].program.empty() || launcher.games[at].program_given) {
            if (!launcher.queries.game_files_folder(u).empty()) {
                continue;
            }
            items.push_back(name + "'s game files");
            // An id of 0 means no button yet, so the first missing item picks the button and its
            // label.
            if (files.id == 0) {
                files.id = Launcher::id_set_up_base + u;
                files.label = "SET UP " + name;
            }
        } else {
            items.push_back(name);
            if (files.id == 0) {
                files.id = Launcher::id_get_base + u;
                files.label = "GET " + name;
            }
        }
    }
    const auto i = static_cast<std::size_t>(game);
    if (launcher.queries.status_read(game) && launcher.games[i].status.files_state == 0 &&
        (launcher.queries.has_original_sources(game) || !launcher.games[i].originals_problem.empty())) {
        // Game 2's own files are named after the 1989 game; any other game's are "its game files".
        items.push_back(game == 2 ? "Korvath (1989)'s game files" : "its game files");
        if (files.id == 0) {
            files.id = Launcher::id_game_files_base + game;
            files.label = "GET GAME FILES";
        }
    }
    // Two items give "Missing: A, B"; with none, missing stays empty.
    for (std::size_t k = 0; k < items.size(); ++k) {
        files.missing += (k == 0 ? "Missing: " : ", ") + items[k];
    }
    return files;
}

// When the game misses something, its card's button gets what it misses
// first; returns that button's id, 0 when nothing is missing.
int GameCards::take_files_card(Card& card, int game) const
{
    const FilesCard files = files_card(game);
    if (files.id != 0) {
        card.id = files.id;
        card.label = files.label;
        card.missing = files.missing;
    }
    return files.id;
}

// Only when something is missing does the card lose its ready lines for the files-not-here pair,
// keeping any update line.
void GameCards::apply_files_card(Card& card, int game) const
{
    if (take_files_card(card, game) == 0) {
        return;
    }
    const std::string& problem = launcher.games[static_cast<std::size_t>(game)].originals_problem;
    set_lines(card, {"Game files not here yet", problem.empty() ? "Not downloaded yet" : problem});
    add_update_line(card, game);
}

// A download card has card.game -1. At check state 2 it is a disabled, dim COMING SOON card.
void GameCards::fill_download_card(Card& card, int game) const
{
    const upgrades::update::GameVerdict& check = launcher.games[static_cast<std::size_t>(game)].check;
    card.id = Launcher::id_install_base + game;
    card.game = -1;
    if (check.state == 2) {
        set_lines(card, {"Coming soon"});
        card.label = "COMING SOON";
        card.enabled = false;
        card.dim = true;
        return;
    }
    std::vector<std::string> lines = {"Not installed"};
    const std::string release = release_text(launcher, game);
    // The release text gives at most two lines: "A\nB\nC" becomes "A" and "B\nC".
    const std::size_t newline = release.find('\n');
    lines.push_back(release.substr(0, newline));
    if (newline != std::string::npos) {
        lines.push_back(release.substr(newline + 1));
    }
    set_lines(card, std::move(lines));
    card.label = "DOWNLOAD";
    // DOWNLOAD is enabled only at check state 3 with no job running.
    card.enabled = check.state == 3 && !launcher.jobs.job_running();
}

void GameCards::fill_main_card(Card& card, int game) const
{
    fill_original_card(card, game, launcher.installs.kv3_install.found, launcher.installs.kv3_install.folder,
                       launcher.installs.kv3_install.version);
}

void GameCards::fill_expansion_card(Card& card, int game) const
{
    fill_original_card(card, game, !launcher.installs.expansion_folder.empty(), launcher.installs.expansion_folder,
                       launcher.installs.expansion_version);
}

// The main game and its expansion read the player's original install, so
// their cards say where it was found, or that PLAY will look for it.
void GameCards::fill_original_card(Card& card, int game, bool found, const std::string& folder,
                                   const std::string& version) const
{
    // A game with no program gets a download card. Otherwise it gets the ready lines with the
    // found folder, or a note that PLAY will look.
    const auto slot = static_cast<std::size_t>(game);
    if (launcher.games[slot].program.empty()) {
        fill_download_card(card, game);
        return;
    }
    const std::string text = ready_text(version, launcher.installs.program_versions[slot], game == 1);
    if (found) {
        set_lines(card, found_lines(text, folder));
    } else {
        set_lines(card, {"Not found yet:", "PLAY finds your game"});
    }
    add_update_line(card, game);
    // Game 1 gets the expansion's PLAY; any other game passed here gets the main PLAY.
    card.id = game == 1 ? Launcher::id_play_expansion : Launcher::id_play_main;
    card.game = game;
    // Last, so a missing need replaces the ready lines and the PLAY button.
    apply_files_card(card, game);
}

// With no known KV1 program, a download card is shown. A card that is not COMING SOON also gets
// the needs line, with a keeps entry to match it.
void GameCards::fill_kv1_card(Card& card, int game) const
{
    if (!launcher.installs.kv1_program_known) {
        fill_download_card(card, game);
        if (!card.dim) {
            card.lines.push_back("Needs KV3 and Quillmoor to play");
            card.keeps.push_back(0);
        }
        return;
    }
    const std::string& stamp = launcher.installs.program_versions[2];
    std::string first = "Rewoven " + (stamp.empty() ? std::string("ready") : upgrades::update::version_of_tag(stamp));
    first += launcher.installs.kv1_game_folder.empty() ? " \u00b7 1989 game not found yet" : " \u00b7 1989 game found";

    std::string second;
    // A needs text picks which original is missing from the KV3 install and the expansion folder.
    // Without one, the found folder wins, then the read status, then whether a later ask is
    // pending.
    if (!kv1_needs_text(launcher).empty()) {
        if (launcher.installs.kv3_install.found && !launcher.installs.kv3_install.folder.empty()) {
            second = "Needs Quillmoor";
        } else if (!launcher.installs.expansion_folder.empty()) {
            second = "Needs Korvath 3";
        } else {
            second = "Needs KV3 and Quillmoor";
        }
    } else if (!launcher.installs.kv1_game_folder.empty()) {
        second = launcher.installs.kv1_game_folder;
    } else if (launcher.queries.status_read(game)) {
        second = launcher.games[static_cast<std::size_t>(game)].status.setup < 1 ? "Update it to find the 1989 game"
                                                                    : "PLAY finds your Korvath (1989)";
    } else {
        second =
            launcher.checks.later_ask_pending(game) ? "Checking the Rewoven..." : "It did not answer: PLAY asks again";
    }
    set_lines(card, {first, second});
    add_update_line(card, game);
    card.id = Launcher::id_play_kv1;
    card.game = 2;
    card.enabled = !launcher.jobs.job_running();
    // Only the button and the missing text are taken, so the KV1 card keeps its own two lines.
    take_files_card(card, game);
}

void GameCards::fill_installed_card(Card& card, int game) const
{
    const auto i = static_cast<std::size_t>(game);
    const orvex::GameStatus& status = launcher.games[i].status;
    // The version comes from the record's tag when a record was found, else from the status.
    const std::string version = launcher.games[i].record_found
                                    ? upgrades::update::version_of_tag(launcher.games[i].record.tag)
                                    : status.version;
    const std::string with_version = version.empty() ? "" : " \u00b7 " + version;

    std::vector<std::string> lines;
    // Unread status comes first. The not-set-up note is checked before plain files_state 1, so
    // found-but-not-set-up files never show as Ready.
    if (!launcher.queries.status_read(game)) {
        lines = {"Installed" + with_version, "PLAY sets it up"};
    } else if (status.files_state == 1 && status.note == not_set_up) {
        lines = {"Game files found, not set up yet", "PLAY sets them up"};
    } else if (status.files_state == 1) {
        lines = {"Ready" + with_version, status.files_where};
        if (!status.note.empty()) {
            lines.push_back(status.note);
        }
    } else if (status.files_state == 0) {
        lines = {"Game files not found yet", "PLAY finds them"};
    } else {
        lines = {"Game files not ready"};
        if (!status.note.empty()) {
            lines.push_back(status.note);
        } else if (status.files_missing.empty()) {
            lines.push_back("PLAY sets them up");
        } else {
            lines.push_back("Missing: " + status.files_missing.front());
        }
    }
    set_lines(card, std::move(lines));
    add_update_line(card, game);
    card.id = Launcher::id_play_catalog_base + game;
    card.game = game;
    card.enabled = !launcher.jobs.job_running();

    const int files = take_files_card(card, game);
    if (files == 0) {
        return;
    }
    // When another game is missing, the lines become "Not ready" plus the missing text. When only
    // its own files are, just the second line is replaced.
    if (files != Launcher::id_game_files_base + game) {
        set_lines(card, {"Not ready", card.missing});
        add_update_line(card, game);
    } else if (card.lines.size() > 1) {
        card.lines[1] =
            launcher.games[i].originals_problem.empty() ? "Not downloaded yet" : launcher.games[i].originals_problem;
    }
}

// Makes min(game_count, max_games) cards titled from the catalog. Index 0 is the main game, 1 the
// expansion and 2 KV1. The rest are installed or download cards.
std::vector<Card> GameCards::fill_cards()
{
    const std::size_t count = std::min(upgrades::update::game_count(), max_games);
    std::vector<Card> cards(count);
    for (std::size_t i = 0; i < count; ++i) {
        cards[i].title = upgrades::update::catalog_game(upgrades::update::to_game(static_cast<int>(i))).button;
    }
    if (count > 0) {
        fill_main_card(cards[0], 0);
    }
    if (count > 1) {
        fill_expansion_card(cards[1], 1);
    }
    // The first two entries and the footer are logged once per GameCards, on the first call.
    if (!entries_logged_) {
        entries_logged_ = true;
        if (launcher.games[0].program.empty()) {
            log_entry("KORVATH 3", "Not installed");
        } else if (launcher.installs.kv3_install.found) {
            log_entry("KORVATH 3",
                      ready_text(launcher.installs.kv3_install.version, launcher.installs.program_versions[0], false) +
                          launcher.installs.kv3_install.folder);
        } else {
            log_entry("KORVATH 3", "Not found yet: click to find your game");
        }
        if (launcher.games[1].program.empty()) {
            log_entry("QUILLMOOR", "Not installed");
        } else if (!launcher.installs.expansion_folder.empty()) {
            log_entry("QUILLMOOR",
                      ready_text(launcher.installs.expansion_version, launcher.installs.program_versions[1], true) +
                          launcher.installs.expansion_folder);
        } else {
            log_entry("QUILLMOOR", "Not found yet: click to find your game");
        }
        std::printf("kv3: launcher: footer %s\n", launcher_title().c_str());
    }
    if (count > 2) {
        fill_kv1_card(cards[2], 2);
    }
    for (std::size_t i = 3; i < count; ++i) {
        if (!launcher.games[i].program.empty()) {
            fill_installed_card(cards[i], static_cast<int>(i));
        } else {
            fill_download_card(cards[i], static_cast<int>(i));
        }
    }

    // KV1's and the later entries are logged once, but only after game 2's later ask is no longer
    // pending. That may be a later call than the first.
    if (!kv1_entries_logged_ && !launcher.checks.later_ask_pending(2)) {
        kv1_entries_logged_ = true;
        std::string kv1;
        if (!launcher.installs.kv1_program_known) {
            kv1 = "Not installed";
        } else if (!kv1_needs_text(launcher).empty()) {
            kv1 = "Not ready: " + kv1_needs_text(launcher);
        } else if (!launcher.installs.kv1_game_folder.empty()) {
            kv1 = launcher.installs.program_versions[2].empty()
                      ? "Ready: " + launcher.installs.kv1_game_folder
                      : "Ready, " + launcher.installs.program_versions[2] + ": " + launcher.installs.kv1_game_folder;
        } else if (launcher.queries.status_read(2)) {
            kv1 = launcher.games[2].status.setup < 1
                      ? "Not set up: update Korvath 1 Rewoven to find your Korvath (1989)"
                      : "Not found yet: click to find your Korvath (1989)";
        } else {
            kv1 = "Did not answer: PLAY asks again";
        }
        log_entry("KORVATH 1", kv1);
        // Indexes 3 to 5 log fixed names, and any later card logs its title.
        const char* const fixed_names[] = {"KORVATH 1 ORIGINAL", "OSTRAND ORIGINAL", "OSTRAND REWOVEN"};
        for (std::size_t i = 3; i < count; ++i) {
            log_entry(i < 6 ? fixed_names[i - 3] : cards[i].title, join_lines(cards[i].lines));
        }
    }
    // Flushes the entry lines printed above.
    std::fflush(stdout);
    return cards;
}

} // namespace sdlfe
