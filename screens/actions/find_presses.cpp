// The find screen and the screens around it: looking for the game's files,
// picking them, the copies screen's rows, installing what was found, and
// BACK from each screen.
#include "screens/actions/actions.h"

#include "screens/launcher.h"
#include "ui/pickers/picker_filters.h"

namespace sdlfe {

namespace {

using enum Launcher::ActionId;
using Screen = Launcher::ScreenKind;
using Confirm = Launcher::ConfirmKind;

// A file picker for the purpose with one of the fixed filter tables.
void want_file(Launcher& launcher, int purpose, PickerFilters table)
{
    // The filter table and its count are passed together to the picker.
    launcher.want_picker(purpose, table.filters, table.count);
}

} // namespace

void Actions::use_copy(int row)
{
    // row indexes launcher.copies without a bounds check, so the caller must give a valid row.
    const CopyEntry& copy = launcher.copies[static_cast<std::size_t>(row)];
    // The copy in use is shown disabled.
    if (!copy.in_use) {
        look_at(copy.path);
    }
}

void Actions::find_game()
{
    // A negative files_game means the main game or the expansion, which is searched for here. A
    // catalog game looks through its own kit with an empty path, unless job_refused turns it down.
    if (kept.files_game < 0) {
        search();
    } else if (!launcher.job_refused("FIND THE GAME")) {
        launcher.job_ends.kit_look("");
    }
}

void Actions::back()
{
    switch (launcher.view.screen) {
    case Screen::confirm:
        back_from_confirm();
        return;
    case Screen::notes:
        activate(id_notes_ok);
        return;
    case Screen::find:
        // A find screen opened from a game page goes back to that page; a return_page of -1 falls
        // through to the main screen.
        if (launcher.view.return_page >= 0) {
            kept.files_from_button = false;
            launcher.builder.open_game_page(launcher.view.return_page);
            return;
        }
        break;
    case Screen::data:
    // The data and copies screens both step back to the find screen.
    case Screen::copies:
        launcher.view.screen = Screen::find;
        launcher.view.status.clear();
        launcher.builder.build_screen();
        return;
    default:
        break;
    }
    // files_from_button is cleared so that a later search uses a found copy directly, instead of
    // opening the copies screen.
    kept.files_from_button = false;
    launcher.view.screen = Screen::main;
    launcher.view.status.clear();
    launcher.builder.build_screen();
}

void Actions::back_from_confirm()
{
    switch (launcher.view.confirm_kind) {
    case Confirm::move_data:
        launcher.view.screen = Screen::data;
        break;
    case Confirm::old_copy:
        // BACK from the old-copy question acts the same as pressing keep-old-copy.
        activate(id_keep_old_copy);
        return;
    case Confirm::vulkan:
        launcher.view.screen = Screen::main;
        break;
    case Confirm::from_someone:
        launcher.view.confirm_kind = Confirm::none;
        launcher.view.screen = Screen::main;
        launcher.view.status.clear();
        break;
    case Confirm::place:
        // Clearing place_game stops install_target from using the picked place for this game.
        kept.place_game = -1;
        launcher.view.screen = Screen::main;
        break;
    case Confirm::no_music:
        // confirm_from holds, as an int, the screen that add_from_disc was started from.
        launcher.view.screen = launcher.view.confirm_from == 1 ? Screen::find : Screen::notes;
        break;
    case Confirm::needs:
        // The needs question is dropped whole: both its game and its list are cleared.
        kept.needs_game = -1;
        kept.needs.clear();
        launcher.view.screen = Screen::main;
        break;
    default:
        launcher.view.screen = Screen::find;
        break;
    }
    launcher.builder.build_screen();
}

void Actions::patch_picker()
{
    want_file(launcher, id_patch_picker, patch_filters());
}

void Actions::pick_disc()
{
    launcher.notice("No disc in a drive. Pick its image (.cue .iso), a download (.zip) or any file of the disc.");
    launcher.builder.build_screen();
    want_file(launcher, id_add_from_disc, disc_filters());
}

void Actions::install_found_files()
{
    if (launcher.job_refused("INSTALL")) {
        return;
    }
    if (kept.files_game >= 0) {
        kit_install();
    } else {
        launcher.job_ends.install_found();
    }
}

void Actions::cancel()
{
    // With no job running, cancel does nothing.
    if (launcher.jobs.work() != nullptr) {
        launcher.jobs.work()->cancel = true;
    }
}

void Actions::pick_file_or_disc()
{
    // The missing-music question picks the disc that holds the music.
    if (launcher.view.confirm_kind == Confirm::no_music) {
        want_file(launcher, id_add_from_disc, disc_filters());
        return;
    }
    pick_file();
}

void Actions::pick_file()
{
    // A catalog game shows its own pick words; the main game and the expansion use the fixed text.
    const std::string words = kept.files_game >= 0 ? launcher.view.find_pick_words
                                                                    : "a disc image, a download, or Korv3.exe";
    launcher.notice("Pick the copy to use: " + words + ".");
    launcher.view.screen = Screen::find;
    launcher.builder.build_screen();
    want_file(launcher, id_game_files_picked, find_filters());
}

void Actions::pick_folder()
{
    // The folder picker's purpose follows the screen: a pick made on a confirm question adds from
    // a disc, and any other pick gives the game's files.
    launcher.want_folder_picker(launcher.view.screen == Screen::confirm ? id_add_from_disc : id_game_files_picked);
}

void Actions::install_from_file()
{
    launcher.notice("Pick a game's download: a .zip on Windows, a .dmg on the Mac, an .AppImage on Linux.");
    want_file(launcher, id_install_from_file, download_filters());
}

void Actions::add_anyway()
{
    install_file_go();
}

} // namespace sdlfe
