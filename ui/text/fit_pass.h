#ifndef UI_TEXT_FIT_PASS_H
#define UI_TEXT_FIT_PASS_H

#include "ui/doc/rml.h"

namespace sdlfe {

// Fits every visible `fit` element under `root` (a laid-out document) to the
// width of its content box: its `text` attribute is shown at the largest whole
// pixel size from its own font size down to its floor (the `least` attribute
// in pixels at ratio 1, times `ratio`; without it the element never shrinks)
// at which it fits, and when even the floor is too wide it is cut in the
// middle with "...", keeping its first `keep` bytes. Sizes below the
// element's own get an inline font-size; texts are encoded and their spaces
// widened as the face needs.
//
// Each element remembers in its attributes the ratio it was fitted at (`dp`),
// its own font size (`base`) and the width and text it was fitted to
// (`done`); it is measured again only when one of those changes. When the
// ratio has changed, an element is only reset to its style sheet size, to be
// fitted in the next pass after the caller has laid the document out again.
// Returns whether any element changed; the caller lays out and runs the
// pass again while it does.
bool fit_pass(Rml::Element& root, float ratio);

} // namespace sdlfe

#endif
