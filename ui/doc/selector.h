// SPDX-License-Identifier: GPL-3.0-or-later
// Selectors: type, *, .class, #id, [attr], [attr="v"] and :hover, joined into
// compounds and chained with descendant (space) and child (>) combinators.
#ifndef UI_DOC_SELECTOR_H
#define UI_DOC_SELECTOR_H

#include <optional>

#include "ui/doc/types.h"

namespace doc {

struct AttributeTest {
  String name;
  bool has_value = false;  // [name="value"] rather than [name]
  String value;
};

struct CompoundSelector {
  String tag;  // empty matches any tag
  String id;
  StringList classes;
  std::vector<AttributeTest> attributes;
  bool hover = false;
};

enum class Combinator { Descendant, Child };

class Selector {
 public:
  // compounds[0] is the leftmost; combinators[i] joins compounds[i] and [i + 1].
  std::vector<CompoundSelector> compounds;
  std::vector<Combinator> combinators;

  // CSS specificity packed as ids * 65536 + (classes, attributes, pseudo
  // classes) * 256 + tags.
  int Specificity() const;
  bool Matches(const Element& element) const;
};

// Parses a comma-separated list; nothing when any part is invalid (an invalid
// list matches nothing, as in CSS).
std::optional<std::vector<Selector>> ParseSelectorList(StringView text, String& error);

// True when any selector of the list matches.
bool MatchesAny(const std::vector<Selector>& selectors, const Element& element);

}  // namespace doc

#endif
