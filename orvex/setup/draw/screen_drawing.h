// The parts of the setup window's frame that Screen::draw puts together,
// in the window's logical pixels; each reads the Screen and changes none of
// its model.
#ifndef ORVEX_SETUP_DRAW_SCREEN_DRAWING_H
#define ORVEX_SETUP_DRAW_SCREEN_DRAWING_H

#include "orvex/setup/screen/screen.h"

#include <SDL3/SDL_pixels.h>

#include <string>

namespace orvex::sdl::detail {

// One line of text as Font::draw draws it, in a theme colour.
void draw_text(const Screen& screen, Font& font, const std::string& text, int px, SDL_Color colour, int x, int y,
               int alignment = -1);
// The status line wrapped at (x, y), in `result` when it is good, else in
// `warning`; nothing when there is none.
void draw_status(Screen& screen, int px, int x, int y, int width);

// Full window: the side bar left of the content column.
void draw_side_bar(Screen& screen);
// Full window: the content of states files and asking, confirm, work, and
// needs_ask and needs.
void draw_files_screen(Screen& screen);
void draw_confirm_screen(Screen& screen);
void draw_work_screen(Screen& screen);
void draw_needs_screen(Screen& screen);
// Small window: whether to download the needed games' files.
void draw_needs_question(Screen& screen);

// Every button of the screen, in list order.
void draw_buttons(Screen& screen);
// While a picker waits to be opened: a note at the bottom of the window of
// the given logical size.
void draw_picker_note(Screen& screen, int width, int height);

} // namespace orvex::sdl::detail

#endif
