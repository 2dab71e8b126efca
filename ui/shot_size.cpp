/*
 * Reads "WxH" with sscanf, which leaves any unparsed side at its default, then clamps both sides
 * into 64..8192.
 */
#include "ui/shot_size.h"

#include <algorithm>
#include <cstdio>

namespace sdlfe {

ShotSize shot_size(const char* text)
{
    ShotSize size;
    if (text != nullptr) {
        std::sscanf(text, "%dx%d", &size.width, &size.height);
    }
    size.width = std::clamp(size.width, 64, 8192);
    size.height = std::clamp(size.height, 64, 8192);
    return size;
}

} // namespace sdlfe
