/*
 * Implements the document tree node: each element owns its children, keeps attributes as ordered
 * text pairs, and mirrors the "class" and "style" attributes into `classes_` and
 * `inline_properties_`. Every change reports to the owner document through the Dirty* methods and
 * `NoteTreeChange`. Those set the flags that `UpdateDocument` reads and move `tree_version_`,
 * which the document's kept query answers depend on. Queries walk the descendants in document
 * order, skipping "#text" nodes. Queries issued on the document itself keep their answers in the
 * document until the tree changes.
 */
#include "ui/doc/element.h"

#include <algorithm>

#include "ui/doc/context.h"
#include "ui/doc/element_document.h"
#include "ui/doc/log.h"
#include "ui/doc/markup_parser.h"
#include "ui/doc/private/data_views.h"
#include "ui/doc/selector.h"
#include "ui/doc/string_utilities.h"

namespace doc {
namespace {

// A static empty string, so `GetId` can return a reference when no id attribute exists.
const String& EmptyString() {
  static const String empty;
  return empty;
}

// An unparsable list is logged and comes back as an empty optional, which every caller treats as
// matching nothing.
std::optional<std::vector<Selector>> ParseForQuery(const String& selectors) {
  String error;
  auto parsed = ParseSelectorList(selectors, error);
  if (!parsed) Log::Message(Log::LT_WARNING, "bad selector '" + text::Excerpt(selectors) + "': " + error);
  return parsed;
}

// Visits every element below root in document order (text nodes skipped)
// until visit returns false.
template <typename Visit>
void ForEachDescendant(const Element& root, Visit visit) {
  // An explicit stack of (element, next child index) pairs replaces recursion, so a deep tree does
  // not deepen the call stack.
  std::vector<std::pair<const Element*, int>> stack{{&root, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->GetNumChildren()) {
      stack.pop_back();
      continue;
    }
    Element* child = node->GetChild(next++);
    // A text node is neither passed to visit nor descended into.
    if (child->GetTagName() == "#text") continue;
    if (!visit(child)) return;
    // The child is pushed after its visit, so its own children come before its next sibling: for
    // children A (holding B) and C, the order is A, B, C.
    stack.emplace_back(child, 0);
  }
}

}  // namespace

// The tag is lower-cased once here, so tag comparisons such as `GetElementsByTagName` compare
// against lower case.
Element::Element(const String& tag) : tag_(text::Lower(tag)) {}

Element::~Element() = default;

const String& Element::GetId() const {
  const String* id = GetAttributeText("id");
  return id ? *id : EmptyString();
}

void Element::SetId(const String& id) { SetAttributeText("id", id); }

Context* Element::GetContext() const { return owner_document_ ? owner_document_->GetContext() : nullptr; }

// An out-of-range index gives nullptr, so `GetLastChild` on an empty element (index -1) gives
// nullptr too.
Element* Element::GetChild(int index) const {
  if (index < 0 || index >= GetNumChildren()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

// A linear scan of the parent's children; the loop stops before the last slot, so the last child
// yields nullptr.
Element* Element::GetNextSibling() const {
  if (!parent_) return nullptr;
  auto& siblings = parent_->children_;
  for (size_t i = 0; i + 1 < siblings.size(); ++i)
    if (siblings[i].get() == this) return siblings[i + 1].get();
  return nullptr;
}

Element* Element::GetPreviousSibling() const {
  if (!parent_) return nullptr;
  auto& siblings = parent_->children_;
  for (size_t i = 1; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return siblings[i - 1].get();
  return nullptr;
}

// Sets the owner on this element and its whole subtree; visiting order does not matter.
void Element::SetOwnerDocument(ElementDocument* document) {
  std::vector<Element*> stack{this};
  while (!stack.empty()) {
    Element* e = stack.back();
    stack.pop_back();
    e->owner_document_ = document;
    for (auto& child : e->children_) stack.push_back(child.get());
  }
}

Element* Element::AppendChild(ElementPtr child) { return InsertBefore(std::move(child), nullptr); }

// A null child is ignored. The parent and owner are set before `DirtyStyle` runs, so its flags,
// ancestor marks and tree-version bump reach this document. `bindings_dirty_` makes the new
// subtree get scanned for bindings.
Element* Element::InsertBefore(ElementPtr child, Element* adjacent_element) {
  if (!child) return nullptr;
  Element* raw = child.get();
  raw->parent_ = this;
  raw->SetOwnerDocument(owner_document_);
  if (owner_document_) owner_document_->bindings_dirty_ = true;
  // When adjacent_element is nullptr or not a child, `find_if` returns end and the child is
  // appended.
  auto at = std::find_if(children_.begin(), children_.end(),
                         [&](const ElementPtr& e) { return e.get() == adjacent_element; });
  children_.insert(at, std::move(child));
  // Only what moved in can match other rules now.
  raw->DirtyStyle();
  DirtyLayout();
  return raw;
}

// When the argument is not a child, nothing changes and nullptr is returned.
ElementPtr Element::RemoveChild(Element* child) {
  auto at = std::find_if(children_.begin(), children_.end(), [&](const ElementPtr& e) { return e.get() == child; });
  if (at == children_.end()) return nullptr;
  NoteTreeChange();
  // The context is told while the child is still attached and still has its owner document.
  if (Context* context = GetContext()) context->OnElementDetached(*child);
  ElementPtr removed = std::move(*at);
  children_.erase(at);
  removed->parent_ = nullptr;
  // The whole detached subtree loses its owner, so later changes to it dirty no document.
  removed->SetOwnerDocument(nullptr);
  DirtyLayout();
  return removed;
}

// Attributes, classes and inline properties are copied directly, with no parsing and no dirty
// flags. Pseudo classes, computed values and the box are not copied. The copy has no owner, so the
// `AppendChild` calls below touch no document.
ElementPtr Element::Clone() const {
  ElementPtr copy;
  if (tag_ == "#text")
    copy = std::make_unique<ElementText>(static_cast<const ElementText*>(this)->GetText());
  else
    copy = std::make_unique<Element>(tag_);
  copy->attributes_ = attributes_;
  copy->classes_ = classes_;
  copy->inline_properties_ = inline_properties_;
  for (const auto& child : children_) copy->AppendChild(child->Clone());
  return copy;
}

// Returns the first pair whose name matches.
const String* Element::GetAttributeText(const String& name) const {
  for (const auto& [key, value] : attributes_)
    if (key == name) return &value;
  return nullptr;
}

// Setting the same value returns early without dirtying anything. A new name is appended, which
// keeps the order in which names were first set.
void Element::SetAttributeText(const String& name, const String& value) {
  auto it = std::find_if(attributes_.begin(), attributes_.end(), [&](const auto& a) { return a.first == name; });
  if (it != attributes_.end()) {
    if (it->second == value) return;
    it->second = value;
  } else {
    attributes_.emplace_back(name, value);
  }
  ApplySpecialAttribute(name, &value);
  DirtyStyle();
}

// A name that is not set does nothing.
void Element::RemoveAttribute(const String& name) {
  auto it = std::find_if(attributes_.begin(), attributes_.end(), [&](const auto& a) { return a.first == name; });
  if (it == attributes_.end()) return;
  attributes_.erase(it);
  ApplySpecialAttribute(name, nullptr);
  DirtyStyle();
}

// For "class", the text is split into words and duplicates are dropped, so "a b a" gives classes a
// and b. A null value (the attribute was removed) empties the classes or the inline style.
void Element::ApplySpecialAttribute(const String& name, const String* value) {
  if (name == "class") {
    classes_.clear();
    if (value)
      for (StringView word : text::SplitWords(*value))
        if (std::find(classes_.begin(), classes_.end(), word) == classes_.end()) classes_.emplace_back(word);
  } else if (name == "style") {
    // The attribute stands for the whole inline style, so it replaces what
    // the program set before.
    inline_properties_ = value ? ParseDeclarationBlock(*value, "style of <" + tag_ + ">") : PropertyDictionary{};
  } else if (name == "src" && tag_ == "img" && owner_document_) {
    // Drawn anew; laid out anew only when the new picture has another size.
    owner_document_->pictures_dirty_ = true;
  }
}

// Writes `attributes_` directly rather than through `SetAttributeText`, so `ApplySpecialAttribute`
// does not parse the class list back. An empty class list removes the attribute.
void Element::SyncClassAttribute() {
  String joined = GetClassNames();
  auto it = std::find_if(attributes_.begin(), attributes_.end(), [](const auto& a) { return a.first == "class"; });
  if (joined.empty()) {
    if (it != attributes_.end()) attributes_.erase(it);
  } else if (it != attributes_.end()) {
    it->second = joined;
  } else {
    attributes_.emplace_back("class", joined);
  }
}

// Returns without change when the class is already in the requested state or the name is empty.
// Otherwise the class attribute is resynced so that it and `classes_` stay equal.
void Element::SetClass(const String& class_name, bool activate) {
  auto it = std::find(classes_.begin(), classes_.end(), class_name);
  if (activate == (it != classes_.end()) || class_name.empty()) return;
  if (activate)
    classes_.push_back(class_name);
  else
    classes_.erase(it);
  SyncClassAttribute();
  DirtyStyle();
}

bool Element::IsClassSet(const String& class_name) const {
  return std::find(classes_.begin(), classes_.end(), class_name) != classes_.end();
}

void Element::SetClassNames(const String& class_names) { SetAttributeText("class", class_names); }

// Classes a and b give "a b".
String Element::GetClassNames() const {
  String joined;
  for (const String& name : classes_) {
    if (!joined.empty()) joined += ' ';
    joined += name;
  }
  return joined;
}

void Element::SetPseudoClass(const String& pseudo_class, bool activate) {
  // `insert().second` is true only for a new entry, and `erase` returns the count removed, so only
  // a real change dirties the style.
  bool changed = activate ? pseudo_classes_.insert(pseudo_class).second : pseudo_classes_.erase(pseudo_class) > 0;
  if (changed) DirtyStyle();
}

bool Element::IsPseudoClassSet(const String& pseudo_class) const { return pseudo_classes_.count(pseudo_class) > 0; }

// One declaration, such as a shorthand, can yield several ids. Each goes through the id overload,
// which skips unchanged values. When parsing fails, nothing is changed.
bool Element::SetProperty(const String& name, const String& value) {
  PropertyDictionary parsed;
  String error;
  if (!ParseDeclaration(name, value, parsed, error)) {
    Log::Message(Log::LT_WARNING, "<" + tag_ + ">: " + error);
    return false;
  }
  for (const auto& [id, property] : parsed) SetProperty(id, property);
  return true;
}

// Uses `DirtyValues`, not `DirtyStyle`: inline properties do not change which rules match, so the
// tree version and kept query answers stay.
void Element::SetProperty(PropertyId id, const Property& property) {
  auto it = inline_properties_.find(id);
  if (it != inline_properties_.end() && it->second == property) return;
  inline_properties_[id] = property;
  DirtyValues();
}

void Element::RemoveProperty(const String& name) {
  // Removing a shorthand removes every property it sets.
  std::vector<PropertyId> ids = PropertyIdsOf(name);
  // An unknown name is logged and removes nothing.
  if (ids.empty()) Log::Message(Log::LT_WARNING, "<" + tag_ + ">: unknown property '" + text::Excerpt(name) + "'");
  for (PropertyId id : ids) RemoveProperty(id);
}

void Element::RemoveProperty(PropertyId id) {
  if (inline_properties_.erase(id) > 0) DirtyValues();
}

const Property* Element::GetLocalProperty(PropertyId id) const {
  auto it = inline_properties_.find(id);
  return it == inline_properties_.end() ? nullptr : &it->second;
}

// Answers are kept only when called on the document itself, the one element whose owner is itself.
// A miss is kept too, as nullptr.
Element* Element::GetElementById(const String& id) {
  ElementDocument* const document = owner_document_ == this ? owner_document_ : nullptr;
  if (document) {
    document->ForgetStaleAnswers();
    auto kept = document->id_answers_.find(id);
    if (kept != document->id_answers_.end()) return kept->second;
  }
  Element* found = nullptr;
  // The walk stops at the first descendant in document order with that id.
  ForEachDescendant(*this, [&](Element* e) {
    if (e->GetId() != id) return true;
    found = e;
    return false;
  });
  if (document) document->id_answers_.emplace(id, found);
  return found;
}

// Not kept: the selectors are parsed again on every call.
Element* Element::QuerySelector(const String& selectors) {
  auto parsed = ParseForQuery(selectors);
  if (!parsed) return nullptr;
  Element* found = nullptr;
  ForEachDescendant(*this, [&](Element* e) {
    if (!MatchesAny(*parsed, *e)) return true;
    found = e;
    return false;
  });
  return found;
}

// Kept answers are keyed by the raw selector text, so "a,b" and "a, b" are separate entries. An
// unparsable list returns before anything is kept, so it is logged again on each call.
void Element::QuerySelectorAll(ElementList& elements, const String& selectors) {
  elements.clear();
  ElementDocument* const document = owner_document_ == this ? owner_document_ : nullptr;
  if (document) {
    document->ForgetStaleAnswers();
    auto kept = document->selector_answers_.find(selectors);
    if (kept != document->selector_answers_.end()) {
      elements = kept->second;
      return;
    }
  }
  auto parsed = ParseForQuery(selectors);
  if (!parsed) return;
  ForEachDescendant(*this, [&](Element* e) {
    if (MatchesAny(*parsed, *e)) elements.push_back(e);
    return true;
  });
  if (document) document->selector_answers_.emplace(selectors, elements);
}

void Element::GetElementsByTagName(ElementList& elements, const String& tag) {
  elements.clear();
  String lower = text::Lower(tag);
  ForEachDescendant(*this, [&](Element* e) {
    if (e->GetTagName() == lower) elements.push_back(e);
    return true;
  });
}

void Element::GetElementsByClassName(ElementList& elements, const String& class_name) {
  elements.clear();
  ForEachDescendant(*this, [&](Element* e) {
    if (e->IsClassSet(class_name)) elements.push_back(e);
    return true;
  });
}

// The walk starts at `parent_`, so the element itself never counts.
Element* Element::Closest(const String& selectors) const {
  auto parsed = ParseForQuery(selectors);
  if (!parsed) return nullptr;
  for (Element* e = parent_; e; e = e->parent_)
    if (MatchesAny(*parsed, *e)) return e;
  return nullptr;
}

bool Element::Matches(const String& selectors) const {
  auto parsed = ParseForQuery(selectors);
  return parsed && MatchesAny(*parsed, *this);
}

// The context is told about each direct child before `clear` destroys the subtrees. The parsed
// fragment is then appended into this element.
void Element::SetInnerRML(const String& rml) {
  if (Context* context = GetContext())
    for (const auto& child : children_) context->OnElementDetached(*child);
  children_.clear();
  NoteTreeChange();
  MarkupResult ignored;
  ParseMarkup(rml, "inner markup of <" + tag_ + ">", *this, MarkupMode::Fragment, ignored);
  DirtyLayout();
}

// Writes only the children, not this element's own tag.
void Element::GetInnerRML(String& content) const {
  content.clear();
  for (const auto& child : children_) child->SerialiseMarkup(content);
}

String Element::GetInnerRML() const {
  String content;
  GetInnerRML(content);
  return content;
}

// Attributes are written in stored order with encoded values. An element without children is
// self-closing, as in <img src="a.png"/>.
void Element::SerialiseMarkup(String& out) const {
  out += '<';
  out += tag_;
  for (const auto& [name, value] : attributes_) {
    out += ' ';
    out += name;
    out += "=\"";
    out += StringUtilities::EncodeRml(value);
    out += '"';
  }
  if (children_.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& child : children_) child->SerialiseMarkup(out);
  out += "</";
  out += tag_;
  out += '>';
}

// Each offset parent adds its relative offset plus its content-box position, minus its scroll. For
// example, own offset (10,5) with a parent at (100,0), content position (2,2) and scroll (0,20)
// gives (112,-13) before this element's own area position is added.
Vector2f Element::GetAbsoluteOffset(BoxArea area) const {
  Vector2f at = relative_offset_;
  for (const Element* e = offset_parent_; e; e = e->offset_parent_)
    at += e->relative_offset_ + e->box_.GetPosition(BoxArea::Content) - e->scroll_offset_;
  return at + box_.GetPosition(area);
}

float Element::GetClientWidth() const { return box_.GetSize(BoxArea::Padding).x; }
float Element::GetClientHeight() const { return box_.GetSize(BoxArea::Padding).y; }
float Element::GetOffsetWidth() const { return box_.GetSize(BoxArea::Border).x; }
float Element::GetOffsetHeight() const { return box_.GetSize(BoxArea::Border).y; }
// The scroll size is never reported smaller than the client size.
float Element::GetScrollWidth() const { return std::max(scroll_size_.x, GetClientWidth()); }
float Element::GetScrollHeight() const { return std::max(scroll_size_.y, GetClientHeight()); }

// With content 500 tall in a padding box 200 tall, the range is 0 to 300, so asking for 350 gives
// 300. A position that does not change dirties nothing.
void Element::SetScrollTop(float scroll_top) {
  float limit = std::max(0.0f, GetScrollHeight() - GetClientHeight());
  const float top = std::clamp(scroll_top, 0.0f, limit);
  if (top == scroll_offset_.y) return;
  scroll_offset_.y = top;
  DirtyPositions();
}

void Element::SetScrollLeft(float scroll_left) {
  float limit = std::max(0.0f, GetScrollWidth() - GetClientWidth());
  const float left = std::clamp(scroll_left, 0.0f, limit);
  if (left == scroll_offset_.x) return;
  scroll_offset_.x = left;
  DirtyPositions();
}

// The element itself is checked first; without include_ancestors the loop stops after it. A hidden
// owner document counts as invisible once the walk reaches it.
bool Element::IsVisible(bool include_ancestors) const {
  for (const Element* e = this; e; e = e->parent_) {
    if (e->computed_.display() == Style::Display::None) return false;
    if (e->computed_.visibility() == Style::Visibility::Hidden) return false;
    if (e == owner_document_ && !owner_document_->IsShown()) return false;
    if (!include_ancestors) break;
  }
  return true;
}

// Because of `NoteTreeChange` here, class, attribute and pseudo-class changes also drop the
// document's kept query answers.
void Element::DirtyStyle() {
  match_dirty_ = true;
  MarkAncestorsForStyle();
  if (owner_document_) owner_document_->style_dirty_ = true;
  // Whatever can change which rules match can change what a query finds.
  NoteTreeChange();
}

void Element::MarkAncestorsForStyle() {
  // An ancestor already marked has its own ancestors marked: the marks are
  // set bottom-up and cleared top-down, by the styling walk.
  for (Element* e = parent_; e && !e->below_dirty_; e = e->parent_) e->below_dirty_ = true;
}

// A tree without a document has no version to move.
void Element::NoteTreeChange() {
  if (owner_document_) ++owner_document_->tree_version_;
}

// Only values are recomputed; rules are not matched again, and queries are unaffected.
void Element::DirtyValues() {
  values_dirty_ = true;
  MarkAncestorsForStyle();
  if (owner_document_) owner_document_->style_dirty_ = true;
}

void Element::DirtyLayout() {
  if (owner_document_) owner_document_->layout_dirty_ = true;
}

void Element::DirtyPositions() {
  if (owner_document_) owner_document_->positions_dirty_ = true;
}

ElementText::ElementText(const String& text) : Element("#text"), text_(text) {}

// Unchanged text does nothing. New text needs a layout but no restyle.
void ElementText::SetText(const String& text) {
  if (text == text_) return;
  text_ = text;
  DirtyLayout();
}

void ElementText::SerialiseMarkup(String& out) const {
  // An unclosed "{{" would make the parser read on through the tags that
  // follow as one expression; writing its first brace as a character
  // reference keeps the text reading back as it is.
  size_t i = 0;
  // For the text "a {{b", this writes "a ", then "&#123;", then resumes at the second brace; "{b"
  // holds no further "{{" and is encoded as is. A closed "{{x}}" span is written through whole.
  while (i < text_.size()) {
    size_t open = text_.find("{{", i);
    if (open == String::npos) {
      out += StringUtilities::EncodeRml(StringView(text_).substr(i));
      break;
    }
    out += StringUtilities::EncodeRml(StringView(text_).substr(i, open - i));
    size_t close = text_.find("}}", open + 2);
    if (close == String::npos) {
      out += "&#123;";
      i = open + 1;
    } else {
      out += StringUtilities::EncodeRml(StringView(text_).substr(open, close + 2 - open));
      i = close + 2;
    }
  }
}

}  // namespace doc
