// CHECK MY FILES. For now the page is empty and no check is ever started.
#include "orvex/menu/menu_impl.h"

namespace orvex::sdl {

void GameMenu::Impl::start_check() {}

void GameMenu::Impl::log_check() {}

void GameMenu::Impl::check_page(float, float, float) {}

} // namespace orvex::sdl
