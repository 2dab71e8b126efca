#ifndef UI_MODEL_BUTTON_MARKUP_H
#define UI_MODEL_BUTTON_MARKUP_H

#include "ui/doc/rml.h"
#include "ui/model/ui_model.h"

#include <map>
#include <string>
#include <vector>

namespace sdlfe {

// The markup of one button: a `btn` element whose `i` attribute is the
// button's index and whose class is its kind, then " off" when it is not on,
// then " two" when it has a sub text (never for "tick" kinds). Texts are
// encoded; the kind is written as it is. A kind beginning "tick" gets a check
// mark and three fitted texts (label, sub, state); "gear" a cog picture; "seg"
// the split UPDATE look; every other kind a fitted label (shrinking to 13 px
// for "plate", 11 px otherwise) and, with a sub text, a fitted sub text.
std::string button_markup(const UiButton& button);

// The markup of a group: the buttons in order, except that each "gear"
// button goes before everything gathered so far, so the gears come first
// (a later one before an earlier one). A, G1, B, G2 -> G2 G1 A B.
std::string group_markup(const std::vector<UiButton>& buttons);

// Writes each group into every element under `root` with a `buttons`
// attribute naming it (no such group: empty markup). An element is rewritten
// only when its `filled` attribute differs from the markup or it has no
// children, so what the program set on unchanged buttons (their "hot" class,
// fitted sizes) survives; a rewritten element keeps the markup in `filled`
// and gets the class "empty" exactly when the markup is empty.
void fill_button_groups(Rml::Element& root, const std::map<std::string, std::vector<UiButton>>& groups);

} // namespace sdlfe

#endif
