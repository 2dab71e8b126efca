/*
 * Rewrites the model's shown texts in place with widened spaces, each measured in the title family
 * at its fixed size scaled by the ratio.
 */
#include "ui/text/prepared_texts.h"

#include "ui/text/space_widening.h"

#include <string>

namespace sdlfe {

namespace {

int words_size(const UiModel& model)
{
    // The screen is checked before the variant, so a "find" screen gets 13 whatever its variant
    // is.
    if (model.screen == "find" || model.screen == "update" || model.screen == "copies") {
        return 13;
    }
    if (model.variant == "found" || model.variant == "place") {
        return 14;
    }
    if (model.variant == "nomusic") {
        return 15;
    }
    return 16;
}

} // namespace

void prepare_texts(UiModel& model, float ratio)
{
    const auto widen = [ratio](std::string& text, int size) {
        // The scaled size rounds to nearest: 13 at ratio 1.5 gives 19.5 + 0.5 = 20 pixels. A size
        // that rounds below 1 gives face 0 from font_face, and widen_spaces then returns the text
        // unchanged.
        text = widen_spaces(font_face("title", static_cast<int>(static_cast<float>(size) * ratio + 0.5f)), text);
    };
    widen(model.words, words_size(model));
    widen(model.path, 14);
    widen(model.status, model.screen == "main" ? 12 : 13);
    widen(model.package, 12);
    widen(model.stage, 13);
    widen(model.message, 10);
    widen(model.picker, 13);
    for (UiLine& line : model.lines) {
        widen(line.text, 13);
    }
    for (UiItem& item : model.items) {
        widen(item.name, 14);
        widen(item.version, 14);
    }
    const int notes_size = model.screen == "update" ? 13 : model.notes_size;
    for (std::string& note : model.notes) {
        widen(note, notes_size);
    }
}

} // namespace sdlfe
