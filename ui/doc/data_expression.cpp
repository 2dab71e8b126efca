/*
 * Parses binding text into an immutable tree of shared nodes, then evaluates that tree against a
 * scope that reads paths. The parser is a recursive descent with one method per precedence level,
 * from ?: at the bottom up to literals, paths and brackets. It stops at the first error, keeps
 * only that message, and returns null back up the chain. Nesting is capped twice: node depths
 * bound the tree, and a recursion counter bounds the parser itself. Evaluation walks the tree
 * recursively, writes failures into the caller's error string, and uses the DataValueTo
 * conversions for every coercion.
 */
#include "ui/doc/data_expression.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ui/doc/text_util.h"

namespace doc {

// Kind selects the fields in use: Literal uses value, Path uses root and steps, Not and Negate use
// one operand, And, Or and Binary use two, and Conditional uses three in the order condition,
// then, else.
struct DataExpression::Node {
  enum class Kind { Literal, Path, Not, Negate, Binary, And, Or, Conditional };
  // Index is null for a member step; otherwise it is an expression evaluated at run time, as in
  // panels[i].
  struct Step {
    String member;                      // a member name, or
    std::shared_ptr<const Node> index;  // an index expression
  };

  Kind kind = Kind::Literal;
  DataValue value;    // Literal
  String root;        // Path
  std::vector<Step> steps;
  String op;          // Binary: + - * / == != < <= > >=
  std::vector<std::shared_ptr<const Node>> operands;
  // Make sets each node one above its deepest operand or index, so "a + b" has depth 2.
  int depth = 1;      // levels of nodes down to the deepest leaf
};

namespace {

using Node = DataExpression::Node;
using NodePtr = std::shared_ptr<const Node>;

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Nesting beyond this is refused, so that parsing, evaluating and freeing an
// expression never run out of stack, however many brackets, signs or
// operators a document piles up.
constexpr int max_depth = 128;

// Each method consumes from pos_ and returns null once an error is recorded. Each binary level
// loops, so operators of one level group from the left: "a - b - c" reads as (a - b) - c.
class Parser {
 public:
  explicit Parser(StringView text) : text_(text) {}

  // Text left after a complete expression is an error, so "1 2" fails at '2' instead of yielding
  // 1.
  NodePtr ParseAll(String& error) {
    NodePtr node = Conditional();
    SkipSpace();
    if (node && pos_ < text_.size()) Fail("unexpected '" + String(text_.substr(pos_, 1)) + "'");
    if (!error_.empty()) {
      error = error_ + " in '" + text::Excerpt(text_) + "'";
      return nullptr;
    }
    return node;
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  bool Accept(StringView token) {
    SkipSpace();
    if (text_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }

  // Only the first message is kept, so the calls that unwind after it leave the innermost cause in
  // place.
  NodePtr Fail(const String& message) {
    if (error_.empty()) error_ = message;
    return nullptr;
  }

  NodePtr TooDeep() { return Fail("expression nested too deeply (more than " + std::to_string(max_depth) + " levels)"); }

  // Depth is checked here because chains such as a+a+a build a deeper tree through a loop, without
  // recursing, which Nesting cannot see.
  NodePtr Make(Node node) {
    int deepest = 0;
    for (const NodePtr& operand : node.operands) deepest = std::max(deepest, operand->depth);
    for (const Node::Step& step : node.steps)
      if (step.index) deepest = std::max(deepest, step.index->depth);
    node.depth = deepest + 1;
    if (node.depth > max_depth) return TooDeep();
    return std::make_shared<const Node>(std::move(node));
  }

  // Counts the parser's own recursion, which brackets and signs drive
  // before any node exists.
  class Nesting {
   public:
    explicit Nesting(int& level) : level_(level) { ++level_; }
    ~Nesting() { --level_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    // The destructor decrements on every return path, so level_ counts exactly the Nesting objects
    // alive at once.
    bool TooDeep() const { return level_ > max_depth; }

   private:
    int& level_;
  };

  // Both branches recurse into Conditional, so "a ? b : c ? d : e" groups as a ? b : (c ? d : e).
  NodePtr Conditional() {
    Nesting nesting(level_);
    if (nesting.TooDeep()) return TooDeep();
    NodePtr condition = Or();
    if (!condition || !Accept("?")) return condition;
    NodePtr yes = Conditional();
    if (!yes) return nullptr;
    if (!Accept(":")) return Fail("'?' without ':'");
    NodePtr no = Conditional();
    if (!no) return nullptr;
    Node node;
    node.kind = Node::Kind::Conditional;
    node.operands = {condition, yes, no};
    return Make(std::move(node));
  }

  NodePtr Or() {
    NodePtr left = And();
    while (left && Accept("||")) {
      NodePtr right = And();
      if (!right) return nullptr;
      Node node;
      node.kind = Node::Kind::Or;
      node.operands = {left, right};
      left = Make(std::move(node));
    }
    return left;
  }

  NodePtr And() {
    NodePtr left = Equality();
    while (left && Accept("&&")) {
      NodePtr right = Equality();
      if (!right) return nullptr;
      Node node;
      node.kind = Node::Kind::And;
      node.operands = {left, right};
      left = Make(std::move(node));
    }
    return left;
  }

  // next parses the right operand at the next higher level, which gives each operator its
  // precedence.
  NodePtr Binary(NodePtr left, const String& op, NodePtr (Parser::*next)()) {
    NodePtr right = (this->*next)();
    if (!right) return nullptr;
    Node node;
    node.kind = Node::Kind::Binary;
    node.op = op;
    node.operands = {left, right};
    return Make(std::move(node));
  }

  NodePtr Equality() {
    NodePtr left = Relational();
    while (left) {
      if (Accept("==")) left = Binary(left, "==", &Parser::Relational);
      else if (Accept("!=")) left = Binary(left, "!=", &Parser::Relational);
      else break;
    }
    return left;
  }

  NodePtr Relational() {
    NodePtr left = Additive();
    while (left) {
      // Two-character operators are tried first; otherwise "a <= b" would take '<' and then fail
      // on '='.
      if (Accept("<=")) left = Binary(left, "<=", &Parser::Additive);
      else if (Accept(">=")) left = Binary(left, ">=", &Parser::Additive);
      else if (Accept("<")) left = Binary(left, "<", &Parser::Additive);
      else if (Accept(">")) left = Binary(left, ">", &Parser::Additive);
      else break;
    }
    return left;
  }

  NodePtr Additive() {
    NodePtr left = Multiplicative();
    while (left) {
      if (Accept("+")) left = Binary(left, "+", &Parser::Multiplicative);
      else if (Accept("-")) left = Binary(left, "-", &Parser::Multiplicative);
      else break;
    }
    return left;
  }

  NodePtr Multiplicative() {
    NodePtr left = Unary();
    while (left) {
      if (Accept("*")) left = Binary(left, "*", &Parser::Unary);
      else if (Accept("/")) left = Binary(left, "/", &Parser::Unary);
      else break;
    }
    return left;
  }

  // Signs nest right to left, so "-!x" is Negate(Not(x)).
  NodePtr Unary() {
    SkipSpace();
    // "!=" never starts an operand, so a lone '!' here is a negation.
    if (Accept("!")) {
      Nesting nesting(level_);
      if (nesting.TooDeep()) return TooDeep();
      NodePtr operand = Unary();
      if (!operand) return nullptr;
      Node node;
      node.kind = Node::Kind::Not;
      node.operands = {operand};
      return Make(std::move(node));
    }
    if (Accept("-")) {
      Nesting nesting(level_);
      if (nesting.TooDeep()) return TooDeep();
      NodePtr operand = Unary();
      if (!operand) return nullptr;
      Node node;
      node.kind = Node::Kind::Negate;
      node.operands = {operand};
      return Make(std::move(node));
    }
    return Primary();
  }

  NodePtr Primary() {
    SkipSpace();
    if (pos_ >= text_.size()) return Fail("expression ends too soon");
    const char c = text_[pos_];
    // Brackets add no node, so "((1))" is a single literal and only Nesting bounds their depth.
    if (c == '(') {
      ++pos_;
      NodePtr inner = Conditional();
      if (!inner) return nullptr;
      if (!Accept(")")) return Fail("'(' is never closed");
      return inner;
    }
    if (c == '\'' || c == '"') return String_();
    // ".5" counts as a number.
    if (IsDigit(c) || (c == '.' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) return Number();
    if (IsNameStart(c)) return Path();
    return Fail("unexpected '" + String(1, c) + "'");
  }

  // A backslash keeps the next character as it stands, so 'it\'s' gives it's and "\n" gives n; no
  // escape is translated.
  NodePtr String_() {
    const char quote = text_[pos_++];
    String value;
    while (pos_ < text_.size() && text_[pos_] != quote) {
      if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
      value += text_[pos_++];
    }
    if (pos_ >= text_.size()) return Fail("text is never closed");
    ++pos_;
    Node node;
    node.value = value;
    return Make(std::move(node));
  }

  // Only digits and dots are read, so "1.2.3" is a bad number and "1e5" stops before 'e', which
  // ParseAll then reports.
  NodePtr Number() {
    const size_t start = pos_;
    while (pos_ < text_.size() && (IsDigit(text_[pos_]) || text_[pos_] == '.')) ++pos_;
    double value = 0;
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return Fail("bad number '" + String(first, last) + "'");
    Node node;
    node.value = value;
    return Make(std::move(node));
  }

  String Name() {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    return String(text_.substr(start, pos_ - start));
  }

  // The words true and false become bool literals, not paths. Steps must follow without spaces, so
  // in "a .b" the path ends before the space and ParseAll rejects the '.'. A member must start
  // with a letter or underscore, so "a.0" fails.
  NodePtr Path() {
    Node node;
    node.root = Name();
    if (node.root == "true" || node.root == "false") {
      node.value = node.root == "true";
      node.root.clear();
      return Make(std::move(node));
    }
    node.kind = Node::Kind::Path;
    while (pos_ < text_.size()) {
      if (text_[pos_] == '.') {
        ++pos_;
        if (pos_ >= text_.size() || !IsNameStart(text_[pos_])) return Fail("'.' without a member name");
        node.steps.push_back({Name(), nullptr});
      } else if (text_[pos_] == '[') {
        ++pos_;
        // The index is a full expression and may contain spaces, as in items[i + 1].
        NodePtr index = Conditional();
        if (!index) return nullptr;
        if (!Accept("]")) return Fail("'[' is never closed");
        node.steps.push_back({String(), index});
      } else {
        break;
      }
    }
    return Make(std::move(node));
  }

  StringView text_;
  size_t pos_ = 0;
  int level_ = 0;
  String error_;
};

bool IsWholeNumber(double value) { return std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15; }

// Every failure writes error_ and returns false, and callers stop at the first false.
class Evaluator {
 public:
  Evaluator(const DataExpressionScope& scope, String& error) : scope_(scope), error_(error) {}

  // For "panels[i].title" with i = 2, the address is panels, [2], title. An index must be a whole
  // number of zero or more: the text "2" converts, while 2.5 or -1 fail.
  bool Address(const Node& node, DataAddress& address) {
    address.clear();
    address.push_back({node.root, -1});
    for (const Node::Step& step : node.steps) {
      if (!step.index) {
        address.push_back({step.member, -1});
        continue;
      }
      DataValue index;
      if (!Value(*step.index, index)) return false;
      std::optional<double> number = DataValueToNumber(index);
      if (!number || !IsWholeNumber(*number) || *number < 0) {
        error_ = "index '" + DataValueToString(index) + "' of '" + DataAddressToString(address) +
                 "' is not a whole number";
        return false;
      }
      address.push_back({String(), static_cast<int>(*number)});
    }
    return true;
  }

  bool Value(const Node& node, DataValue& out) {
    switch (node.kind) {
      case Node::Kind::Literal: out = node.value; return true;
      case Node::Kind::Path: {
        DataAddress path;
        return Address(node, path) && scope_.Read(path, out, error_);
      }
      case Node::Kind::Not: {
        DataValue operand;
        if (!Value(*node.operands[0], operand)) return false;
        out = !DataValueToBool(operand);
        return true;
      }
      case Node::Kind::Negate: {
        DataValue operand;
        if (!Value(*node.operands[0], operand)) return false;
        std::optional<double> number = Number(operand, "-");
        if (!number) return false;
        out = -*number;
        return true;
      }
      // And stops on a false left side and Or on a true one, without reading the right side. The
      // result is always a bool, so "name || 'none'" gives true, not the name.
      case Node::Kind::And:
      case Node::Kind::Or: {
        DataValue left;
        if (!Value(*node.operands[0], left)) return false;
        const bool is_and = node.kind == Node::Kind::And;
        if (DataValueToBool(left) != is_and) {
          out = !is_and;
          return true;
        }
        DataValue right;
        if (!Value(*node.operands[1], right)) return false;
        out = DataValueToBool(right);
        return true;
      }
      // Only the chosen branch is evaluated, so an unreadable path in the other branch causes no
      // error.
      case Node::Kind::Conditional: {
        DataValue condition;
        if (!Value(*node.operands[0], condition)) return false;
        return Value(*node.operands[DataValueToBool(condition) ? 1 : 2], out);
      }
      case Node::Kind::Binary: {
        DataValue left, right;
        if (!Value(*node.operands[0], left) || !Value(*node.operands[1], right)) return false;
        return Binary(node.op, left, right, out);
      }
    }
    return false;
  }

 private:
  std::optional<double> Number(const DataValue& value, const String& op) {
    std::optional<double> number = DataValueToNumber(value);
    if (!number) error_ = "'" + DataValueToString(value) + "' is not a number for '" + op + "'";
    return number;
  }

  // Cases are checked in order. A + with any text concatenates, so 'n=' + 3 gives "n=3". Two texts
  // order by byte comparison. Everything else needs two numbers, with true and false counting as 1
  // and 0.
  bool Binary(const String& op, const DataValue& left, const DataValue& right, DataValue& out) {
    const bool texts = std::holds_alternative<String>(left) || std::holds_alternative<String>(right);
    if (op == "+" && texts) {
      out = DataValueToString(left) + DataValueToString(right);
      return true;
    }
    // Two texts compare as text, so '01' == '1' is false, yet '1' == 1 is true because both
    // convert. An empty value equals an empty text, since both read as "".
    if (op == "==" || op == "!=") {
      std::optional<double> a = DataValueToNumber(left);
      std::optional<double> b = DataValueToNumber(right);
      bool equal = false;
      if (std::holds_alternative<String>(left) && std::holds_alternative<String>(right))
        equal = std::get<String>(left) == std::get<String>(right);
      else if (a && b)
        equal = *a == *b;
      else
        equal = DataValueToString(left) == DataValueToString(right);
      out = (op == "==") == equal;
      return true;
    }
    // "==" and "!=" have already returned, so front() picks out exactly the four orderings.
    if (std::holds_alternative<String>(left) && std::holds_alternative<String>(right) &&
        (op.front() == '<' || op.front() == '>')) {
      const int order = std::get<String>(left).compare(std::get<String>(right));
      out = op == "<" ? order < 0 : op == "<=" ? order <= 0 : op == ">" ? order > 0 : order >= 0;
      return true;
    }
    std::optional<double> a = Number(left, op);
    if (!a) return false;
    std::optional<double> b = Number(right, op);
    if (!b) return false;
    if (op == "+") out = *a + *b;
    else if (op == "-") out = *a - *b;
    else if (op == "*") out = *a * *b;
    else if (op == "/") {
      // Division by zero is reported as an error, so no infinity or NaN reaches a binding.
      if (*b == 0) {
        error_ = "division by zero";
        return false;
      }
      out = *a / *b;
    } else if (op == "<") out = *a < *b;
    else if (op == "<=") out = *a <= *b;
    else if (op == ">") out = *a > *b;
    else if (op == ">=") out = *a >= *b;
    else return false;
    return true;
  }

  const DataExpressionScope& scope_;
  String& error_;
};

}  // namespace

// A copy of the result shares its tree.
std::optional<DataExpression> DataExpression::Parse(StringView text, String& error) {
  Parser parser(text);
  NodePtr root = parser.ParseAll(error);
  if (!root) return std::nullopt;
  DataExpression expression;
  expression.root_ = std::move(root);
  return expression;
}

// A default-constructed expression has no tree and returns false without a message.
bool DataExpression::Evaluate(const DataExpressionScope& scope, DataValue& value, String& error) const {
  if (!root_) return false;
  return Evaluator(scope, error).Value(*root_, value);
}

bool DataExpression::IsPath() const { return root_ && root_->kind == Node::Kind::Path; }

// Only a bare path has an address. Its index expressions are still evaluated before the scope
// replaces any alias at the root.
bool DataExpression::EvaluateAddress(const DataExpressionScope& scope, DataAddress& address, String& error) const {
  if (!IsPath()) {
    error = "not a variable";
    return false;
  }
  DataAddress path;
  return Evaluator(scope, error).Address(*root_, path) && scope.Address(path, address, error);
}

// An empty value reads as "". Whole numbers print without a fraction, so 3.0 gives "3".
String DataValueToString(const DataValue& value) {
  if (const String* text = std::get_if<String>(&value)) return *text;
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
  if (const double* number = std::get_if<double>(&value)) {
    if (IsWholeNumber(*number)) return std::to_string(static_cast<long long>(*number));
    // Bound floats arrive widened; their own shortest form reads best.
    return text::FormatFloat(static_cast<float>(*number));
  }
  return String();
}

// The text "0" is true, because only the empty text is false.
bool DataValueToBool(const DataValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  if (const double* number = std::get_if<double>(&value)) return *number != 0;
  if (const String* text = std::get_if<String>(&value)) return !text->empty();
  return false;
}

// A text converts only when all of it, trimmed, is a number: " 42 " gives 42, and "+7" gives 7
// because the '+' is skipped before from_chars. "4x" and "" give none.
std::optional<double> DataValueToNumber(const DataValue& value) {
  if (const double* number = std::get_if<double>(&value)) return *number;
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? 1.0 : 0.0;
  if (const String* text = std::get_if<String>(&value)) {
    StringView trimmed = text::Trim(*text);
    double number = 0;
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    if (!trimmed.empty() && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, number);
    if (first != last && ec == std::errc() && end == last) return number;
  }
  return std::nullopt;
}

// No dot goes before the first name or before an index, so panels, [2], title prints as
// panels[2].title.
String DataAddressToString(const DataAddress& address) {
  String out;
  for (const DataAddressEntry& entry : address) {
    if (entry.name.empty()) {
      out += "[" + std::to_string(entry.index) + "]";
    } else {
      if (!out.empty()) out += '.';
      out += entry.name;
    }
  }
  return out;
}

}  // namespace doc
