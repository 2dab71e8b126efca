// The setup window's theme files made ready for its renderer: the kit
// theme's pictures as textures, its two faces, its two sounds. A file that
// is missing or unreadable is logged; the embedded face or sound, or no
// picture, takes its place and the run goes on.
#ifndef ORVEX_SETUP_WINDOW_KIT_ASSETS_H
#define ORVEX_SETUP_WINDOW_KIT_ASSETS_H

#include "orvex/setup/screen/screen.h"

#include <string>

struct SDL_Texture;

namespace orvex::sdl {

// The PNG at `path` as a blended, linearly scaled texture of the Screen's
// renderer, its size in `width` and `height` (when not null). Null, and no
// log, for an empty path; null with "theme: <path> could not be read" for a
// picture that could not be read.
SDL_Texture* load_kit_picture(Screen& screen, const std::string& path, int* width = nullptr, int* height = nullptr);

// Loads `font` with the theme's bold face (`face` 0) or medium face (1),
// else the embedded one, and logs "font <name>" or "font <name>: it could
// not be read, its text will be blank", naming the theme file when it is
// set and exists, else `label`. A font that could not be loaded draws
// nothing.
void load_kit_font(Screen& screen, Font& font, int face, const std::string& label);

// Decodes the theme's click sound (`which` 0) or hover sound (1), else the
// embedded one, into `sound`, with the gain 1.0 for the click and 0.7 for
// the hover. One that cannot be decoded stays empty and plays nothing.
void load_kit_sound(Screen& screen, int which, Sound& sound);

} // namespace orvex::sdl

#endif
