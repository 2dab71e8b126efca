/*
 * Turns a block's inline items into positioned lines in two passes. split collapses white space
 * and measures each word, space and box in its item's face. The greedy walk then takes one unit
 * per step: an optional space, then the words up to the next break chance, or a single box. When a
 * unit would overflow, a new line begins. The second pass trims trailing spaces and sizes each
 * line from the strut and the extents of its pieces. It then aligns the line and places every
 * fragment on one shared baseline.
 */
#include "ui/doc/line_breaker.h"

#include <algorithm>
#include <cmath>

namespace doc {

namespace {

// No-break space bytes are not listed here, so that character stays inside a word.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A word piece, a collapsed space or a box, before lines exist.
struct Piece {
  enum class Kind { Word, Space, Box } kind = Kind::Word;
  const InlineItem* item = nullptr;
  std::string_view text;
  float width = 0;
};

struct Extent {
  float above = 0;  // above the baseline
  float below = 0;
};

// The leading is split evenly above and below. For line_height 20, ascent 12 and descent 4,
// half_leading is 2, so above is 14 and below is 6; the two always add up to line_height.
Extent text_extent(FontEngine& fonts, FaceHandle face, float line_height) {
  const FaceMetrics& m = fonts.metrics(face);
  const float half_leading = (line_height - (m.ascent + m.descent)) / 2;
  return {half_leading + m.ascent, line_height - half_leading - m.ascent};
}

// after_space carries across items, so "a " followed by " b" yields a single Space piece, measured
// in the face of the item where the run starts. A box clears it, so a space after a box is kept.
std::vector<Piece> split(FontEngine& fonts, const std::vector<InlineItem>& items) {
  std::vector<Piece> pieces;
  bool after_space = true;  // leading white space of the block vanishes
  for (const InlineItem& item : items) {
    if (item.is_box) {
      pieces.push_back({Piece::Kind::Box, &item, {}, item.box_width});
      after_space = false;
      continue;
    }
    std::size_t pos = 0;
    const std::string_view text = item.text;
    while (pos < text.size()) {
      if (is_space(text[pos])) {
        while (pos < text.size() && is_space(text[pos])) ++pos;
        if (!after_space) {
          pieces.push_back({Piece::Kind::Space, &item, " ", static_cast<float>(fonts.string_width(item.face, " "))});
          after_space = true;
        }
        continue;
      }
      const std::size_t start = pos;
      while (pos < text.size() && !is_space(text[pos])) ++pos;
      const std::string_view word = text.substr(start, pos - start);
      pieces.push_back({Piece::Kind::Word, &item, word, static_cast<float>(fonts.string_width(item.face, word))});
      after_space = false;
    }
  }
  return pieces;
}

}  // namespace

std::vector<LineBox> break_lines(FontEngine& fonts, const std::vector<InlineItem>& items, float available_width,
                                 LineAlign align, Strut strut) {
  const std::vector<Piece> pieces = split(fonts, items);
  std::vector<LineBox> lines;
  // Pieces of each line, as index ranges into pieces.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;

  std::size_t line_start = 0;
  float x = 0;
  bool line_has_content = false;
  std::size_t i = 0;
  while (i < pieces.size()) {
    // The next unit: an optional space, then words up to the next break
    // chance (a space that may break, or a box edge).
    std::size_t j = i;
    float space = 0;
    bool breakable = true;
    // A unit with no leading space, such as the first one or one right after a box, keeps
    // breakable true; that is what lets lines break at box edges.
    if (pieces[j].kind == Piece::Kind::Space) {
      space = pieces[j].width;
      breakable = !pieces[j].item->nowrap;
      ++j;
    }
    float unit = 0;
    if (j < pieces.size() && pieces[j].kind == Piece::Kind::Box) {
      unit = pieces[j].width;
      ++j;
    } else {
      while (j < pieces.size() && pieces[j].kind == Piece::Kind::Word) {
        unit += pieces[j].width;
        ++j;
        // A nowrap space joins its neighbours into one unit.
        if (j + 1 < pieces.size() && pieces[j].kind == Piece::Kind::Space && pieces[j].item->nowrap &&
            pieces[j + 1].kind == Piece::Kind::Word) {
          // For nowrap text "a b" the space width is added and the loop goes on to "b", so the
          // pair is measured and wrapped as one unit.
          unit += pieces[j].width;
          ++j;
        }
      }
    }
    if (j == i) {  // a lone space before a box edge; cannot happen, but never stall
      ++j;
    }
    // The 0.01 slack absorbs float rounding in summed widths. A negative available width never
    // overflows.
    const bool fits = available_width < 0 || x + space + unit <= available_width + 0.01f;
    // A line never breaks before its first unit, so an overlong word stays alone on its line.
    // Example: available 50, x 40, space 5, unit 10 gives 55, which does not fit, so the line ends
    // here.
    if (line_has_content && breakable && !fits) {
      ranges.emplace_back(line_start, i);
      // The breaking space is left out of both lines, and the new line's x counts only the unit.
      line_start = pieces[i].kind == Piece::Kind::Space ? i + 1 : i;
      x = unit;
    } else {
      x += space + unit;
    }
    line_has_content = true;
    i = j;
  }
  if (line_start < pieces.size()) ranges.emplace_back(line_start, pieces.size());

  // Face 0 means no strut, so line height then comes only from the fragments.
  const Extent strut_extent = strut.face ? text_extent(fonts, strut.face, strut.line_height) : Extent{};
  float y = 0;
  for (const auto& [begin, end_all] : ranges) {
    std::size_t end = end_all;
    while (end > begin && pieces[end - 1].kind == Piece::Kind::Space) --end;  // trailing spaces vanish
    LineBox line;
    Extent extent = strut_extent;
    float pen = 0;
    for (std::size_t k = begin; k < end; ++k) {
      const Piece& piece = pieces[k];
      LineFragment fragment;
      fragment.source = piece.item->source;
      fragment.is_box = piece.kind == Piece::Kind::Box;
      fragment.x = pen;
      fragment.width = piece.width;
      if (fragment.is_box) {
        fragment.height = piece.item->box_height;
        // A box rests on the baseline, so all of its height lies above it.
        extent.above = std::max(extent.above, fragment.height);
      } else {
        fragment.text = std::string(piece.text);
        fragment.height = piece.item->line_height;
        const Extent e = text_extent(fonts, piece.item->face, piece.item->line_height);
        extent.above = std::max(extent.above, e.above);
        extent.below = std::max(extent.below, e.below);
      }
      pen += piece.width;
      line.fragments.push_back(std::move(fragment));
    }
    line.width = pen;
    line.y = y;
    line.height = extent.above + extent.below;
    const float baseline = y + extent.above;
    float shift = 0;
    if (available_width >= 0) {
      if (align == LineAlign::Right) shift = available_width - pen;
      // Centering is floored to whole pixels: width 100 and pen 45 give a shift of 27.
      if (align == LineAlign::Center) shift = std::floor((available_width - pen) / 2);
      // A line wider than the box starts at its left edge, whatever
      // the alignment, so its beginning stays readable.
      shift = std::max(0.0f, shift);
    }
    for (std::size_t k = 0; k < line.fragments.size(); ++k) {
      LineFragment& fragment = line.fragments[k];
      fragment.x += shift;
      fragment.baseline = baseline;
      if (fragment.is_box) {
        fragment.y = baseline - fragment.height;
      } else {
        // Fragment k came from pieces[begin + k], one per piece in order. Each text fragment's top
        // is the baseline minus its own face's ascent share, so mixed faces line up on one
        // baseline.
        const Extent e = text_extent(fonts, pieces[begin + k].item->face, fragment.height);
        fragment.y = baseline - e.above;
      }
    }
    y += line.height;
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace doc
