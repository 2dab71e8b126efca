/*
 * Tests DataExpression parsing and evaluation against a model holding scalars, a list of strings
 * and a list of structs. ModelScope answers each path by reading the model, so an expression is
 * parsed once with Parse and then evaluated against that scope. Parse reports failure through its
 * error argument, and Evaluate reports it through a false return with a message. The cases cover
 * operators and precedence, error messages, text that does not parse, a cap on nesting depth, and
 * which expressions have an address.
 */
#include "ui/doc/data_expression.h"

#include <gtest/gtest.h>

#include "tests/ui/doc/log_capture.h"
#include "ui/doc/data_model.h"

namespace {

struct ExpressionLine {
  std::string text;
  int keep = 0;
};

// Reads paths straight from a model, as bindings outside any list do.
class ModelScope : public doc::DataExpressionScope {
 public:
  explicit ModelScope(const doc::DataModel& model) : model_(model) {}
  // Read fails with "no '...'" when the path reaches nothing, and with "is not a value" when it
  // reaches a list or struct or a scalar whose Get fails, so only scalars give a value.
  bool Read(const doc::DataAddress& path, doc::DataValue& value, doc::String& error) const override {
    doc::DataVariable variable = model_.GetVariable(path);
    if (!variable) {
      error = "no '" + doc::DataAddressToString(path) + "'";
      return false;
    }
    if (variable.Type() != doc::DataVariableType::Scalar || !variable.Get(value)) {
      error = "'" + doc::DataAddressToString(path) + "' is not a value";
      return false;
    }
    return true;
  }
  // Any path is accepted as its own address, without checking that it reaches a variable.
  bool Address(const doc::DataAddress& path, doc::DataAddress& address, doc::String&) const override {
    address = path;
    return true;
  }

 private:
  const doc::DataModel& model_;
};

class DataExpressionTest : public testing::Test {
 protected:
  void SetUp() override {
    // The constructor wraps a model made directly, with no context; ExpressionLine is registered
    // before the array of it.
    doc::DataModelConstructor constructor(&model);
    if (auto line = constructor.RegisterStruct<ExpressionLine>()) {
      line.RegisterMember("text", &ExpressionLine::text);
      line.RegisterMember("keep", &ExpressionLine::keep);
    }
    constructor.RegisterArray<std::vector<ExpressionLine>>();
    constructor.RegisterArray<std::vector<std::string>>();
    constructor.Bind("count", &count);
    constructor.Bind("fraction", &fraction);
    constructor.Bind("name", &name);
    constructor.Bind("on", &on);
    constructor.Bind("notes", &notes);
    constructor.Bind("lines", &lines);
    // Registration must log nothing, so any problem a test sees comes from the expression itself.
    ASSERT_EQ(log.problems, 0) << log.All();
  }

  LogCapture log;
  doc::DataModel model{"m"};
  int count = 3;
  float fraction = 0.25f;
  std::string name = "Korvath";
  bool on = true;
  std::vector<std::string> notes{"a", "b"};
  std::vector<ExpressionLine> lines{{"installed", 3}, {"v1.2", 0}};
};

TEST_F(DataExpressionTest, EvaluatesPathsAndOperators) {
  // 7 - 2 - 1 gives 4, so minus groups to the left; the nested ?: picks mid because count 3 is not
  // above 5 but is above 1; lines[count - 2] is lines[1], whose keep 0 plus 1 gives 1;
  // lines[lines[1].keep] is lines[0] with keep 3. The cases naming missing pass only because &&,
  // || and ?: skip the side they do not need.
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"count", "3"},
      {"fraction", "0.25"},
      {"fraction * 4", "1"},
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"10 / 4", "2.5"},
      {"7 - 2 - 1", "4"},
      {"-count + 1", "-2"},
      {"'v' + count", "v3"},
      {"name + \" \" + on", "Korvath true"},
      {"name == 'Korvath'", "true"},
      {"name != \"Korvath\"", "false"},
      {"count == '3'", "true"},
      {"'b' < 'a'", "false"},
      {"count >= 3 && count < 4", "true"},
      {"count <= 2 || count > 2", "true"},
      {"!on || count > 5", "false"},
      {"!!count", "true"},
      {"on ? 'yes' : 'no'", "yes"},
      {"count > 5 ? 'big' : count > 1 ? 'mid' : 'small'", "mid"},
      {"notes[1]", "b"},
      {"lines[0].text", "installed"},
      {"lines[count - 2].keep + 1", "1"},
      {"lines[lines[1].keep].keep", "3"},
      {"false && missing", "false"},
      {"true || missing", "true"},
      {"on ? 'x' : missing", "x"},
      {"  count  ", "3"},
      {".5 + 1", "1.5"},
  };
  ModelScope scope(model);
  for (const auto& c : cases) {
    doc::String error;
    auto expression = doc::DataExpression::Parse(c.expression, error);
    ASSERT_TRUE(expression) << c.expression << ": " << error;
    doc::DataValue value;
    ASSERT_TRUE(expression->Evaluate(scope, value, error)) << c.expression << ": " << error;
    // Results print in their shortest form, as 10 / 4 giving 2.5, fraction * 4 giving 1 and on
    // giving true.
    EXPECT_EQ(doc::DataValueToString(value), c.expected) << c.expression;
  }
}

TEST_F(DataExpressionTest, ReportsWhatCannotBeEvaluated) {
  // Each case parses but fails on evaluation, and the message must contain the given piece;
  // notes[2] fails because notes holds two entries, and count + missing shows that an error inside
  // a larger expression reaches the caller.
  const struct {
    const char* expression;
    const char* error;
  } cases[] = {
      {"missing", "no 'missing'"},
      {"notes[2]", "no 'notes[2]'"},
      {"lines[0].colour", "no 'lines[0].colour'"},
      {"notes", "'notes' is not a value"},
      {"notes[-1]", "not a whole number"},
      {"notes[0.5]", "not a whole number"},
      {"1 / 0", "division by zero"},
      {"name * 2", "'Korvath' is not a number"},
      {"-name", "is not a number"},
      {"count + missing", "no 'missing'"},
  };
  ModelScope scope(model);
  for (const auto& c : cases) {
    doc::String error;
    auto expression = doc::DataExpression::Parse(c.expression, error);
    ASSERT_TRUE(expression) << c.expression << ": " << error;
    doc::DataValue value;
    EXPECT_FALSE(expression->Evaluate(scope, value, error)) << c.expression;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.expression << ": " << error;
  }
}

TEST_F(DataExpressionTest, RejectsTextThatDoesNotParse) {
  // Every rejected text must come with a non-empty error, so a caller can always report why.
  for (const char* text : {"", "1 +", "(1", "a ? b", "'open", "1 2", "a.", "a[1", "#", "1.2.3", "a = b", "&& a"}) {
    doc::String error;
    EXPECT_FALSE(doc::DataExpression::Parse(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST_F(DataExpressionTest, NestingIsCappedNotRunOutOfStack) {
  // Builds text by joining piece the given number of times.
  auto repeat = [](const char* piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  struct Case {
    std::string text;
    bool parses;
  };
  // A hundred levels of brackets, negation, minus, chained additions or an index stay under the
  // cap and must evaluate; 200000 levels must be refused by Parse with the 128-level message.
  const Case cases[] = {
      {repeat("(", 100) + "1" + repeat(")", 100), true},
      {repeat("!", 100) + "on", true},
      {repeat("-", 100) + "1", true},
      {"1" + repeat(" + 1", 100), true},
      {"lines[" + repeat("(", 100) + "0" + repeat(")", 100) + "].text", true},
      {repeat("(", 200000) + "1" + repeat(")", 200000), false},
      {repeat("(", 200000), false},
      {repeat("!", 200000) + "on", false},
      {repeat("-", 200000) + "1", false},
      {"1" + repeat(" + 1", 200000), false},
      {repeat("on ? ", 200000) + "1" + repeat(" : 0", 200000), false},
      {repeat("lines[", 200000) + "0" + repeat("]", 200000), false},
  };
  ModelScope scope(model);
  for (const Case& c : cases) {
    // Only the first 40 characters are traced, since the failing texts run to hundreds of
    // thousands.
    SCOPED_TRACE(c.text.substr(0, 40));
    doc::String error;
    auto expression = doc::DataExpression::Parse(c.text, error);
    ASSERT_EQ(expression.has_value(), c.parses) << error;
    if (!c.parses) {
      EXPECT_NE(error.find("expression nested too deeply (more than 128 levels)"), std::string::npos) << error;
      continue;
    }
    doc::DataValue value;
    EXPECT_TRUE(expression->Evaluate(scope, value, error)) << error;
  }
}

// EvaluateAddress works out the index count - 2 = 1 and gives lines[1].text; an arithmetic result
// has no address, so IsPath and EvaluateAddress both refuse it.
TEST_F(DataExpressionTest, OnlyBarePathsHaveAnAddress) {
  ModelScope scope(model);
  doc::String error;
  doc::DataAddress address;
  auto path = doc::DataExpression::Parse("lines[count - 2].text", error);
  ASSERT_TRUE(path);
  ASSERT_TRUE(path->EvaluateAddress(scope, address, error)) << error;
  EXPECT_EQ(doc::DataAddressToString(address), "lines[1].text");
  auto sum = doc::DataExpression::Parse("count + 1", error);
  ASSERT_TRUE(sum);
  EXPECT_FALSE(sum->IsPath());
  EXPECT_FALSE(sum->EvaluateAddress(scope, address, error));
}

}  // namespace
