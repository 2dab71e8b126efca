// The UPDATES page and the update prompt. For now the page is empty, and
// the prompt never opens.
#include "orvex/menu/menu_impl.h"

namespace orvex::sdl {

void GameMenu::Impl::updates_page(float, float, float, float) {}

void GameMenu::Impl::prompt_box() {}

} // namespace orvex::sdl
