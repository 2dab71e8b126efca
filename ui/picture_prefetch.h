#ifndef UI_PICTURE_PREFETCH_H
#define UI_PICTURE_PREFETCH_H

#include "ui/picture.h"

#include <filesystem>
#include <string>

namespace sdlfe {

// The launcher's pictures decoded on a thread of their own while its window
// is being made, so that the first screen's layout does not wait for the
// PNG decoder. One prefetch at a time in a program; main thread only.

// Starts decoding every ".png" file directly inside `folder`. A prefetch
// already started is dropped first.
void prefetch_pictures(const std::string& folder);

// The picture read_png would give for `file` when the prefetch decoded it,
// handed over once (the next ask reads the file again); null otherwise.
// Waits for the decoding to end.
SurfacePtr take_prefetched_picture(const std::filesystem::path& file);

// Frees the pictures nobody took, once the first screen is drawn.
void drop_prefetched_pictures();

} // namespace sdlfe

#endif
