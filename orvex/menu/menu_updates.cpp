// The menu's update state. For now nothing feeds it: the start-up check
// runs and is stopped with the menu, but its verdict is not taken, and the
// launcher's news is not read.
#include "orvex/menu/menu_impl.h"
#include "orvex/text/version_text.h"

namespace orvex::sdl {

std::string GameMenu::Impl::game_word() const
{
    return hooks.game_name.empty() ? "the game" : hooks.game_name;
}

std::string GameMenu::Impl::this_version() const
{
    const std::string version = orvex::version_in_tag(hooks.update_source.tag);
    return version.empty() ? hooks.version : version;
}

void GameMenu::Impl::take_start_check() {}

void GameMenu::Impl::read_launcher_news() {}

void GameMenu::Impl::open_update_prompt() {}

void GameMenu::Impl::press_update(int) {}

} // namespace orvex::sdl
