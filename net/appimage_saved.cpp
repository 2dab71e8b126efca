// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/appimage_saved.h"

namespace sdlfe {

std::vector<SavedVariable> appimage_saved;

} // namespace sdlfe
