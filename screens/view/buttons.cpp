// The small builders that several screens share: the confirm screen's go
// pair, the game page's tabs and row buttons.
#include "screens/view/screen_builder.h"

#include "screens/launcher.h"

namespace sdlfe {

void ScreenBuilder::add_go_pair(int id, const std::string& label)
{
    launcher.view.add_button(Launcher::id_place_picker, "go", "CHANGE FOLDER", "", true);
    launcher.view.add_button(id, "go", label, "", true).style = "amber";
    launcher.view.build_focus = static_cast<int>(launcher.view.buttons.size()) - 1;
    launcher.view.add_button(Launcher::id_back, "go", "BACK", "", true);
}

void ScreenBuilder::add_tabs()
{
    launcher.view.add_button(Launcher::id_page_settings, "tabs", "SETTINGS", "", true).style =
        launcher.view.page.whats_new ? "flat tab" : "flat tab current";
    launcher.view.add_button(Launcher::id_page_whats_new, "tabs", "WHAT'S NEW", "", true).style =
        launcher.view.page.whats_new ? "flat tab current" : "flat tab";
}

void ScreenBuilder::add_row_button(int id, const std::string& label, const std::string& name)
{
    // Before any panel the buttons still get a place of their own, "r-1",
    // which no panel shows.
    const std::string place = "r" + std::to_string(static_cast<int>(launcher.view.game_panels.size()) - 1);
    const bool enabled = !launcher.jobs.job_running() && !launcher.queries.game_running(launcher.view.page.game);
    Button& button = launcher.view.add_button(id, place, label, "", enabled);
    button.style = "flat";
    button.name = name;
}

} // namespace sdlfe
