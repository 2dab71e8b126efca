// The logical sizes the setup window's screens are laid out and drawn in.
#ifndef ORVEX_SETUP_WINDOW_WINDOW_SIZES_H
#define ORVEX_SETUP_WINDOW_WINDOW_SIZES_H

namespace orvex::sdl {

inline constexpr int kFullWidth = 960;
inline constexpr int kFullHeight = 540;
inline constexpr int kSmallWidth = 600;
inline constexpr int kSmallHeight = 270;

} // namespace orvex::sdl

#endif
