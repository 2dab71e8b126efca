// Deciding each element's computed values: built-in defaults, then the
// matching style sheet rules by specificity and source order, then the
// element's inline properties; inherited values come from the parent.
#ifndef UI_DOC_STYLE_CASCADE_H
#define UI_DOC_STYLE_CASCADE_H

#include "ui/doc/style.h"
#include "ui/doc/style_sheet.h"

namespace doc {

class StyleCascade {
 public:
  // Styles again the elements whose rules or inline properties changed
  // (and what inherits from them). A change that moves or resizes anything
  // marks the document's layout dirty; one of paint alone (colours,
  // opacity, visibility) marks it for a repaint only.
  static void Apply(ElementDocument& document);

  // The properties that apply to one element, winners only, its inline
  // properties included unless with_inline is false.
  static PropertyDictionary CollectProperties(const StyleSheet& sheet, const Element& element,
                                              bool with_inline = true);

  // Computed values from declared properties, the parent's values and the
  // density-independent pixel ratio (dp lengths are multiplied by it).
  static Style::ComputedValues Compute(const PropertyDictionary& properties, const Style::ComputedValues* parent,
                                       float dp_ratio);
};

}  // namespace doc

#endif
