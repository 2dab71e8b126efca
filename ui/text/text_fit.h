#ifndef UI_TEXT_TEXT_FIT_H
#define UI_TEXT_TEXT_FIT_H

#include "ui/text/text_measure.h"

#include <string>
#include <vector>

namespace sdlfe {

// Texts are UTF-8; every position and count here is in bytes. No result ever
// ends or begins inside a character.

// The text, with bytes after its first `keep` bytes replaced by "..." until it
// measures at most `width`: two fifths of what is left of the tail stay before
// the "...", three fifths after it. The first `keep` bytes stay whole (a
// character that they end inside stays whole too). A text that fits, or whose
// kept start is all of it, comes back unchanged; when no middle cut fits, the
// result is the kept start followed by "...", even if that is still too wide.
// "/home/user/games/kv3", keep 3, room for 12 characters -> "/home.../kv3".
std::string cut_to_width(const std::string& text, unsigned keep, int width, const Measure& measure);

// Splits `text` into words at spaces and into lines at line feeds, and hands
// each non-empty word to `place` with the line being built and the lines
// done so far; `place` may move the word. Returns the lines, the last one
// included when not empty.
using PlaceWord = std::function<void(std::string& word, std::string& line, std::vector<std::string>& lines)>;
std::vector<std::string> wrap_words(const std::string& text, const PlaceWord& place);

// The text's lines, each no wider than `width`. Spaces end words (runs count
// as one, leading ones vanish); a line feed ends a line, so "a\n\nb" gives
// "a", "" and "b". A word too wide for a line is split between lines at
// character boundaries; a single character wider than the width stands alone.
// An empty text, or one of spaces only, gives no lines.
std::vector<std::string> wrap_lines(const std::string& text, int width, const Measure& measure);

// The text when it wraps into at most `lines` lines (or when `lines` is 0 or
// less); otherwise its longest start that, with trailing spaces, commas, full
// stops, colons and semicolons dropped and the ellipsis character U+2026
// added, wraps into that many lines. The start is moved back to a space up to
// 16 bytes before the cut. `cut` (may be null) is set to whether the text was
// shortened.
std::string fit_lines(const std::string& text, int lines, int width, const Measure& measure, bool* cut);

// The text with every space doubled when five times `width` is less than
// `room` and the text holds a space; otherwise the text unchanged.
std::string double_spaces(const std::string& text, int width, int room);

} // namespace sdlfe

#endif
