// The note in the corner of the game's frame while the menu is closed. For
// now no note is ever chosen, so the corner stays empty.
#include "orvex/menu/menu_impl.h"

namespace orvex::sdl {

void GameMenu::Impl::choose_corner_note() {}

void GameMenu::Impl::corner_step(std::uint64_t) {}

int GameMenu::Impl::corner_fade(std::uint64_t) const
{
    return corner_alpha;
}

void GameMenu::Impl::draw_corner() {}

void GameMenu::Impl::update_notice() {}

} // namespace orvex::sdl
