/*
 * Parses selector text into chains of compound tests and matches them against elements.
 * SelectorReader walks one selector from left to right with a single position, building a
 * CompoundSelector for each run of tag, class, id, attribute and :hover parts, and a combinator
 * for each gap or '>'. ParseSelectorList splits the text on commas outside nesting and drops the
 * whole list at the first bad selector. Matching starts at the rightmost compound and climbs
 * through parents in MatchFrom, and Specificity packs the part counts into one int for ordering
 * rules.
 */
#include "ui/doc/selector.h"

#include "ui/doc/element.h"
#include "ui/doc/text_util.h"

namespace doc {
namespace {

// Longer chains are refused rather than matched slowly.
constexpr size_t max_compounds = 32;

// Bytes of 0x80 and above count as name characters, so a UTF-8 class or id name is read whole.
bool IsSelectorNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

class SelectorReader {
 public:
  explicit SelectorReader(StringView text) : text_(text) {}

  // The length check runs after each push, so a selector of 33 compounds is refused.
  std::optional<Selector> Read(String& error) {
    Selector selector;
    SkipSpace();
    while (true) {
      CompoundSelector compound;
      if (!ReadCompound(compound, error)) return std::nullopt;
      selector.compounds.push_back(std::move(compound));
      if (selector.compounds.size() > max_compounds) {
        error = "selector is too long";
        return std::nullopt;
      }
      // Space alone between compounds means descendant; spaces around '>' are skipped, so "a>b"
      // and "a > b" both give Child, while "a+b" stops at '+'.
      bool had_space = SkipSpace();
      if (AtEnd()) break;
      if (text_[pos_] == '>') {
        ++pos_;
        SkipSpace();
        selector.combinators.push_back(Combinator::Child);
      } else if (had_space) {
        selector.combinators.push_back(Combinator::Descendant);
      } else {
        error = String("unexpected '") + text_[pos_] + "' in selector";
        return std::nullopt;
      }
      // A trailing '>' fails here; trailing spaces alone do not, since the end check above runs
      // first.
      if (AtEnd()) {
        error = "selector ends with a combinator";
        return std::nullopt;
      }
    }
    return selector;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }

  bool SkipSpace() {
    size_t start = pos_;
    while (!AtEnd() && text::IsSpace(text_[pos_])) ++pos_;
    return pos_ != start;
  }

  String ReadName() {
    size_t start = pos_;
    while (!AtEnd() && IsSelectorNameChar(text_[pos_])) ++pos_;
    return String(text_.substr(start, pos_ - start));
  }

  // Tags are lowered, but class and id names keep their case, and a second #id replaces the first.
  // A compound needs at least one part, so text starting with '>' fails as unexpected.
  bool ReadCompound(CompoundSelector& compound, String& error) {
    bool any = false;
    if (!AtEnd() && text_[pos_] == '*') {
      ++pos_;
      any = true;
    } else if (!AtEnd() && IsSelectorNameChar(text_[pos_])) {
      compound.tag = text::Lower(ReadName());
      any = true;
    }
    while (!AtEnd()) {
      char c = text_[pos_];
      if (c == '.' || c == '#' || c == ':') {
        ++pos_;
        String name = ReadName();
        if (name.empty()) {
          error = String("'") + c + "' without a name in selector";
          return false;
        }
        if (c == '.') {
          compound.classes.push_back(name);
        } else if (c == '#') {
          compound.id = name;
        } else if (text::Lower(name) == "hover") {
          compound.hover = true;
        } else {
          error = "unsupported pseudo class ':" + name + "'";
          return false;
        }
      } else if (c == '[') {
        ++pos_;
        if (!ReadAttribute(compound, error)) return false;
      } else {
        break;
      }
      any = true;
    }
    if (!any) {
      error = AtEnd() ? "empty selector" : String("unexpected '") + text_[pos_] + "' in selector";
      return false;
    }
    return true;
  }

  // Quoted values are taken verbatim up to the same quote, with no escapes; unquoted values stop
  // at the first non-name character, so [a=b c] fails for lack of ']'.
  bool ReadAttribute(CompoundSelector& compound, String& error) {
    SkipSpace();
    AttributeTest test;
    test.name = text::Lower(ReadName());
    SkipSpace();
    if (test.name.empty()) {
      error = "attribute selector without a name";
      return false;
    }
    if (!AtEnd() && text_[pos_] == '=') {
      ++pos_;
      SkipSpace();
      test.has_value = true;
      if (!AtEnd() && (text_[pos_] == '"' || text_[pos_] == '\'')) {
        char quote = text_[pos_++];
        size_t end = text_.find(quote, pos_);
        if (end == StringView::npos) {
          error = "unclosed quote in attribute selector";
          return false;
        }
        test.value = String(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
      } else {
        test.value = ReadName();
      }
      SkipSpace();
    }
    if (AtEnd() || text_[pos_] != ']') {
      error = "attribute selector without ']'";
      return false;
    }
    ++pos_;
    compound.attributes.push_back(std::move(test));
    return true;
  }

  StringView text_;
  size_t pos_ = 0;
};

// [name] needs only that the attribute exists; with a value, the text must be equal, case
// included.
bool MatchesCompound(const CompoundSelector& compound, const Element& element) {
  if (!compound.tag.empty() && compound.tag != element.GetTagName()) return false;
  if (!compound.id.empty() && compound.id != element.GetId()) return false;
  for (const String& name : compound.classes)
    if (!element.IsClassSet(name)) return false;
  for (const AttributeTest& test : compound.attributes) {
    const String* value = element.GetAttributeText(test.name);
    if (!value || (test.has_value && *value != test.value)) return false;
  }
  if (compound.hover && !element.IsPseudoClassSet("hover")) return false;
  return true;
}

enum class MatchResult { Matched, FailedHere, FailedForAll };

// Right to left. A failure with no ancestors left to try ends the search for
// every higher ancestor too, which keeps descendant chains from backtracking
// exponentially on deep trees.
MatchResult MatchFrom(const Selector& selector, size_t index, const Element& element) {
  // A child combinator tries only the direct parent and passes its result up unchanged, while a
  // descendant combinator moves to the next ancestor only on FailedHere. For "a b c", once no
  // ancestor above a b-matching parent matches a, FailedForAll stops the outer loop instead of
  // trying b higher up.
  if (!MatchesCompound(selector.compounds[index], element)) return MatchResult::FailedHere;
  if (index == 0) return MatchResult::Matched;
  const Element* parent = element.GetParentNode();
  if (selector.combinators[index - 1] == Combinator::Child) {
    if (!parent) return MatchResult::FailedForAll;
    return MatchFrom(selector, index - 1, *parent);
  }
  for (; parent; parent = parent->GetParentNode()) {
    MatchResult result = MatchFrom(selector, index - 1, *parent);
    if (result != MatchResult::FailedHere) return result;
  }
  return MatchResult::FailedForAll;
}

}  // namespace

// Example: "div#x .a:hover" has one id, two class-like parts and one tag, giving 65536 + 512 + 1 =
// 66049. Classes and tags are capped at 255 so they never carry into the next field.
int Selector::Specificity() const {
  int ids = 0, classes = 0, tags = 0;
  for (const auto& compound : compounds) {
    if (!compound.id.empty()) ++ids;
    classes += static_cast<int>(compound.classes.size() + compound.attributes.size()) + (compound.hover ? 1 : 0);
    if (!compound.tag.empty()) ++tags;
  }
  return ids * 65536 + std::min(classes, 255) * 256 + std::min(tags, 255);
}

bool Selector::Matches(const Element& element) const {
  // Guards the size minus one below, which would wrap on an empty list.
  if (compounds.empty()) return false;
  return MatchFrom(*this, compounds.size() - 1, element) == MatchResult::Matched;
}

std::optional<std::vector<Selector>> ParseSelectorList(StringView text, String& error) {
  std::vector<Selector> list;
  size_t start = 0;
  while (true) {
    // Commas inside a quoted attribute value do not split the list.
    const size_t i = text::FindOutsideNesting(text, start, [](char c) { return c == ','; });
    // An empty piece, from empty text or a trailing comma as in "a,", fails as an empty selector
    // and so fails the whole list.
    SelectorReader reader(text::Trim(text.substr(start, i - start)));
    auto selector = reader.Read(error);
    if (!selector) return std::nullopt;
    list.push_back(std::move(*selector));
    if (i >= text.size()) break;
    start = i + 1;
  }
  return list;
}

bool MatchesAny(const std::vector<Selector>& selectors, const Element& element) {
  for (const auto& selector : selectors)
    if (selector.Matches(element)) return true;
  return false;
}

}  // namespace doc
