/*
 * Holds the list where start-up keeps the AppImage variables it took out, for child programs.
 */
#include "net/process/appimage_saved.h"

namespace sdlfe {

std::vector<SavedVariable> appimage_saved;

} // namespace sdlfe
