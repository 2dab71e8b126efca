// A node of a document: tag, attributes, classes, inline properties,
// children, and (once styled and laid out) computed values and a box.
#ifndef UI_DOC_ELEMENT_H
#define UI_DOC_ELEMENT_H

#include <set>
#include <type_traits>
#include <utility>

#include "ui/doc/box.h"
#include "ui/doc/property.h"
#include "ui/doc/style.h"
#include "ui/doc/text_util.h"
#include "ui/doc/types.h"

namespace doc {

struct DataViews;

enum class ScrollAlignment { Start, Center, End, Nearest };
enum class ScrollBehavior { Auto, Smooth, Instant };
enum class ScrollParentage { All, Closest };

struct ScrollIntoViewOptions {
  ScrollAlignment vertical = ScrollAlignment::Start;
  ScrollAlignment horizontal = ScrollAlignment::Nearest;
  ScrollBehavior behavior = ScrollBehavior::Instant;
  ScrollParentage parentage = ScrollParentage::All;
};

class Element {
 public:
  // tag is kept in lower case; "#text" is reserved for text nodes.
  explicit Element(const String& tag);
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // --- Identity and tree -------------------------------------------------
  const String& GetTagName() const { return tag_; }
  const String& GetId() const;
  void SetId(const String& id);
  Element* GetParentNode() const { return parent_; }
  ElementDocument* GetOwnerDocument() const { return owner_document_; }
  Context* GetContext() const;

  int GetNumChildren() const { return static_cast<int>(children_.size()); }
  bool HasChildNodes() const { return !children_.empty(); }
  // nullptr when index is out of range.
  Element* GetChild(int index) const;
  Element* GetFirstChild() const { return GetChild(0); }
  Element* GetLastChild() const { return GetChild(GetNumChildren() - 1); }
  Element* GetNextSibling() const;
  Element* GetPreviousSibling() const;

  // Takes ownership; returns the child as it now sits in the tree.
  Element* AppendChild(ElementPtr child);
  // Inserts before adjacent_element (appends when it is not a child).
  Element* InsertBefore(ElementPtr child, Element* adjacent_element);
  // Detaches and returns the child; nullptr when it is not one.
  ElementPtr RemoveChild(Element* child);
  // A deep copy: tag, attributes, classes, inline properties and children.
  ElementPtr Clone() const;

  // --- Attributes ----------------------------------------------------------
  // Attributes are kept as text in the order they were first set. Reading
  // one as a number parses the text; a missing or unparsable one gives the
  // default.
  template <typename T>
  T GetAttribute(const String& name, const T& default_value) const;
  template <typename T>
  void SetAttribute(const String& name, const T& value);
  bool HasAttribute(const String& name) const { return GetAttributeText(name) != nullptr; }
  void RemoveAttribute(const String& name);
  // nullptr when the attribute is not set.
  const String* GetAttributeText(const String& name) const;
  void SetAttributeText(const String& name, const String& value);
  const std::vector<std::pair<String, String>>& GetAttributes() const { return attributes_; }

  // --- Classes and pseudo classes -----------------------------------------
  void SetClass(const String& class_name, bool activate);
  bool IsClassSet(const String& class_name) const;
  // Space-separated, replacing every class.
  void SetClassNames(const String& class_names);
  String GetClassNames() const;
  void SetPseudoClass(const String& pseudo_class, bool activate);
  bool IsPseudoClassSet(const String& pseudo_class) const;

  // --- Style ---------------------------------------------------------------
  // Inline properties win over every style sheet rule. SetProperty parses a
  // declaration ("font-size", "11px"); false (and a log line) when it does
  // not parse. RemoveProperty lets the style sheets' value show again.
  bool SetProperty(const String& name, const String& value);
  void SetProperty(PropertyId id, const Property& property);
  void RemoveProperty(const String& name);
  void RemoveProperty(PropertyId id);
  // The inline property, or nullptr.
  const Property* GetLocalProperty(PropertyId id) const;
  const PropertyDictionary& GetLocalProperties() const { return inline_properties_; }
  // Valid after the owner document's UpdateDocument.
  const Style::ComputedValues& GetComputedValues() const { return computed_; }

  // --- Queries -------------------------------------------------------------
  // Descendants only, in document order; a selector list that does not parse
  // is logged and matches nothing.
  Element* GetElementById(const String& id);
  Element* QuerySelector(const String& selectors);
  void QuerySelectorAll(ElementList& elements, const String& selectors);
  void GetElementsByTagName(ElementList& elements, const String& tag);
  void GetElementsByClassName(ElementList& elements, const String& class_name);
  // The nearest ancestor (not the element itself) that matches.
  Element* Closest(const String& selectors) const;
  bool Matches(const String& selectors) const;

  // --- Markup --------------------------------------------------------------
  // Replaces every child with the parsed markup. Bad markup is logged and
  // skipped as far as it goes.
  void SetInnerRML(const String& rml);
  void GetInnerRML(String& content) const;
  String GetInnerRML() const;

  // --- Layout results ------------------------------------------------------
  const Box& GetBox() const { return box_; }
  // Top-left corner of an area in the context's output pixels.
  Vector2f GetAbsoluteOffset(BoxArea area = BoxArea::Content) const;
  float GetClientWidth() const;
  float GetClientHeight() const;
  float GetOffsetWidth() const;
  float GetOffsetHeight() const;
  float GetScrollTop() const { return scroll_offset_.y; }
  // Clamped to the scrollable range of the last layout.
  void SetScrollTop(float scroll_top);
  float GetScrollLeft() const { return scroll_offset_.x; }
  void SetScrollLeft(float scroll_left);
  float GetScrollWidth() const;
  float GetScrollHeight() const;
  void ScrollIntoView(ScrollIntoViewOptions options);
  // Hidden by display: none or visibility: hidden; with include_ancestors
  // also when any ancestor is.
  bool IsVisible(bool include_ancestors = false) const;

 protected:
  virtual void SerialiseMarkup(String& out) const;
  // The style sheets' rules must be matched again for this element and
  // everything below it (a class, attribute or pseudo class changed, or it
  // moved in the tree).
  void DirtyStyle();
  // Only this element's own inline properties changed.
  void DirtyValues();
  void DirtyLayout();
  // An element came or went, or what a selector matches may have changed:
  // the document's kept query answers are no longer good.
  void NoteTreeChange();
  // Marks the ancestors as having something below them to style.
  void MarkAncestorsForStyle();
  // What is drawn moved without a new layout (a scroll).
  void DirtyPositions();

 private:
  friend class ElementDocument;
  friend class StyleCascade;
  friend class LayoutEngine;
  friend class DataBinderWalk;

  void SetOwnerDocument(ElementDocument* document);
  void SyncClassAttribute();
  void ApplySpecialAttribute(const String& name, const String* value);

  String tag_;
  Element* parent_ = nullptr;
  ElementDocument* owner_document_ = nullptr;
  std::vector<ElementPtr> children_;
  std::vector<std::pair<String, String>> attributes_;
  StringList classes_;
  std::set<String> pseudo_classes_;
  PropertyDictionary inline_properties_;
  Style::ComputedValues computed_;
  // The winning style sheet properties (and the tag's own defaults), kept
  // until the rules must be matched again.
  PropertyDictionary sheet_properties_;
  bool match_dirty_ = true;
  bool values_dirty_ = true;
  // Something below waits for styling: the styling walks down only through
  // such elements (and those whose rules or inherited values changed).
  bool below_dirty_ = false;
  Box box_;
  // Offset of the border box from the containing block's content box, and
  // the size of the content that may scroll.
  Vector2f relative_offset_;
  Vector2f scroll_offset_;
  Vector2f scroll_size_;
  Element* offset_parent_ = nullptr;
  // The data bindings read from this element, once it has been met.
  bool data_scanned_ = false;
  std::unique_ptr<DataViews> data_views_;
};

namespace detail {
template <typename T>
std::optional<T> ParseAttribute(const String& text);
template <typename T>
String FormatAttribute(const T& value);
}  // namespace detail

template <typename T>
T Element::GetAttribute(const String& name, const T& default_value) const {
  const String* text = GetAttributeText(name);
  if (!text) return default_value;
  if constexpr (std::is_same_v<T, String>) {
    return *text;
  } else {
    return detail::ParseAttribute<T>(*text).value_or(default_value);
  }
}

template <typename T>
void Element::SetAttribute(const String& name, const T& value) {
  if constexpr (std::is_convertible_v<T, String>) {
    SetAttributeText(name, String(value));
  } else {
    SetAttributeText(name, detail::FormatAttribute<T>(value));
  }
}

namespace detail {
template <>
inline std::optional<int> ParseAttribute<int>(const String& text) {
  return text::ParseInt(text::Trim(text));
}
template <>
inline std::optional<float> ParseAttribute<float>(const String& text) {
  return text::ParseNumber(text::Trim(text));
}
template <>
inline std::optional<bool> ParseAttribute<bool>(const String& text) {
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  return std::nullopt;
}
template <>
inline String FormatAttribute<int>(const int& value) {
  return std::to_string(value);
}
template <>
inline String FormatAttribute<float>(const float& value) {
  return text::FormatFloat(value);
}
template <>
inline String FormatAttribute<bool>(const bool& value) {
  return value ? "true" : "false";
}
}  // namespace detail

// A run of text inside an element.
class ElementText final : public Element {
 public:
  explicit ElementText(const String& text);
  const String& GetText() const { return text_; }
  void SetText(const String& text);

 protected:
  void SerialiseMarkup(String& out) const override;

 private:
  String text_;
};

}  // namespace doc

#endif
