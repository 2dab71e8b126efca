/*
 * Puts the launcher into the state of a named sample screen, so each kind of screen can be built
 * and pictured without walking through the real flow. set_up_sample_screen may first show the
 * Vulkan problem. open_sample then picks the one helper whose name matches, and that helper sets
 * the screen kind, confirm kind and fixed texts. The scripted status and words overrides come
 * next, and only then is the screen built. Some samples call the launcher's real parts, such as
 * the self-update check, the copy finder or the catalog, so what they show depends on the machine.
 */
#include "screens/view/sample_screens.h"

#include "screens/launcher.h"
#include "startup/version.h"
#include "upgrades/self_update/launcher_update.h"

#include <cstdio>
#include <memory>

namespace sdlfe {

namespace {

const char* const no_disc_text =
    "No disc in a drive. Pick its image (.cue .iso), a download (.zip) or any file of the disc.";

bool ends_with(const std::string& text, const std::string& end)
{
    // True when end is a suffix of text. The size test comes first, so the compare offset cannot
    // go below zero.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool any_of(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* one : names) {
        if (name == one) {
            return true;
        }
    }
    return false;
}

// "game:KEY", "game:KEY:uninstall" and "game:KEY:notes".
void game_page_sample(Launcher& launcher, const std::string& name)
{
    // Drops the five-character "game:" prefix, so "game:KEY:notes" becomes "KEY:notes". Then
    // everything from the last colon is erased, leaving "KEY".
    std::string key = name.substr(5);
    const bool uninstall = ends_with(key, ":uninstall");
    const bool notes = ends_with(key, ":notes");
    if (uninstall || notes) {
        key.erase(key.rfind(':'));
    }
    upgrades::update::Game game = 0;
    // An unknown key returns early and leaves the launcher as it was.
    if (!upgrades::update::find_game(key, game)) {
        return;
    }
    // The page is opened only when it is not already showing this game, so a repeated call keeps
    // the page's state.
    if (launcher.view.screen != Launcher::ScreenKind::game_page || launcher.view.page.game != game) {
        launcher.builder.open_game_page(game);
    }
    // uninstall is set on every call, so a plain "game:KEY" clears an earlier uninstall view.
    // whats_new, by contrast, is only ever turned on here.
    launcher.view.page.uninstall = uninstall;
    if (notes) {
        launcher.view.page.whats_new = true;
    }
}

using Screen = Launcher::ScreenKind;
using Confirm = Launcher::ConfirmKind;

// "setup", "pick" and "files": the find screen.
void find_sample(Launcher& launcher, const std::string& name)
{
    launcher.view.screen = Screen::find;
    if (name == "files") {
        // "files" marks the run as coming from the hook, as copies_sample does for its samples.
        launcher.script.from_hook = true;
    }
    if (name == "pick") {
        launcher.view.status =
            "Not found on this computer or in a disc drive. Pick it: a disc image, a download, or Korv3.exe.";
    }
}

// "notes", "disc", "qmnotes" and "qmdisc": the main game's or the
// expansion's notes page, the disc ones with no disc found.
void notes_sample(Launcher& launcher, const std::string& name)
{
    // Only the expansion samples switch the selected game and load its notes, echoing each line to
    // the log. "notes" and "disc" keep whatever notes are set.
    if (name == "qmnotes" || name == "qmdisc") {
        launcher.selected_game = 1;
        launcher.view.notes = launcher.expansion_lines();
        for (const std::string& line : launcher.view.notes) {
            std::printf("kv3: launcher: note: %s\n", line.c_str());
        }
    }
    launcher.view.screen = Screen::notes;
    if (name == "disc" || name == "qmdisc") {
        launcher.view.status = no_disc_text;
    }
}

void found_sample(Launcher& launcher)
{
    launcher.view.screen = Screen::confirm;
    launcher.view.confirm_kind = Confirm::found;
    launcher.view.found_name = "Korvath 3";
    launcher.view.pick_other_text = "Click to pick other files";
    launcher.view.found_description = "An installed copy of Korvath 3 version 1.2.";
    launcher.builder.found_texts();
    // A non-empty files_to from the scripted run is handed to actions.picked. A missing or empty
    // one leaves the confirm as set up above.
    if (const std::optional<std::string>& files_to = launcher.options.script.files_to;
        files_to && !files_to->empty()) {
        launcher.actions.picked(37, *files_to);
    }
}

void place_sample(Launcher& launcher)
{
    // A sample tag is filled in only when no release check has set one, so a real tag is kept.
    if (launcher.games[0].check.release.tag.empty()) {
        launcher.games[0].check.release.tag = "v1.3.1";
    }
    launcher.actions.kept.place_game = 0;
    launcher.actions.kept.picked_place = launcher.queries.games_folder_for(0);
    launcher.view.confirm_kind = Confirm::place;
    launcher.view.screen = Screen::confirm;
    if (const std::optional<std::string>& install_to = launcher.options.script.install_to;
        install_to && !install_to->empty()) {
        launcher.actions.picked(37, *install_to);
    }
}

void no_music_sample(Launcher& launcher)
{
    launcher.selected_game = 1;
    launcher.view.screen = Screen::confirm;
    launcher.view.confirm_kind = Confirm::no_music;
    launcher.view.confirm_text = "That disc image has no CD audio tracks, so there is no music in it. The game "
                            "plays fine without its music.";
}

// "update": the launcher's update screen when a newer one is out;
// "updatebox": the UPDATE ALL box once the checks are back.
void update_sample(Launcher& launcher, const std::string& name)
{
    if (name == "update") {
        // The real self-update check runs first. Only a verdict with state 0 opens the update
        // screen with the chosen update; any other verdict leaves the screen unchanged.
        const upgrades::update::Verdict verdict = check_launcher_update(launcher_version_text);
        launcher.checks.take_self_check(verdict);
        if (verdict.state == 0) {
            launcher.actions.kept.chosen_update = launcher.checks.launcher_update();
            launcher.actions.open_launcher_update();
        }
        return;
    }
    // The box is always requested. A check is started only when UPDATE ALL has state 0 and no work
    // is running.
    launcher.script.open_update_box = true;
    if (launcher.view.update_all.state == 0 && launcher.jobs.work() == nullptr) {
        launcher.check_steps.check_for_updates();
    }
}

void copies_sample(Launcher& launcher, const std::string& name)
{
    if (name == "qmcopies") {
        launcher.selected_game = 1;
    }
    launcher.script.from_hook = true;
    launcher.finder.find_copies();
    launcher.view.screen = Screen::copies;
}

void work_sample(Launcher& launcher)
{
    launcher.view.screen = Screen::work;
    // Any earlier work is deleted before a fresh one takes its place, which then gets a fixed
    // title and progress of 0.62.
    delete_work(launcher.jobs.work());
    launcher.jobs.testing_work() = new_work();
    launcher.jobs.work()->title = "INSTALLING KORVATH 3";
    launcher.jobs.work()->last_progress = own::Progress{"Copying the movies", 0.62, "VIDEO\\C1M3.AVI"};
}

void needs_sample(Launcher& launcher)
{
    launcher.actions.kept.needs_game = 2;
    // The games it needs that have no program here, as the needs check
    // leaves them.
    launcher.actions.kept.needs.clear();
    // A key the catalog cannot find is skipped rather than added.
    for (const std::string& key : upgrades::update::catalog_game(2).needs) {
        upgrades::update::Game needed = 0;
        if (upgrades::update::find_game(key, needed) &&
            launcher.games[static_cast<std::size_t>(needed)].program.empty()) {
            launcher.actions.kept.needs.push_back(needed);
        }
    }
    launcher.view.confirm_kind = Confirm::needs;
    launcher.view.screen = Screen::confirm;
    launcher.view.confirm_text = "Korvath 1 Rewoven needs Korvath 3 and Quillmoor. Install all three? Up to 1.4 GB.";
}

// The state of the named sample; a name that matches nothing changes none.
void open_sample(Launcher& launcher, const std::string& name)
{
    // Names are tested in order and the first match wins. "osrfiles" opens the kit files of game 4
    // directly, and an unmatched name changes nothing.
    if (any_of(name, {"setup", "pick", "files"})) {
        find_sample(launcher, name);
    } else if (any_of(name, {"notes", "disc", "qmnotes", "qmdisc"})) {
        notes_sample(launcher, name);
    } else if (name == "data") {
        launcher.view.screen = Screen::data;
    } else if (name == "found") {
        found_sample(launcher);
    } else if (name == "place") {
        place_sample(launcher);
    } else if (name == "nomusic") {
        no_music_sample(launcher);
    } else if (name == "update" || name == "updatebox") {
        update_sample(launcher, name);
    } else if (name.rfind("game:", 0) == 0) {
        game_page_sample(launcher, name);
    } else if (name == "osrfiles") {
        launcher.job_ends.open_kit_files(4, false);
    } else if (any_of(name, {"copies", "qmcopies"})) {
        copies_sample(launcher, name);
    } else if (name == "work") {
        work_sample(launcher);
    } else if (name == "needs") {
        needs_sample(launcher);
    }
}

// KV3_LAUNCHER_SHOT_STATUS and KV3_LAUNCHER_SHOT_WORDS in place of the
// sample's own texts.
void take_shot_texts(Launcher& launcher, const ScriptedRun& script)
{
    // The status override is always drawn as a failed status.
    if (script.shot_status) {
        launcher.view.status = *script.shot_status;
        launcher.view.status_good = false;
    }
    if (script.shot_words) {
        // On a confirm screen the words replace the question text. Elsewhere they go to
        // shot_words, which the model uses in place of its own words.
        if (launcher.view.screen == Screen::confirm) {
            launcher.view.confirm_text = *script.shot_words;
        } else {
            launcher.view.shot_words = *script.shot_words;
        }
    }
}

} // namespace

void set_up_sample_screen(Launcher& launcher, const std::string& name)
{
    const ScriptedRun& script = launcher.options.script;
    // The Vulkan problem is shown only for the main screen, meaning an empty name or "main", and
    // only when vulkan_result is not 0.
    if (launcher.vulkan_result != 0 && (name.empty() || name == "main")) {
        launcher.play_flow.show_vulkan_problem();
    }
    open_sample(launcher, name);
    take_shot_texts(launcher, script);
    launcher.builder.build_screen();
    // build_screen resets hover to -1, so the first button can only be hovered after the build.
    // With a status override, hover goes back to -1, so no hovered button's note takes the status
    // line's place.
    if (!launcher.view.buttons.empty()) {
        launcher.view.hover = 0;
    }
    if (script.shot_status) {
        launcher.view.hover = -1;
    }
}

} // namespace sdlfe
