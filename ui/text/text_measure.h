#ifndef UI_TEXT_TEXT_MEASURE_H
#define UI_TEXT_TEXT_MEASURE_H

#include <functional>
#include <string>

namespace sdlfe {

// The width of a text in whole pixels. A measure that gives 0 (no fonts yet)
// lets every text fit.
using Measure = std::function<int(const std::string&)>;

// What measures text in the document's two font families, "title" (body
// false) and "body" (body true), at a size in pixels. The launcher's UI object
// is the one real measurer; tests use fixed advances.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width of the text; 0 while no font can measure it.
    virtual int text_width(const std::string& text, int size, bool body) const = 0;
    // Line spacing of that family and size; 0 while there is no font.
    virtual int line_height(int size, bool body) const = 0;
};

} // namespace sdlfe

#endif
