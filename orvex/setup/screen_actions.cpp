#include "orvex/setup/screen.h"

#include <cstdint>
#include <string>

namespace orvex::sdl {

// For now a press is only heard and logged; the buttons' actions take its
// place.
void Screen::activate(ButtonId id)
{
    play_sound(click_sound);
    log("activate %s", std::to_string(static_cast<std::int32_t>(id)));
}

} // namespace orvex::sdl
