#ifndef UI_TEXT_PREPARED_TEXTS_H
#define UI_TEXT_PREPARED_TEXTS_H

#include "ui/model/ui_model.h"

namespace sdlfe {

// Widens the spaces (see widen_spaces) of the model's texts that the
// document shows at a size fixed for each, measured in the family "title" at
// that size times `ratio`: the paragraph `words` (13 on the screens "find",
// "update" and "copies", else 14 for the variants "found" and "place", 15
// for "nomusic", 16 otherwise), `path` 14, `status` 12 on "main" and 13
// elsewhere, `package` 12, `stage` 13, `message` 10, `picker` 13, each line's
// text 13, each item's name and version 14, and each note 13 on "update",
// otherwise `notes_size`. Every other text stays as it is.
void prepare_texts(UiModel& model, float ratio);

} // namespace sdlfe

#endif
