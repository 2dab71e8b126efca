// The menu's input. For now the menu takes no event: every one goes on to
// the game, and no key opens or drives the menu.
#include "orvex/menu/menu_impl.h"

namespace orvex::sdl {

bool GameMenu::Impl::handle(const SDL_Event& event)
{
    if (hooks.event_hook) {
        hooks.event_hook(event);
    }
    return false;
}

void GameMenu::Impl::handle_input(const SDL_Event&) {}

void GameMenu::Impl::move_focus(int, bool) {}

void GameMenu::Impl::set_focus(int) {}

// The update buttons' ids reach their actions already; every other id
// does nothing yet.
void GameMenu::Impl::press(int id)
{
    press_update(id);
}

void GameMenu::Impl::read_test_keys() {}

void GameMenu::Impl::test_keys(std::uint64_t) {}

} // namespace orvex::sdl
