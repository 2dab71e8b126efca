// Scrolling an element into view of the boxes that scroll around it.
#include <algorithm>

#include "ui/doc/element.h"

namespace doc {

namespace {

// How far a box that lies from `start` to `end` (relative to the visible
// part of its scroll container, which is `client` long) must scroll.
float Delta(ScrollAlignment alignment, float start, float end, float client) {
  switch (alignment) {
    case ScrollAlignment::Start:
      return start;
    case ScrollAlignment::End:
      return end - client;
    case ScrollAlignment::Center:
      return (start + end) / 2 - client / 2;
    case ScrollAlignment::Nearest:
      if (start >= 0 && end <= client) return 0;  // already in view
      if (start < 0 && end > client) return 0;    // covers the view already
      if (start < 0) return start;
      return std::min(end - client, start);
  }
  return 0;
}

}  // namespace

void Element::ScrollIntoView(ScrollIntoViewOptions options) {
  for (Element* box = parent_; box; box = box->parent_) {
    if (box->GetComputedValues().overflow() == Style::Overflow::Visible) continue;
    const Vector2f at = GetAbsoluteOffset(BoxArea::Border) - box->GetAbsoluteOffset(BoxArea::Padding);
    const Vector2f size = box_.GetSize(BoxArea::Border);
    box->SetScrollTop(box->GetScrollTop() + Delta(options.vertical, at.y, at.y + size.y, box->GetClientHeight()));
    box->SetScrollLeft(box->GetScrollLeft() + Delta(options.horizontal, at.x, at.x + size.x, box->GetClientWidth()));
    if (options.parentage == ScrollParentage::Closest) break;
  }
}

}  // namespace doc
