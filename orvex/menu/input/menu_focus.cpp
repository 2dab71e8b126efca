// The focus of the open menu: arrows within the focused button's group, Tab
// through every button, both wrapping round; a focus moved onto another tab
// shows that tab's page.
#include "orvex/menu/menu_impl.h"
#include "orvex/update/settings/kit_settings.h"

namespace orvex::sdl {

namespace {

bool is_tab(int id)
{
    return id >= 100 && id < 100 + static_cast<int>(tab_names.size());
}

} // namespace

int GameMenu::Impl::focused_group() const
{
    for (const MenuButton& b : buttons) {
        if (b.id == focus) {
            return b.group;
        }
    }
    return 0;
}

void GameMenu::Impl::change_tab(int tab_index)
{
    tab = tab_index;
    confirm_change = false;
    confirm_reset = false;
    confirm_update = false;
    status.clear();
    dirty = true;
}

void GameMenu::Impl::move_focus(int step, bool all)
{
    lay_out();
    const int group = focused_group();
    std::vector<int> candidates;
    for (const MenuButton& b : buttons) {
        if (all || b.group == group) {
            candidates.push_back(b.id);
        }
    }
    if (candidates.empty()) {
        return;
    }
    const int n = static_cast<int>(candidates.size());
    int place = step > 0 ? -1 : 0;
    for (int i = 0; i < n; ++i) {
        if (candidates[static_cast<std::size_t>(i)] == focus) {
            place = i;
            break;
        }
    }
    const int id = candidates[static_cast<std::size_t>((n + (place + step) % n) % n)];
    set_focus(id);
}

void GameMenu::Impl::set_focus(int id)
{
    if (id == focus) {
        return;
    }
    focus = id;
    dirty = true;
    if (is_tab(id) && id != 100 + tab) {
        change_tab(id - 100);
    }
    if (id != 0) {
        play_sound(hover, static_cast<float>(orvex::kit_settings().hover_volume));
    }
}

void GameMenu::Impl::focus_page()
{
    lay_out();
    for (const MenuButton& b : buttons) {
        if (b.group == 1) {
            focus = b.id;
            dirty = true;
            return;
        }
    }
}

void GameMenu::Impl::focus_tabs()
{
    if (prompt_open) {
        return;
    }
    // The buttons of the page as it is now, not of the last frame.
    lay_out();
    if (focused_group() == 1) {
        set_focus(100 + tab);
    }
}

void GameMenu::Impl::press_tab(int id)
{
    change_tab(id - 100);
    focus = id;
    if (canvas_surface == nullptr && !canvas()) {
        return;
    }
    lay_out();
    for (const MenuButton& b : buttons) {
        if (b.group == 1) {
            focus = b.id;
            return;
        }
    }
}

} // namespace orvex::sdl
