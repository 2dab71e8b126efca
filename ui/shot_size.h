#ifndef UI_SHOT_SIZE_H
#define UI_SHOT_SIZE_H

namespace sdlfe {

// The size of a screenshot run's picture.
struct ShotSize {
    int width = 854;
    int height = 480;
};

// The picture size from a "WxH" text (KV3_LAUNCHER_SHOT_SIZE; null for
// unset): a part that does not parse keeps its default of 854 by 480, and
// each side is clamped to 64..8192.
ShotSize shot_size(const char* text);

} // namespace sdlfe

#endif
