#ifndef UI_TEXT_TEXT_H
#define UI_TEXT_TEXT_H

#include "ui/text/text_measure.h"

#include <string>
#include <vector>

// A handle on one of the document's two font families, copied by value.
// Without a measurer every text fits.
struct Text {
    // What measures; not owned.
    const sdlfe::TextMeasurer* ui = nullptr;
    // false for the family "title", true for "body".
    bool body = false;

    // sdlfe::cut_to_width measured in this family at `size`.
    std::string fit(const std::string& text, int size, int width, unsigned keep) const;

    // Word wrap in this family at `size`: like sdlfe::wrap_lines, except that
    // a word too wide for the width stands alone on its line, whole.
    std::vector<std::string> wrap(const std::string& text, int size, int width) const;

    // The width of a text in this family at `size` (0 without a measurer).
    int width(const std::string& text, int size) const;

    // The line spacing of this family at `size` (0 without a measurer).
    int line_height(int size) const;
};

#endif
