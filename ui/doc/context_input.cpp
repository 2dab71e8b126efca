// Pointer input: what lies under the pointer, the :hover marks, and wheel
// scrolling.
#include <algorithm>
#include <cmath>

#include "ui/doc/context.h"
#include "ui/doc/layout_engine.h"
#include "ui/doc/painter.h"

namespace doc {
namespace {

// The test is half-open: a point on the left or top edge is inside, and one on the right or bottom
// edge is not. For example, with origin x 10 and size 5, x from 10 up to but not including 15 is
// inside.
bool Inside(Vector2f point, Vector2f origin, Vector2f size) {
  return point.x >= origin.x && point.x < origin.x + size.x && point.y >= origin.y && point.y < origin.y + size.y;
}

// Children first, topmost first, as they are painted; a box whose overflow
// is not visible only lets points inside its padding box reach them.
Element* Hit(Element& element, Vector2f point) {
  const Style::ComputedValues& cv = element.GetComputedValues();
  // A text node never counts as a hit, so a point over text lands on its parent element. A box
  // with display none hides its whole subtree.
  if (element.GetTagName() == "#text" || cv.display() == Style::Display::None) return nullptr;
  bool reach_children = true;
  if (cv.overflow() != Style::Overflow::Visible) {
    const Rectanglei clip = ClipRectangle(element);
    // This uses the same half-open test as Inside, applied to the clip rectangle.
    reach_children = point.x >= clip.p0.x && point.x < clip.p1.x && point.y >= clip.p0.y && point.y < clip.p1.y;
  }
  if (reach_children) {
    const std::vector<Element*> order = PaintOrder(element);
    // Walking the paint order backwards tries the last-painted child first, so where siblings
    // overlap, the one drawn on top wins.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if (Element* hit = Hit(**it, point)) return hit;
  }
  // Visibility is checked only after the children. A hidden box can therefore still return a
  // visible descendant, but it is never hit itself.
  if (cv.visibility() != Style::Visibility::Visible) return nullptr;
  if (Inside(point, element.GetAbsoluteOffset(BoxArea::Border), element.GetBox().GetSize(BoxArea::Border)))
    return &element;
  return nullptr;
}

// This is also true when element is the ancestor itself. A null element gives false.
bool Contains(const Element& ancestor, const Element* element) {
  for (; element; element = element->GetParentNode())
    if (element == &ancestor) return true;
  return false;
}

// How far one wheel step moves an element's content.
float WheelStep(ElementDocument* document, const Element& element) {
  LayoutEngine* layout = document ? LayoutEngine::Of(*document) : nullptr;
  float line = layout ? layout->LineHeightOf(element) : 0.0f;
  // The test `!(line > 0)` also catches NaN. In the fallback, a font size of 16 gives round(19.2)
  // = 19, so one wheel step is 57 pixels.
  if (!(line > 0)) line = std::round(element.GetComputedValues().font_size() * 1.2f);
  return 3 * line;
}

}  // namespace

Element* Context::GetElementAtPoint(Vector2f point) const {
  // Documents later in the list are treated as on top and searched first. Hidden documents and
  // those not yet laid out are skipped.
  for (auto it = documents_.rbegin(); it != documents_.rend(); ++it) {
    ElementDocument& document = **it;
    if (!document.IsShown() || !LayoutEngine::Of(document)) continue;
    if (Element* hit = Hit(document, point)) return hit;
  }
  return nullptr;
}

void Context::SetHover(Element* element) {
  if (element == hover_) return;
  // Only those ancestors of the old hover that do not also hold the new one lose :hover. Shared
  // ancestors keep the mark instead of dropping it and setting it again.
  for (Element* e = hover_; e; e = e->GetParentNode())
    if (!Contains(*e, element)) e->SetPseudoClass("hover", false);
  for (Element* e = element; e; e = e->GetParentNode()) e->SetPseudoClass("hover", true);
  hover_ = element;
}

void Context::OnElementDetached(Element& element) {
  // This acts only when the detached subtree holds the hover element. The whole old hover chain
  // loses :hover, and hover stays null until a later hit test sets it.
  if (!Contains(element, hover_)) return;
  for (Element* e = hover_; e; e = e->GetParentNode()) e->SetPseudoClass("hover", false);
  hover_ = nullptr;
}

bool Context::ProcessMouseMove(int x, int y, int) {
  pointer_ = {x, y};
  pointer_inside_ = true;
  // The position is stored so that a later wheel turn can hit-test again without a new move.
  SetHover(GetElementAtPoint({static_cast<float>(x), static_cast<float>(y)}));
  return true;
}

bool Context::ProcessMouseButtonDown(int, int) { return true; }

bool Context::ProcessMouseButtonUp(int, int) { return true; }

bool Context::ProcessMouseWheel(Vector2f wheel_delta, int) {
  // Before any move, or after a leave, a wheel turn does nothing.
  if (!pointer_inside_) return true;
  Element* start = GetElementAtPoint({static_cast<float>(pointer_.x), static_cast<float>(pointer_.y)});
  // This walks up from the hit element. An element without overflow auto, or without room along
  // the turned axis, passes the turn on to its parent.
  for (Element* e = start; e; e = e->GetParentNode()) {
    if (e->GetComputedValues().overflow() != Style::Overflow::Auto) continue;
    const bool can_y = wheel_delta.y != 0 && e->GetScrollHeight() > e->GetClientHeight();
    const bool can_x = wheel_delta.x != 0 && e->GetScrollWidth() > e->GetClientWidth();
    if (!can_y && !can_x) continue;
    const float step = WheelStep(e->GetOwnerDocument(), *e);
    // The delta is scaled by the step: a delta y of 1 with a step of 57 adds 57 to scrollTop. Only
    // the first element that can scroll takes the turn.
    if (can_y) e->SetScrollTop(e->GetScrollTop() + wheel_delta.y * step);
    if (can_x) e->SetScrollLeft(e->GetScrollLeft() + wheel_delta.x * step);
    break;
  }
  return true;
}

bool Context::ProcessMouseLeave() {
  pointer_inside_ = false;
  // Clearing hover removes :hover from the whole chain that had it.
  SetHover(nullptr);
  return true;
}

}  // namespace doc
