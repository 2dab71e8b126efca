/*
 * Text's measuring methods forward to its TextMeasurer in the chosen family. fit and wrap build on
 * the shared cutting and word-splitting helpers, using that family's width at the given size.
 */
#include "ui/text/text.h"

#include "ui/text/text_fit.h"

std::string Text::fit(const std::string& text, int size, int width, unsigned keep) const
{
    return sdlfe::cut_to_width(text, keep, width, [this, size](const std::string& piece) {
        return this->width(piece, size);
    });
}

std::vector<std::string> Text::wrap(const std::string& text, int size, int width) const
{
    return sdlfe::wrap_words(text, [&](std::string& word, std::string& line, std::vector<std::string>& lines) {
        // The first word of a line is taken without measuring, which is how a word wider than the
        // width stays whole on its own line.
        if (line.empty()) {
            line = std::move(word);
            return;
        }
        std::string candidate = line + " " + word;
        // For example, with width 50, if "ab cdef" measures 60, "ab" is pushed and "cdef" starts
        // the next line, even when it alone is wider than 50.
        if (this->width(candidate, size) > width) {
            lines.push_back(std::move(line));
            line = std::move(word);
        } else {
            line = std::move(candidate);
        }
    });
}

int Text::width(const std::string& text, int size) const
{
    // Without a measurer every width is 0, so for any width of 0 or more, wrap keeps each line's
    // words together and fit returns the text unchanged.
    return ui != nullptr ? ui->text_width(text, size, body) : 0;
}

int Text::line_height(int size) const
{
    return ui != nullptr ? ui->line_height(size, body) : 0;
}
