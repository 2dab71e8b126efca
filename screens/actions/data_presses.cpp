// The data screen: moving the player's data folder elsewhere or back, and
// what becomes of the old copy a move leaves.
#include "screens/actions/actions.h"

#include "screens/launcher.h"

namespace sdlfe {

namespace {

using enum Launcher::ActionId;

} // namespace

void Actions::data_folder()
{
    launcher.view.status.clear();
    launcher.view.screen = Launcher::ScreenKind::data;
    launcher.builder.build_screen();
}

void Actions::move_elsewhere()
{
    launcher.want_folder_picker(id_move_elsewhere);
}

void Actions::move_back()
{
    ask_move_data(launcher.selected_usual_folder());
}

void Actions::keep_old_copy()
{
    launcher.notice("The old copy stays in " + kept.old_data_folder + ".");
    kept.files_from_button = false;
    launcher.view.screen = Launcher::ScreenKind::main;
    launcher.builder.build_screen();
}

} // namespace sdlfe
