#ifndef UI_DOC_LINE_BREAKER_H
#define UI_DOC_LINE_BREAKER_H

#include <string>
#include <string_view>
#include <vector>

#include "ui/doc/font_engine.h"

namespace doc {

// One piece of a block's inline content, in document order: a run of text in
// one face, or an atomic box (an inline-block or a picture).
struct InlineItem {
  bool is_box = false;
  int source = 0;  // the caller's index, copied into the fragments
  // Text
  std::string_view text;
  FaceHandle face = 0;
  float line_height = 0;  // pixels
  bool nowrap = false;
  // Box: its margin box; it sits on the baseline.
  float box_width = 0;
  float box_height = 0;
};

// A placed word, collapsed space or box, relative to the content box.
struct LineFragment {
  int source = 0;
  bool is_box = false;
  std::string text;  // empty for boxes
  float x = 0;
  float y = 0;  // top of its line-height area, or of the box
  float width = 0;
  float height = 0;    // its line height, or the box height
  float baseline = 0;  // text baseline, absolute within the content box
};

struct LineBox {
  float y = 0;
  float height = 0;
  float width = 0;  // without trailing spaces
  std::vector<LineFragment> fragments;
};

enum class LineAlign { Left, Right, Center };

// The block's own font: every line is at least as tall as its line height
// and holds its baseline.
struct Strut {
  FaceHandle face = 0;
  float line_height = 0;
};

// Lays the items out in lines no wider than available_width. White space
// collapses to single spaces and vanishes at line starts and ends; lines
// break greedily, only at spaces outside nowrap text and around boxes; a
// no-break space (U+00A0) is a letter here. A word wider than the line
// stands alone on it. Negative available width means no limit.
std::vector<LineBox> break_lines(FontEngine& fonts, const std::vector<InlineItem>& items, float available_width,
                                 LineAlign align, Strut strut);

}  // namespace doc

#endif
