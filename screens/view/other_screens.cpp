// The buttons of the screens between the main screen and the game page: GAME
// FILES, the confirm questions, the work, notes, data, update and copies
// screens. Their words come from the actions that open them and the model.
#include "screens/view/screen_builder.h"

#include "screens/launcher.h"

#include "net/job_meter.h"
#include "upgrades/releases/game_assets.h"
#include "upgrades/run_games.h"

#include <cstdio>
#include <filesystem>

namespace sdlfe {

namespace {

// The sub text shared by the ADD FROM MY DISC button on the find screen and on the notes screen.
const char* const disc_sub = "A disc in a drive, its image, a download (.zip) or any file of it";
// True only when files_state is 1 and the note is not found_not_set_up. The find screen uses it to
// offer only the two pick buttons for a game whose files are already in place.
bool ready_files(const orvex::GameStatus& status)
{
    return status.files_state == 1 && status.note != orvex::found_not_set_up;
}

// The same folder, by the file system or by its text; a folder that cannot
// be looked at is taken as another one.
bool same_folder(const std::string& one, const std::string& other)
{
    // Equal texts count as the same folder without asking the file system, so two identical
    // spellings match even when the folder does not exist.
    if (one == other) {
        return true;
    }
    // The error_code overload of equivalent does not throw. When either path cannot be looked at,
    // ec is set and the result is false, so the data screen then offers MOVE IT BACK.
    std::error_code ec;
    const bool same = std::filesystem::equivalent(one, other, ec);
    return !ec && same;
}

} // namespace

// Handles every screen kind other than main and game_page, which build_screen builds itself. The
// work and update screens need only fixed foot buttons, so they are built inline here. A kind not
// listed gets no buttons.
void ScreenBuilder::build_other_screen()
{
    switch (launcher.view.screen) {
    case ScreenKind::find:
        build_find_screen();
        break;
    case ScreenKind::confirm:
        build_confirm_screen();
        break;
    case ScreenKind::work:
        launcher.view.add_button(Launcher::id_cancel, "foot", "CANCEL", "", true);
        break;
    case ScreenKind::notes:
        build_notes_screen();
        break;
    case ScreenKind::data:
        build_data_screen();
        break;
    case ScreenKind::update:
        launcher.view.add_button(Launcher::id_update_go, "foot", "UPDATE", "", true);
        launcher.view.add_button(Launcher::id_update_back, "foot", "BACK", "", true);
        break;
    case ScreenKind::copies:
        build_copies_screen();
        break;
    default:
        break;
    }
}

void ScreenBuilder::build_find_screen()
{
    // game is checked against max_games before it indexes games. When it is out of range, g falls
    // back to 0 only so the expression is well formed, and each use of g below is guarded by known
    // as well.
    const int game = launcher.queries.find_screen_game();
    const bool known = game >= 0 && static_cast<std::size_t>(game) < max_games;
    const auto g = static_cast<std::size_t>(known ? game : 0);
    // A kept download problem is shown as a failed status, but only when nothing has set the
    // status yet, so a message already placed is not overwritten.
    if (known && !launcher.games[g].originals_problem.empty() && launcher.view.status.empty()) {
        launcher.view.status = launcher.games[g].originals_problem;
        launcher.view.status_good = false;
    }
    // The download button needs all of these: a read status, absent files (files_state 0) and
    // original sources for the game. Its label becomes RETRY THE DOWNLOAD while a problem from an
    // earlier try is still kept.
    if (known && launcher.queries.status_read(game) && launcher.games[g].status.files_state == 0 &&
        launcher.queries.has_original_sources(game)) {
        // The sources the download would use, so the size shown is the size
        // fetched.
        const std::vector<upgrades::update::CatalogGame::Original> sources = upgrades::update::originals_for(
            upgrades::update::catalog_game(upgrades::update::to_game(game)), launcher.games[g].status.version);
        const upgrades::update::CatalogGame::Original& source = sources.front();
        // The sub line joins the source's note with its size. An empty note is replaced by a
        // general text, giving "The original game files · " followed by megabytes_text of the
        // size.
        const std::string what = source.note.empty() ? "The original game files" : source.note;
        launcher.view.add_button(Launcher::id_download_originals, "find",
                                 launcher.games[g].originals_problem.empty() ? "DOWNLOAD THE GAME FILES"
                                                                             : "RETRY THE DOWNLOAD",
                                 what + " \u00b7 " + megabytes_text(source.size), true);
    }

    // Cleared only in the branch where the game's files are ready, so the second row of pick
    // buttons and MY DATA FOLDER are not added a second time.
    bool find_the_game = true;
    // A negative files_game means the screen was not opened for one game. FIND THE GAME then gets
    // its own fixed sub text in place of find_sub.
    if (launcher.actions.kept.files_game < 0) {
        launcher.view.add_button(Launcher::id_find_game, "find", "FIND THE GAME",
                                 "A disc image, a download (.zip .iso), or Korv3.exe in an installed copy", true);
    } else if (static_cast<std::size_t>(launcher.actions.kept.files_game) < max_games &&
               ready_files(launcher.games[static_cast<std::size_t>(launcher.actions.kept.files_game)].status)) {
        // Its files are in place: the player may only point it elsewhere.
        launcher.view.add_button(Launcher::id_pick_file, "find", "PICK A FILE", launcher.view.find_sub, true);
        launcher.view.add_button(Launcher::id_pick_folder, "pick", "PICK A FOLDER", launcher.view.find_sub, true);
        find_the_game = false;
    } else {
        launcher.view.add_button(Launcher::id_find_game, "find", "FIND THE GAME", launcher.view.find_sub, true);
    }
    if (find_the_game) {
        launcher.view.add_button(Launcher::id_pick_file, "pick", "PICK A FILE", "", true);
        launcher.view.add_button(Launcher::id_pick_folder, "pick", "PICK A FOLDER", "", true);
        // MY DATA FOLDER needs a general find screen opened from a button. For the expansion
        // (selected_game 1) it is then always offered; for the main game, only when the options
        // gave no write folder.
        if (launcher.actions.kept.files_game < 0 && launcher.actions.kept.files_from_button &&
            (launcher.selected_game == 1 || !launcher.options.write_dir_given)) {
            launcher.view.add_button(Launcher::id_data_folder, "pick", "MY DATA FOLDER", "", true);
        }
    }

    if (launcher.actions.kept.files_game < 0) {
        // The disc button is offered when the selected game's install exists but lacks something.
        // For the expansion that is music or sounds; for the main game it is music or movies.
        const bool lacks =
            launcher.selected_game == 1
                ? !launcher.installs.expansion_folder.empty() &&
                      (launcher.play_options.expansion_no_music || launcher.play_options.expansion_low_sounds)
                : launcher.installs.kv3_install.found &&
                      (launcher.play_options.kv3_no_music || launcher.play_options.kv3_no_movies);
        if (lacks) {
            launcher.view.add_button(Launcher::id_add_from_disc, "disc", "ADD FROM MY DISC", disc_sub, true);
        }
    }
    // BACK is added last on every path, so it always closes the foot row.
    launcher.view.add_button(Launcher::id_back, "foot", "BACK", "", true);
}

void ScreenBuilder::build_confirm_screen()
{
    // Each confirm kind adds its own buttons. A kind not listed falls to a lone BACK, so the
    // screen can still be left.
    switch (launcher.view.confirm_kind) {
    case ConfirmKind::found:
        // The found item shows what was found; pressing it picks something else.
        launcher.view.add_button(Launcher::id_pick_file_or_disc, "found", launcher.view.found_name,
                                 launcher.view.pick_other_text, true);
        // add_go_pair adds CHANGE FOLDER, the INSTALL button as the default focus, and BACK, all
        // in the "go" group.
        add_go_pair(Launcher::id_install_found, "INSTALL");
        break;
    case ConfirmKind::move_data:
        launcher.view.add_button(Launcher::id_move, "go", "MOVE", "", true);
        launcher.view.add_button(Launcher::id_back, "go", "BACK", "", true);
        break;
    case ConfirmKind::old_copy:
        launcher.view.add_button(Launcher::id_remove_old_copy, "go", "REMOVE THE OLD COPY", "", true);
        launcher.view.add_button(Launcher::id_keep_old_copy, "go", "KEEP IT", "", true);
        break;
    case ConfirmKind::vulkan:
        launcher.view.add_button(Launcher::id_vulkan_try_again, "go", "TRY AGAIN", "", true);
        launcher.view.add_button(Launcher::id_back, "go", "BACK", "", true);
        break;
    case ConfirmKind::from_someone:
        launcher.view.add_button(Launcher::id_add_anyway, "go", "ADD ANYWAY", "", true);
        launcher.view.add_button(Launcher::id_back, "go", "BACK", "", true);
        break;
    case ConfirmKind::place:
        add_go_pair(Launcher::id_download_here, "DOWNLOAD");
        break;
    case ConfirmKind::no_music:
        launcher.view.add_button(Launcher::id_play_without_music, "plates", "PLAY WITHOUT MUSIC", "", true).style =
            "amber";
        // The button was just appended, so its index is the list size minus one. build_screen
        // turns that into the focus once the build ends.
        launcher.view.build_focus = static_cast<int>(launcher.view.buttons.size()) - 1;
        launcher.view.add_button(Launcher::id_pick_file_or_disc, "pick", "PICK A FILE",
                                 "An image, a .zip, or any file of it", true);
        launcher.view.add_button(Launcher::id_pick_folder, "pick", "PICK A FOLDER", "The disc's, or its image's", true);
        launcher.view.add_button(Launcher::id_back, "foot", "BACK", "", true);
        break;
    case ConfirmKind::needs:
        // When a press has emptied the list, nothing is left to install and only BACK is offered.
        if (launcher.actions.kept.needs.empty() && launcher.actions.kept.needs_from_press) {
            // Everything it needed came in meanwhile: nothing is left to do.
            launcher.view.add_button(Launcher::id_back, "go", "BACK", "", true);
            break;
        }
        // The label follows the list. An empty list that did not come from a press gives INSTALL
        // ANYWAY; a press with items left gives INSTALL; anything else gives INSTALL ALL. The
        // button is amber and takes the focus.
        launcher.view
            .add_button(Launcher::id_install_needs, "go",
                        launcher.actions.kept.needs.empty()      ? "INSTALL ANYWAY"
                        : launcher.actions.kept.needs_from_press ? "INSTALL"
                                                    : "INSTALL ALL",
                        "", true)
            .style = "amber";
        launcher.view.build_focus = static_cast<int>(launcher.view.buttons.size()) - 1;
        launcher.view.add_button(Launcher::id_back, "go", "CANCEL", "", true);
        break;
    default:
        launcher.view.add_button(Launcher::id_back, "go", "BACK", "", true);
        break;
    }
}

void ScreenBuilder::build_notes_screen()
{
    // The notes layout decides whether ADD FROM MY DISC appears at all: a negative disc_y means
    // the layout left it no place.
    const NotesLayout layout = launcher.notes_layout();
    // Logs the layout, so a run's output shows where the notes, status line and buttons landed and
    // whether the notes ran into the buttons.
    std::printf("kv3: launcher: notes: %zu at size %d and width %d, the status line at y %d, ADD FROM MY DISC at %d, "
                "OK at %d, %s\n",
                launcher.view.notes.size(), layout.size, layout.width, layout.status_y, layout.disc_y, layout.ok_y,
                layout.fits ? "above the buttons" : "into the buttons");
    if (layout.disc_y >= 0) {
        launcher.view.add_button(Launcher::id_add_from_disc, "disc", "ADD FROM MY DISC", disc_sub, true);
    }
    launcher.view.add_button(Launcher::id_notes_ok, "foot", "OK", "", true);
}

void ScreenBuilder::build_data_screen()
{
    launcher.view.add_button(Launcher::id_move_elsewhere, "plates", "MOVE IT TO ANOTHER FOLDER",
               "Copied, checked, then switched. The old copy goes only if you say so", true);
    const std::string current = launcher.queries.selected_write_folder();
    const std::string usual = launcher.selected_usual_folder();
    // MOVE IT BACK appears only when a write folder is set and it differs from the usual one. An
    // empty current folder hides the button.
    if (!current.empty() && !same_folder(current, usual)) {
        launcher.view.add_button(Launcher::id_move_back, "plates", "MOVE IT BACK TO THE USUAL FOLDER", "", true);
    }
    launcher.view.add_button(Launcher::id_back, "foot", "BACK", "", true);
}

void ScreenBuilder::build_copies_screen()
{
    // The trailing space lets the version follow directly: "Korvath 3 " plus "1.2" gives "Korvath
    // 3 1.2".
    const std::string name = launcher.selected_game == 1 ? "Quillmoor " : "Korvath 3 ";
    // At most four copies get a row, with ids id_copy_row_base plus 0 to 3. Any further copies are
    // not shown.
    for (std::size_t r = 0; r < launcher.copies.size() && r < 4; ++r) {
        const CopyEntry& copy = launcher.copies[r];
        std::string sub = name + copy.version;
        if (copy.missing.empty()) {
            sub += " \u00b7 nothing missing";
        } else {
            sub += " \u00b7 missing: ";
            // The missing items are joined with ", ": items a and b give " · missing: a, b".
            for (std::size_t m = 0; m < copy.missing.size(); ++m) {
                sub += (m == 0 ? "" : ", ") + copy.missing[m];
            }
        }
        const int id = Launcher::id_copy_row_base + static_cast<int>(r);
        // The copy in use is drawn disabled and named IN USE. The others are named COPY 1, COPY 2
        // and so on, counting rows from one.
        if (copy.in_use) {
            launcher.view.add_button(id, "copies", copy.path, "IN USE \u00b7 " + sub, false).name = "IN USE";
        } else {
            launcher.view.add_button(id, "copies", copy.path, sub, true).name = "COPY " + std::to_string(r + 1);
        }
    }
    launcher.view.add_button(Launcher::id_copies_pick_file, "pick", "PICK A FILE", "An image, a .zip, or Korv3.exe",
                             true);
    launcher.view.add_button(Launcher::id_pick_folder, "pick", "PICK A FOLDER", "An installed copy's, or the disc's",
                             true);
    launcher.view.add_button(Launcher::id_back, "foot", "BACK", "", true);
}

} // namespace sdlfe
