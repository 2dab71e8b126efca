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

void GameMenu::Impl::press(int id)
{
    // Until the menu's input is built, only the files check's buttons act.
    if (id == 50) {
        start_check();
    } else if (id == 51) {
        cancel_check();
    }
}

void GameMenu::Impl::read_test_keys() {}

void GameMenu::Impl::test_keys(std::uint64_t) {}

} // namespace orvex::sdl
