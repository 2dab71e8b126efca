// A game's page with its WHAT'S NEW once after an update, and the launcher
// update screen's notes.
#include "screens/view/screen_builder.h"

#include "screens/launcher.h"

#include "startup/version.h"
#include "upgrades/notes/note_lines.h"
#include "upgrades/notes/release_notes.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

#include <cstdio>

namespace sdlfe {

namespace {

// A game index counts only when it fits both the launcher's max_games slots and the update table,
// so -1 or an index past either bound is refused.
bool in_table(int game)
{
    return game >= 0 && static_cast<std::size_t>(game) < max_games &&
           static_cast<std::size_t>(game) < upgrades::update::game_count();
}

} // namespace

// Every page opening starts from a cleared status, no uninstall prompt and no WHAT'S NEW; only an
// index inside the table goes on to compare versions.
void ScreenBuilder::open_game_page(int game)
{
    launcher.view.page.game = game;
    launcher.view.page.uninstall = false;
    launcher.view.page.whats_new = false;
    launcher.view.status.clear();
    launcher.view.screen = ScreenKind::game_page;
    if (!in_table(game)) {
        build_screen();
        return;
    }
    launcher.finder.look_again_if_gone(game);
    const std::string installed = launcher.games.installed_version(game);
    const std::string key = upgrades::update::game_row(game).key;
    // A reference into the seen map, so the assignment below changes the very entry that
    // write_seen saves.
    std::string& seen = launcher.whats_new.seen_version(key);
    // Decided before seen is updated, so this build still shows WHAT'S NEW; for example, with seen
    // "1.2" and installed "1.3", when is_newer_tag reports the update, the page shows it, seen
    // becomes "1.3" and is written, and the next opening compares "1.3" with "1.3".
    launcher.view.page.whats_new = upgrades::update::is_newer_tag(seen, installed);
    if (launcher.view.page.whats_new) {
        std::printf("kv3: launcher: page %s: WHAT'S NEW, updated from %s to %s\n", key.c_str(), seen.c_str(),
                    installed.c_str());
    }
    // An empty installed version never overwrites what was seen, and an unchanged one causes no
    // write.
    if (!installed.empty() && installed != seen) {
        seen = installed;
        launcher.whats_new.write_seen();
    }
    build_screen();
}

// Fills the launcher's update-notes lines from the chosen update, or leaves one placeholder line
// when no update is chosen.
void ScreenBuilder::update_notes()
{
    launcher.launcher_notes_lines.clear();
    if (launcher.actions.kept.chosen_update == nullptr) {
        launcher.launcher_notes_lines.emplace_back("(No notes with this release.)");
        return;
    }
    const upgrades::update::Verdict& verdict = *launcher.actions.kept.chosen_update;
    // Only the notes between the running launcher version and the release tag are taken; when none
    // match, the release's own body stands in as a single note.
    std::vector<upgrades::update::Note> notes =
        upgrades::update::notes_between(verdict.notes, launcher_version_text, verdict.release.tag);
    if (notes.empty()) {
        notes.push_back(upgrades::update::Note{verdict.release.tag, verdict.release.body});
    }
    for (const upgrades::update::Note& note : notes) {
        // The cap is checked both before each note and before each line, so the list never grows
        // past most_notes_lines.
        if (launcher.launcher_notes_lines.size() >= most_notes_lines) {
            break;
        }
        std::vector<std::string> lines;
        // A blank line separates each note from the one before it.
        if (!launcher.launcher_notes_lines.empty()) {
            lines.emplace_back();
        }
        // The VERSION heading appears only when more than one note is shown.
        if (notes.size() > 1) {
            lines.push_back("VERSION " + upgrades::update::strip_v(note.tag));
        }
        for (const upgrades::update::BodyLine& line : upgrades::update::body_lines(note.body)) {
            lines.push_back(line.text);
        }
        for (const std::string& line : lines) {
            if (launcher.launcher_notes_lines.size() >= most_notes_lines) {
                break;
            }
            launcher.launcher_notes_lines.push_back(line);
            // The run log gets the notes as a reader of the screen would
            // see them: wrapped at 500 pixels of the title family.
            for (const std::string& wrapped : launcher.title_text.wrap(line, 13, 500)) {
                std::printf("kv3: launcher: update notes: %s\n", wrapped.c_str());
            }
        }
    }
    // Notes whose bodies give no lines still end with the placeholder rather than an empty screen.
    if (launcher.launcher_notes_lines.empty()) {
        launcher.launcher_notes_lines.emplace_back("(No notes with this release.)");
    }
}

} // namespace sdlfe
