// The refresh of the kit's live settings from the signed catalog. For now
// the menu never refreshes them.
#include "orvex/menu/menu_impl.h"

namespace orvex::sdl {

void GameMenu::Impl::start_live() {}

} // namespace orvex::sdl
