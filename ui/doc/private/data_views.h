// What the data binder keeps on a bound element: its parsed bindings, and
// for a data-for element the template its copies are made from.
#ifndef UI_DOC_PRIVATE_DATA_VIEWS_H
#define UI_DOC_PRIVATE_DATA_VIEWS_H

#include <memory>
#include <optional>

#include "ui/doc/data_expression.h"
#include "ui/doc/types.h"

namespace doc {

// The part every binding shares: the root variables its last evaluation
// read, so that it runs again only when one of them is dirty.
struct DataViewRun {
  String source;  // the binding as written, for log lines
  std::vector<String> depends;
  bool ran = false;
  bool failed = false;
};

struct DataAttributeView : DataViewRun {
  enum class Kind { If, Visible, Attribute, Class, Style };
  Kind kind = Kind::If;
  String name;  // of the attribute, class or property
  DataExpression expression;
};

struct DataTextView : DataViewRun {
  struct Segment {
    String literal;
    std::optional<DataExpression> expression;
  };
  std::vector<Segment> segments;
};

struct DataForView : DataViewRun {
  String item;
  String index;  // empty without "item, i : list"
  DataExpression list;
  ElementPtr templ;
};

// Set on each copy made by a data-for: which entry of which list it shows.
struct DataIteration {
  const DataForView* owner = nullptr;
  DataAddress list;
  int index = 0;
  // The entry it shows moved (an outer alias changed): every binding inside
  // runs again.
  bool stale = false;
};

struct DataViews {
  String model_name;
  bool model_missing_logged = false;
  std::vector<DataAttributeView> attributes;
  std::optional<DataTextView> text;
  std::unique_ptr<DataForView> for_view;
  std::optional<DataIteration> iteration;
};

}  // namespace doc

#endif
