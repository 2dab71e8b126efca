// The small builders that several screens share: the confirm screen's go
// pair, the game page's tabs and row buttons.
#include "screens/launcher.h"

namespace sdlfe {

void Launcher::add_go_pair(int id, const std::string& label)
{
    view.add_button(id_place_picker, "go", "CHANGE FOLDER", "", true);
    view.add_button(id, "go", label, "", true).style = "amber";
    view.build_focus = static_cast<int>(view.buttons.size()) - 1;
    view.add_button(id_back, "go", "BACK", "", true);
}

void Launcher::add_tabs()
{
    view.add_button(id_page_settings, "tabs", "SETTINGS", "", true).style = view.page.whats_new ? "flat tab" : "flat tab current";
    view.add_button(id_page_whats_new, "tabs", "WHAT'S NEW", "", true).style = view.page.whats_new ? "flat tab current" : "flat tab";
}

void Launcher::add_row_button(int id, const std::string& label, const std::string& name)
{
    // Before any panel the buttons still get a place of their own, "r-1",
    // which no panel shows.
    const std::string place = "r" + std::to_string(static_cast<int>(view.game_panels.size()) - 1);
    const bool enabled = !jobs.job_running() && !queries.game_running(view.page.game);
    Button& button = view.add_button(id, place, label, "", enabled);
    button.style = "flat";
    button.name = name;
}

} // namespace sdlfe
