// The buttons of a screen and the small builders that several screens share:
// the confirm screen's go pair, the game page's tabs, panels and row buttons.
#include "screens/launcher.h"

namespace sdlfe {

Launcher::Button& Launcher::add_button(int id, const std::string& place, const std::string& label,
                                       const std::string& sub, bool enabled)
{
    Button& button = buttons.emplace_back();
    button.id = id;
    button.place = place;
    button.label = label;
    button.sub = sub;
    button.enabled = enabled;
    button.style = "plate";
    return button;
}

void Launcher::add_go_pair(int id, const std::string& label)
{
    add_button(id_place_picker, "go", "CHANGE FOLDER", "", true);
    add_button(id, "go", label, "", true).style = "amber";
    build_focus = static_cast<int>(buttons.size()) - 1;
    add_button(id_back, "go", "BACK", "", true);
}

void Launcher::add_tabs()
{
    add_button(id_page_settings, "tabs", "SETTINGS", "", true).style = page_whats_new ? "flat tab" : "flat tab current";
    add_button(id_page_whats_new, "tabs", "WHAT'S NEW", "", true).style = page_whats_new ? "flat tab current" : "flat tab";
}

void Launcher::add_page_panel(const std::string& title, const std::string& first, const std::string& second)
{
    UiPanel panel;
    panel.title = title;
    panel.buttons = "r" + std::to_string(game_panels.size());
    panel.on = true;
    panel.lines = {UiLine{first, "text", 0}, UiLine{second, "path", 3}};
    game_panels.push_back(std::move(panel));
}

void Launcher::add_row_button(int id, const std::string& label, const std::string& name)
{
    // Before any panel the buttons still get a place of their own, "r-1",
    // which no panel shows.
    const std::string place = "r" + std::to_string(static_cast<int>(game_panels.size()) - 1);
    const bool enabled = !jobs.job_running() && !game_running(page_game);
    Button& button = add_button(id, place, label, "", enabled);
    button.style = "flat";
    button.name = name;
}

bool Launcher::game_running(int game) const
{
    return game >= 0 && static_cast<std::size_t>(game) < max_games &&
           running[static_cast<std::size_t>(game)].process != nullptr;
}

} // namespace sdlfe
