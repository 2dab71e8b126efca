// The theme's colours the menu draws with, by their place in the theme's
// list (theme_colour).
#ifndef ORVEX_MENU_DRAW_MENU_COLOURS_H
#define ORVEX_MENU_DRAW_MENU_COLOURS_H

namespace orvex::sdl::menu_colours {

inline constexpr int header_colour = 1;
inline constexpr int line_colour = 2;
inline constexpr int panel_colour = 3;
inline constexpr int main_text = 4;
inline constexpr int dim_text = 5;
inline constexpr int accent_colour = 6;
inline constexpr int button_colour = 7;
inline constexpr int button_line = 9;
inline constexpr int button_text = 10;
inline constexpr int on_accent = 11;
inline constexpr int result_colour = 12;
inline constexpr int warning_colour = 13;
inline constexpr int selected_colour = 16;
inline constexpr int box_colour = 17;

} // namespace orvex::sdl::menu_colours

#endif
