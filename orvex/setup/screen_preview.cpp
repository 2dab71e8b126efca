#include "orvex/setup/screen.h"

namespace orvex::sdl {

// For now every sample is the files screen as it stands; the sample
// screens take its place.
void Screen::preview(const std::string& name)
{
    preview_name = name;
    log("preview %s", name);
    state = State::files;
    lay_out();
}

} // namespace orvex::sdl
