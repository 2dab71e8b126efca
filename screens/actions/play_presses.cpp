// PLAY of the main game, the expansion and Korvath 1, and the screens that
// stand before a PLAY: the notes page, the missing-music question and the
// Vulkan check.
#include "screens/actions/actions.h"

#include "screens/launcher.h"
#include "screens/log_line.h"
#include "screens/view/screen_texts.h"
#include "startup/vulkan_check.h"

namespace sdlfe {

namespace {

using enum Launcher::ActionId;
using Screen = Launcher::ScreenKind;

// The found files are looked at before a PLAY; a scripted run that goes on
// by itself accepts what the look finds and the notes it shows.
void look_before_play(Launcher& launcher, const std::string& folder)
{
    if (launcher.options.script.go) {
        launcher.script.found_accept = launcher.script.notes_accept = true;
    }
    // The look counts as coming from a PLAY, not from the GAME FILES button.
    launcher.actions.kept.files_from_button = false;
    launcher.view.status.clear();
    launcher.actions.look_at(folder);
}

void open_find_screen(Launcher& launcher)
{
    launcher.actions.kept.files_from_button = false;
    launcher.view.screen = Screen::find;
    launcher.view.status.clear();
    launcher.builder.build_screen();
}

} // namespace

void Actions::play_main()
{
    // This is set first so that the problem text and the look below work on the main game.
    // play_expansion sets it only on the branches that look or find.
    launcher.selected_game = 0;
    // If the finder looks again, this press only rebuilds the screen, and PLAY must be pressed
    // again.
    if (launcher.finder.look_again_if_gone(0)) {
        launcher.builder.build_screen();
    } else if (launcher.games[0].program.empty()) {
        launcher.problem("Korvath 3 isn't installed yet: press INSTALL on its card.");
        launcher.builder.build_screen();
    } else if (launcher.installs.kv3_install.found) {
        // An install that was found plays at once. One with an offer is looked at first, and its
        // notes and found files come before the play.
        if (!launcher.installs.kv3_install.offer) {
            launcher.play_flow.play();
        } else {
            look_before_play(launcher, launcher.installs.kv3_install.folder);
        }
    } else if (launcher.queries.status_read(0) && launcher.games[0].status.setup > 0) {
        open_find_screen(launcher);
    } else {
        not_served_here(0, id_play_main);
    }
}

void Actions::play_expansion()
{
    if (launcher.finder.look_again_if_gone(1)) {
        launcher.builder.build_screen();
    } else if (launcher.games[1].program.empty()) {
    } else if (!launcher.installs.expansion_folder.empty()) {
        // An expansion with no program takes the empty branch above, so the press does nothing.
        // One with a folder plays at once.
        launcher.play_flow.play_expansion();
    } else if (!launcher.installs.expansion_offered.empty()) {
        launcher.selected_game = 1;
        look_before_play(launcher, launcher.installs.expansion_offered);
    } else if (launcher.queries.status_read(1) && launcher.games[1].status.setup > 0) {
        launcher.selected_game = 1;
        open_find_screen(launcher);
    } else {
        not_served_here(1, id_play_expansion);
    }
}

void Actions::play_kv1()
{
    // With no Korvath 1 program known, the press is ignored.
    if (!launcher.installs.kv1_program_known) {
        return;
    }
    const std::string needs_text = kv1_needs_text(launcher);
    const orvex::GameStatus& status = launcher.games[2].status;
    // A non-empty needs text becomes the problem, for example "Korvath 1 " followed by the text
    // and a full stop.
    if (!needs_text.empty()) {
        launcher.problem("Korvath 1 " + needs_text + ".");
        launcher.builder.build_screen();
    } else if (launcher.queries.status_read(2) && status.setup > 0) {
        // The game starts only when its files are set up and were not just found by the search.
        // Otherwise its kit files open.
        if (status.files_state == 1 && status.note != "found by the search, not set up yet") {
            launcher.play_flow.start_kv1();
        } else {
            launcher.job_ends.open_kit_files(2, true);
        }
    } else if (launcher.installs.kv1_game_folder.empty()) {
        // With no game folder: if the status has been read, the copy is too old; if not, the
        // program is checked first under this PLAY's id.
        if (launcher.queries.status_read(2)) {
            kv1r_too_old();
        } else {
            launcher.job_ends.check_program(2, id_play_kv1);
        }
    } else {
        launcher.play_flow.start_kv1();
    }
}

void Actions::kv1r_too_old()
{
    const std::string& version = launcher.installs.program_versions[2];
    const std::string stamp = version.empty() ? "(unknown)" : version;
    const bool offered = launcher.games[2].check.state == 3;
    log_line("kv3: launcher: Korvath 1 Rewoven %s cannot be given its Korvath (1989): %s\n", stamp,
             offered ? "its update offered" : "said");
    // An offered update is installed only while no job runs. Otherwise the problem text asks for
    // an update.
    if (offered && launcher.jobs.work() == nullptr) {
        install_or_update(2);
        return;
    }
    launcher.problem("This Korvath 1 Rewoven is older than the launcher: update it to set up your Korvath (1989).");
    launcher.builder.build_screen();
}

void Actions::quit()
{
    launcher.run_exit.quit = true;
}

void Actions::notes_ok()
{
    launcher.view.status.clear();
    // Notes that were not shown before a PLAY just return to the main screen.
    if (!launcher.view.notes_then_play) {
        launcher.view.screen = Screen::main;
        launcher.builder.build_screen();
        return;
    }
    if (launcher.view.notes_for_expansion) {
        launcher.view.notes_then_play = launcher.view.notes_for_expansion = false;
        // For the expansion, the contents are checked and the main screen is built before
        // start_game(true) runs.
        launcher.finder.check_kv3_contents();
        launcher.view.screen = Screen::main;
        launcher.builder.build_screen();
        launcher.play_flow.start_game(true);
    } else {
        launcher.view.notes_then_play = false;
        launcher.play_flow.play();
    }
}

void Actions::play_without_music()
{
    launcher.view.status.clear();
    if (launcher.view.notes_then_play) {
        // Going through notes_ok lets the same code decide what starts, as if OK had been pressed
        // on the notes.
        launcher.view.screen = Screen::notes;
        activate(id_notes_ok);
        return;
    }
    launcher.view.screen = Screen::main;
    launcher.builder.build_screen();
    if (launcher.selected_game == 1) {
        launcher.play_flow.play_expansion();
    } else {
        launcher.play_flow.play();
    }
}

void Actions::vulkan_try_again()
{
    launcher.vulkan_result = check_vulkan();
    log_line("kv3: launcher: Vulkan checked again: %s\n",
             launcher.vulkan_result == 0 ? "found" : "still missing");
    // A result of 0 means Vulkan was found. Any other value shows the problem screen again.
    if (launcher.vulkan_result != 0) {
        launcher.play_flow.show_vulkan_problem();
    } else {
        launcher.notice("Vulkan found: Korvath 3 can start.");
        launcher.view.screen = Screen::main;
        launcher.builder.build_screen();
    }
}

} // namespace sdlfe
