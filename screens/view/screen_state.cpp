// The screen state's own small steps: the selected button, and the buttons
// and game-page panels that the screen builders append.
#include "screens/view/screen_state.h"

#include <utility>

namespace sdlfe {

int ScreenState::selected_button() const
{
    int index = focus >= 0 ? focus : hover;
    if (index < 0 || static_cast<std::size_t>(index) >= buttons.size() ||
        !buttons[static_cast<std::size_t>(index)].enabled) {
        return -1;
    }
    return index;
}

Button& ScreenState::add_button(int id, const std::string& place, const std::string& label, const std::string& sub,
                                bool enabled)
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

void ScreenState::add_page_panel(const std::string& title, const std::string& first, const std::string& second)
{
    UiPanel panel;
    panel.title = title;
    panel.buttons = "r" + std::to_string(game_panels.size());
    panel.on = true;
    panel.lines = {UiLine{first, "text", 0}, UiLine{second, "path", 3}};
    game_panels.push_back(std::move(panel));
}

} // namespace sdlfe
