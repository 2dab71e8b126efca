// The pages GAME FILES, REPORT A PROBLEM, RESET SETTINGS and OPEN MY DATA
// FOLDER. For now each is empty: it shows nothing and has no button.
#include "orvex/menu/menu_impl.h"

namespace orvex::sdl {

void GameMenu::Impl::files_page(float, float, float) {}

void GameMenu::Impl::report_page(float, float, float) {}

void GameMenu::Impl::reset_page(float, float, float) {}

void GameMenu::Impl::data_page(float, float, float) {}

} // namespace orvex::sdl
