// SPDX-License-Identifier: GPL-3.0-or-later
// Style sheets: rules of selectors and declarations, read from text.
#ifndef UI_DOC_STYLE_SHEET_H
#define UI_DOC_STYLE_SHEET_H

#include "ui/doc/property.h"
#include "ui/doc/selector.h"
#include "ui/doc/types.h"

namespace doc {

// One selector of a rule with the rule's declarations. A rule with a comma
// list becomes one entry per selector, all with the same source order.
struct StyleRule {
  Selector selector;
  int specificity = 0;
  // Position in the document's sheets; later rules win ties.
  int order = 0;
  PropertyDictionary properties;
};

class StyleSheet {
 public:
  std::vector<StyleRule> rules;

  // Adds another sheet's rules after this one's, keeping their relative order.
  void Append(const StyleSheet& other);
  // Rules numbered so far; the next appended rule gets this order.
  int next_order = 0;
};

// Reads a whole sheet. Broken rules, unknown properties and bad values are
// logged (naming source) and skipped; the rest is kept.
StyleSheet ParseStyleSheet(StringView text, StringView source);

}  // namespace doc

#endif
