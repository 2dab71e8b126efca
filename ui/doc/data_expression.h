// The expressions of data bindings: member paths with indices, strings,
// numbers, true/false, == != < <= > >=, ! && ||, + - * /, ?: and
// parentheses. "panels[i].title + ' (' + count + ')'" is one.
#ifndef UI_DOC_DATA_EXPRESSION_H
#define UI_DOC_DATA_EXPRESSION_H

#include <memory>
#include <optional>

#include "ui/doc/data_variable.h"

namespace doc {

// Where an expression's paths are read. A path arrives as an address whose
// first entry names its root (an alias or a bound variable) and whose
// indices are already evaluated.
class DataExpressionScope {
 public:
  virtual ~DataExpressionScope() = default;
  // The value at the path; false with a message when there is none.
  virtual bool Read(const DataAddress& path, DataValue& value, String& error) const = 0;
  // The model address that the path stands for (aliases replaced).
  virtual bool Address(const DataAddress& path, DataAddress& address, String& error) const = 0;
};

class DataExpression {
 public:
  struct Node;

  // Nullopt with a message when the text does not parse.
  static std::optional<DataExpression> Parse(StringView text, String& error);

  // False with a message when a path cannot be read or an operation has no
  // meaning (a division by zero, arithmetic on words).
  bool Evaluate(const DataExpressionScope& scope, DataValue& value, String& error) const;
  // For an expression that is a bare path: the address it stands for.
  bool EvaluateAddress(const DataExpressionScope& scope, DataAddress& address, String& error) const;
  bool IsPath() const;

 private:
  std::shared_ptr<const Node> root_;
};

// How values read as text, truth and numbers: whole numbers without a
// fraction, true and false as words; a text is true when not empty.
String DataValueToString(const DataValue& value);
bool DataValueToBool(const DataValue& value);
std::optional<double> DataValueToNumber(const DataValue& value);
// "panels[2].title".
String DataAddressToString(const DataAddress& address);

}  // namespace doc

#endif
