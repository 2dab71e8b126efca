#ifndef UI_RUN_SHOT_SIZE_H
#define UI_RUN_SHOT_SIZE_H

namespace sdlfe {

// The size of a screenshot run's picture.
struct ShotSize {
    int width = 854;
    int height = 480;
};

// The picture size from a "WxH" text (KV3_LAUNCHER_SHOT_SIZE; null for
// unset): a part that does not parse keeps its default of 854 by 480, and
// each side is clamped to 64..8192, however many digits it has.
ShotSize shot_size(const char* text);

// The games list's scroll position for a screenshot run, from the decimal
// text of KV3_LAUNCHER_LIST_Y: 0 for unset, no number or NaN; a number
// beyond a float's range gives its nearest end.
float shot_list_y(const char* text);

} // namespace sdlfe

#endif
