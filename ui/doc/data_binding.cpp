/*
 * Binds document element trees to named data models. DataBinder::Update walks a document only when
 * its bindings or any model are dirty. On first visit, an element's data- attributes or {{ }} text
 * are parsed once into DataViews cached on the element. After that, each view reruns only when
 * forced or when a root variable it read last time is dirty; BindingScope notes those roots while
 * resolving names. A data-for element is emptied and hidden, and its clone becomes a template.
 * RunFor keeps one copy per list entry as following siblings, each tagged with a DataIteration.
 */
#include "ui/doc/data_binding.h"

#include <algorithm>

#include "ui/doc/context.h"
#include "ui/doc/log.h"
#include "ui/doc/private/data_views.h"
#include "ui/doc/text_util.h"

namespace doc {
namespace {

// Letters and underscore are allowed anywhere, and digits only after the first character. For
// example, "row2" passes, while "2row" and an empty name fail.
bool IsName(StringView name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

void Warn(const Element& element, const String& source, const String& message) {
  // Text nodes are named "text" in the message, and other elements "<tag>".
  const String where = element.GetTagName() == "#text" ? String("text") : "<" + element.GetTagName() + ">";
  Log::Message(Log::LT_WARNING, "data binding " + where + " " + text::Excerpt(source) + ": " + message);
}

// Aliases of the data-for copies around an element, and the model below
// its data-model ancestor.
class BindingScope final : public DataExpressionScope {
 public:
  DataModel* model = nullptr;
  // The innermost data-for is last. Address and Read search from the back, so an inner loop's
  // names shadow outer ones.
  std::vector<const DataIteration*> iterations;
  // Where the root variables read are noted.
  std::vector<String>* roots = nullptr;

  bool Address(const DataAddress& path, DataAddress& address, String& error) const override {
    const String& root = path.front().name;
    for (auto it = iterations.rbegin(); it != iterations.rend(); ++it) {
      const DataIteration& iteration = **it;
      // An index cannot serve as an address. The list's root is still noted, so that a change to
      // the list reruns the view.
      if (root == iteration.owner->index) {
        Note(iteration.list.front().name);
        error = "'" + root + "' is an index, not a list or member";
        return false;
      }
      if (root != iteration.owner->item) continue;
      // The item resolves to the list address plus its index. For example, with list items and
      // copy index 2, "row.name" becomes items, [2], name.
      address = iteration.list;
      address.push_back({String(), iteration.index});
      address.insert(address.end(), path.begin() + 1, path.end());
      Note(address.front().name);
      return true;
    }
    // A name that no loop matches is a model variable and is used as it stands.
    Note(root);
    address = path;
    return true;
  }

  bool Read(const DataAddress& path, DataValue& value, String& error) const override {
    const String& root = path.front().name;
    for (auto it = iterations.rbegin(); it != iterations.rend(); ++it) {
      const DataIteration& iteration = **it;
      // Meeting the item name first means an inner item shadows an outer index of the same name.
      // The break sends it on to Address.
      if (root == iteration.owner->item) break;
      if (root != iteration.owner->index) continue;
      Note(iteration.list.front().name);
      if (path.size() > 1) {
        error = "the index '" + root + "' has no members";
        return false;
      }
      // The index reads as a number: the first copy reads 0, the third reads 2.
      value = static_cast<double>(iteration.index);
      return true;
    }
    DataAddress address;
    if (!Address(path, address, error)) return false;
    DataVariable variable = model ? model->GetVariable(address) : DataVariable();
    if (!variable) {
      error = "no '" + DataAddressToString(address) + "' in the data model";
      return false;
    }
    // Only scalar values can be read. A failed Get is reported the same way.
    if (variable.Type() != DataVariableType::Scalar || !variable.Get(value)) {
      error = "'" + DataAddressToString(address) + "' is a list or struct, not a value";
      return false;
    }
    return true;
  }

 private:
  void Note(const String& root) const {
    // Each root is noted once, however often it is read.
    if (roots && std::find(roots->begin(), roots->end(), root) == roots->end()) roots->push_back(root);
  }
};

std::optional<DataExpression> ParseBinding(const Element& element, const String& source, StringView text) {
  String error;
  std::optional<DataExpression> expression = DataExpression::Parse(text, error);
  if (!expression) Warn(element, source, error);
  return expression;
}

Property Keyword(int value) {
  Property property;
  property.unit = Property::Unit::Keyword;
  property.keyword = value;
  return property;
}

}  // namespace

class DataBinderWalk {
 public:
  explicit DataBinderWalk(Context& context) : context_(context) {}

  void Visit(Element& element, BindingScope scope, bool force) {
    DataViews* views = Views(element);
    if (views && !views->model_name.empty()) {
      scope.model = context_.FindDataModel(views->model_name);
      // Loop names from outside belong to another model, so entering a data-model drops them.
      scope.iterations.clear();
      if (!scope.model && !views->model_missing_logged)
        Log::Message(Log::LT_WARNING, "no data model '" + views->model_name + "' for <" + element.GetTagName() + ">");
      // The warning is logged once while the model is missing. Finding the model resets the flag,
      // so losing it again logs again.
      views->model_missing_logged = !scope.model;
    }
    if (views && views->iteration) {
      scope.iterations.push_back(&*views->iteration);
      // A copy whose index or list moved is stale. This forces every binding in it and below it to
      // rerun, and then the flag is cleared.
      force = force || views->iteration->stale;
      views->iteration->stale = false;
    }
    if (views && views->for_view) {
      if (scope.model) RunFor(element, *views->for_view, scope, force);
      // The data-for element's children now live in the template. Its copies are siblings, which
      // the parent's loop visits.
      return;
    }
    if (views && scope.model) {
      for (DataAttributeView& view : views->attributes) RunAttribute(element, view, scope, force);
      if (views->text) RunText(static_cast<ElementText&>(element), *views->text, scope, force);
    }
    // Copies that a data-for inserts land after it and are visited in turn.
    for (int i = 0; i < element.GetNumChildren(); ++i) Visit(*element.GetChild(i), scope, force);
  }

 private:
  // The element's bindings, read from its attributes (or text) the first
  // time it is met; null when it has none.
  DataViews* Views(Element& element) {
    if (element.data_scanned_) return element.data_views_.get();
    element.data_scanned_ = true;
    auto views = std::make_unique<DataViews>();
    if (element.GetTagName() == "#text") {
      ScanText(static_cast<ElementText&>(element), *views);
    } else {
      ScanAttributes(element, *views);
    }
    // Elements without bindings keep a null data_views_. The data_scanned_ flag still stops them
    // being scanned again.
    if (!views->model_name.empty() || !views->attributes.empty() || views->text || views->for_view)
      element.data_views_ = std::move(views);
    return element.data_views_.get();
  }

  void ScanText(ElementText& element, DataViews& views) {
    const String& raw = element.GetText();
    // Text without "{{" gets no view and is never rewritten.
    if (raw.find("{{") == String::npos) return;
    DataTextView view;
    view.source = raw;
    size_t at = 0;
    while (at < raw.size()) {
      const size_t open = raw.find("{{", at);
      // An unclosed "{{" ends the scan, and the rest is kept as literal text. For example, "a
      // {{x}} b {{y" gives the literal "a ", the expression x, and the literal " b {{y".
      const size_t close = open == String::npos ? String::npos : raw.find("}}", open + 2);
      if (close == String::npos) {
        view.segments.push_back({raw.substr(at), std::nullopt});
        break;
      }
      if (open > at) view.segments.push_back({raw.substr(at, open - at), std::nullopt});
      DataTextView::Segment segment;
      segment.expression = ParseBinding(element, raw.substr(open, close + 2 - open),
                                        StringView(raw).substr(open + 2, close - open - 2));
      // One that does not parse shows nothing.
      if (segment.expression) view.segments.push_back(std::move(segment));
      // Scanning resumes just past "}}". Literal text between bindings is kept as its own segment.
      at = close + 2;
    }
    views.text = std::move(view);
  }

  void ScanAttributes(Element& element, DataViews& views) {
    using Kind = DataAttributeView::Kind;
    const std::vector<std::pair<String, Kind>> prefixes = {
        {"data-attr-", Kind::Attribute}, {"data-class-", Kind::Class}, {"data-style-", Kind::Style}};
    std::vector<std::pair<String, String>> attributes = element.GetAttributes();
    for (const auto& [name, value] : attributes) {
      // Only data- attributes are considered. The source string is rebuilt for warnings as
      // name="value".
      if (!name.starts_with("data-")) continue;
      const String source = name + "=\"" + value + "\"";
      if (name == "data-model") {
        views.model_name = value;
        continue;
      }
      if (name == "data-for") {
        ScanFor(element, source, value, views);
        continue;
      }
      DataAttributeView view;
      view.source = source;
      if (name == "data-if") {
        view.kind = Kind::If;
      } else if (name == "data-visible") {
        view.kind = Kind::Visible;
      } else {
        bool known = false;
        for (const auto& [prefix, kind] : prefixes) {
          // A bare prefix such as "data-class-" with no name after it is skipped.
          if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
          view.kind = kind;
          view.name = name.substr(prefix.size());
          known = true;
        }
        // Unknown data- attributes are ignored without a warning.
        if (!known) continue;
      }
      std::optional<DataExpression> expression = ParseBinding(element, source, value);
      if (!expression) continue;
      view.expression = std::move(*expression);
      views.attributes.push_back(std::move(view));
    }
    // The copies carry the bindings of a data-for element; it keeps none.
    if (views.for_view) views.attributes.clear();
  }

  void ScanFor(Element& element, const String& source, const String& value, DataViews& views) {
    // A data-for needs a parent, because its copies are inserted as siblings.
    if (!element.GetParentNode()) {
      Warn(element, source, "the document element cannot repeat");
      return;
    }
    const size_t colon = value.find(':');
    if (colon == String::npos) {
      Warn(element, source, "expected 'item : list'");
      return;
    }
    auto view = std::make_unique<DataForView>();
    view->source = source;
    const String names(text::Trim(StringView(value).substr(0, colon)));
    const size_t comma = names.find(',');
    view->item = String(text::Trim(StringView(names).substr(0, comma)));
    // For example, "row, i : items" gives item row and index i, while "row : items" leaves the
    // index empty.
    if (comma != String::npos) view->index = String(text::Trim(StringView(names).substr(comma + 1)));
    if (!IsName(view->item) || (comma != String::npos && !IsName(view->index))) {
      Warn(element, source, "expected 'item : list' or 'item, index : list'");
      return;
    }
    std::optional<DataExpression> list = ParseBinding(element, source, StringView(value).substr(colon + 1));
    if (!list) return;
    // The list must be a path, because RunFor needs its address to tag each copy's iteration.
    if (!list->IsPath()) {
      Warn(element, source, "the list must be a variable");
      return;
    }
    view->list = std::move(*list);
    // The element stays, hidden, to mark where the copies go; what it held
    // becomes the template they are made from.
    view->templ = element.Clone();
    // The template drops data-for, so copies made from it bind as plain elements instead of
    // repeating again.
    view->templ->RemoveAttribute("data-for");
    while (element.HasChildNodes()) element.RemoveChild(element.GetLastChild());
    element.SetProperty(PropertyId::Display, Keyword(static_cast<int>(Style::Display::None)));
    views.for_view = std::move(view);
  }

  static bool NeedsRun(const DataViewRun& view, const BindingScope& scope, bool force) {
    // A view always runs the first time. After that, it runs only when forced or when a root it
    // read last time is dirty in the model.
    if (force || !view.ran) return true;
    for (const String& root : view.depends)
      if (scope.model->IsVariableDirty(root)) return true;
    return false;
  }

  static void Begin(DataViewRun& view, BindingScope& scope) {
    // The dependencies are refilled during this evaluation. Roots noted by Address and Read go
    // straight into depends.
    view.depends.clear();
    view.ran = true;
    scope.roots = &view.depends;
  }

  static void Finish(const Element& element, DataViewRun& view, bool ok, const String& error) {
    // A warning is logged only when a view starts failing, not on every failing rerun. A success
    // resets the flag.
    if (!ok && !view.failed) Warn(element, view.source, error);
    view.failed = !ok;
  }

  void RunAttribute(Element& element, DataAttributeView& view, BindingScope scope, bool force) {
    using Kind = DataAttributeView::Kind;
    if (!NeedsRun(view, scope, force)) return;
    Begin(view, scope);
    DataValue value;
    String error;
    const bool ok = view.expression.Evaluate(scope, value, error);
    Finish(element, view, ok, error);
    // On failure, the element keeps whatever the last successful run set.
    if (!ok) return;
    const bool on = DataValueToBool(value);
    switch (view.kind) {
      case Kind::If:
        // A true data-if removes the local display value, so the style sheet's display applies
        // again. A false one sets display none.
        if (on) element.RemoveProperty(PropertyId::Display);
        else element.SetProperty(PropertyId::Display, Keyword(static_cast<int>(Style::Display::None)));
        break;
      case Kind::Visible:
        if (on) element.RemoveProperty(PropertyId::Visibility);
        else element.SetProperty(PropertyId::Visibility, Keyword(static_cast<int>(Style::Visibility::Hidden)));
        break;
      case Kind::Attribute: element.SetAttribute(view.name, DataValueToString(value)); break;
      // The class follows the value's truthiness. data-style sets the named property from the
      // value as a string.
      case Kind::Class: element.SetClass(view.name, on); break;
      case Kind::Style: element.SetProperty(view.name, DataValueToString(value)); break;
    }
  }

  void RunText(ElementText& element, DataTextView& view, BindingScope scope, bool force) {
    if (!NeedsRun(view, scope, force)) return;
    Begin(view, scope);
    String shown;
    String first_error;
    for (const DataTextView::Segment& segment : view.segments) {
      if (!segment.expression) {
        shown += segment.literal;
        continue;
      }
      DataValue value;
      String error;
      // A failed segment contributes nothing, but the rest of the text is still shown. Only the
      // first error is reported.
      if (segment.expression->Evaluate(scope, value, error))
        shown += DataValueToString(value);
      else if (first_error.empty())
        first_error = error;
    }
    Finish(element, view, first_error.empty(), first_error);
    element.SetText(shown);
  }

  void RunFor(Element& element, DataForView& view, BindingScope scope, bool force) {
    Element* parent = element.GetParentNode();
    std::vector<Element*> copies;
    // The copies are the run of following siblings tagged with this view. The first sibling not
    // tagged this way ends the run.
    for (Element* e = element.GetNextSibling(); e; e = e->GetNextSibling()) {
      DataViews* views = e->data_views_.get();
      if (!views || !views->iteration || views->iteration->owner != &view) break;
      copies.push_back(e);
    }
    if (!NeedsRun(view, scope, force)) return;
    Begin(view, scope);
    DataAddress address;
    String error;
    bool ok = view.list.EvaluateAddress(scope, address, error);
    DataVariable list;
    if (ok) {
      list = scope.model->GetVariable(address);
      if (!list) error = "no '" + DataAddressToString(address) + "' in the data model";
      else if (list.Type() != DataVariableType::Array) error = "'" + DataAddressToString(address) + "' is not a list";
      ok = list && list.Type() == DataVariableType::Array;
    }
    Finish(element, view, ok, error);
    if (!ok) return;

    // A negative size clamps to zero, which removes every copy.
    const size_t count = static_cast<size_t>(std::max(0, list.Size()));
    // Surplus copies are removed from the end. For example, five copies and a list of three remove
    // the fourth and fifth.
    while (copies.size() > count) {
      parent->RemoveChild(copies.back());
      copies.pop_back();
    }
    while (copies.size() < count) {
      // Each new copy goes right after the last copy, or after the data-for element when there are
      // none yet.
      Element* before = (copies.empty() ? &element : copies.back())->GetNextSibling();
      Element* copy = parent->InsertBefore(view.templ->Clone(), before);
      DataViews* views = Views(*copy);
      if (!views) {
        // A copy without bindings of its own still needs DataViews to hold its iteration tag.
        // Without it, the sibling scan could not count it as a copy.
        copy->data_views_ = std::make_unique<DataViews>();
        views = copy->data_views_.get();
      }
      // Stale can be false here because the new copy's views have never run, so they run anyway.
      views->iteration = DataIteration{&view, address, static_cast<int>(copies.size()), false};
      copies.push_back(copy);
    }
    for (size_t i = 0; i < copies.size(); ++i) {
      DataIteration& iteration = *copies[i]->data_views_->iteration;
      // A copy keeps its bindings unless its list address or index changed. For example, a new
      // list address marks every copy stale.
      if (iteration.list == address && iteration.index == static_cast<int>(i)) continue;
      iteration.list = address;
      iteration.index = static_cast<int>(i);
      iteration.stale = true;
    }
  }

  Context& context_;
};

void DataBinder::Update(ElementDocument& document) {
  Context* context = document.GetContext();
  if (!context) return;
  // If nothing is dirty, the walk is skipped entirely.
  if (!document.bindings_dirty_ && !context->AnyDataModelDirty()) return;
  // The walk starts with an empty scope: no model applies until a data-model element is met.
  DataBinderWalk(*context).Visit(document, BindingScope(), false);
  // The copies inserted above are bound already.
  document.bindings_dirty_ = false;
}

}  // namespace doc
