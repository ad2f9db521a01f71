// The expression compiler: what it computes, and what it refuses when the model is opened.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "msx_expression.h"

namespace velto::test {
namespace {

using epanet::msx::compileExpression;
using epanet::msx::EvalInput;
using epanet::msx::Program;
using epanet::msx::SymbolTable;

class ExpressionSymbols : public SymbolTable {
public:
  Entry find(std::string_view name) const override {
    if (name == "A")
      return {Kind::Species, 0, 0.0};
    if (name == "B")
      return {Kind::Species, 1, 0.0};
    if (name == "T")
      return {Kind::Term, 0, 0.0};
    if (name == "P")
      return {Kind::Parameter, 0, 0.0};
    if (name == "K")
      return {Kind::Constant, 0, 2.0};
    return {};
  }
};

double evaluateText(const std::string& text) {
  const ExpressionSymbols symbols;
  Program program;
  std::string error;
  EXPECT_TRUE(compileExpression(text, symbols, program, error)) << text << ": " << error;
  const double species[] = {3.0, 0.5};
  const double terms[] = {7.0};
  const double params[] = {1.5};
  double hyd[epanet::msx::kHydCount] = {};
  for (int i = 0; i < epanet::msx::kHydCount; ++i)
    hyd[i] = 10.0 + i;  // D 10, Q 11, U 12, Re 13, Us 14, Ff 15, Av 16, Kc 17, Len 18
  std::vector<double> stack(static_cast<std::size_t>(program.stackDepth) + 1);
  return epanet::msx::evaluate(program, EvalInput{species, terms, params, hyd}, stack.data());
}

TEST(EpanetMsxExpression, ComputesWithPrecedenceSymbolsAndFunctions) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1 + 2 * 3", 7.0},
      {"(1 + 2) * 3", 9.0},
      {"2 ^ 3 ^ 2", 512.0},
      {"-2 ^ 2", -4.0},
      {"2 ^ -1", 0.5},
      {"8 / 4 / 2", 1.0},
      {"10 - 4 - 3", 3.0},
      {"-A + +B", -2.5},
      {"A * B - K", -0.5},
      {"T / P", 7.0 / 1.5},
      {"d + q + u + re + us + ff + Av + KC + Len", 126.0},
      {"1.5e-3 * 1000 + .5 + 5.", 7.0},
      {"SQRT(16) + sqrt(A*A) + Log10(100) + exp(0) + log(1)", 10.0},
      {"abs(-2) + sgn(-3) + sgn(0) + step(0.1) + step(-1) + step(0)", 2.0},
      {"cos(0) + sin(0) + tan(0) + asin(0) + acos(1) + atan(0) + sinh(0) + cosh(0) + tanh(0)", 2.0},
      {"cot(1) * tan(1) + coth(1) * tanh(1) + acot(1) * 4 / 3.141592653589793", 3.0},
      // an operand read by the operation after it, of every kind and on the right of every operation
      {"A - B / T + P * Q", 3.0 - 0.5 / 7.0 + 1.5 * 11.0},
      {"A ^ B - 2 ^ A", std::sqrt(3.0) - 8.0},
      {"(A + 1) / (B - K) - (D - 1)", 4.0 / -1.5 - 9.0},
      {"-(A) * -K - -D", 16.0},
      {"2 - -1 - -(3)", 6.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(evaluateText(c.text), c.value, 1e-12) << c.text;
}

TEST(EpanetMsxExpression, RefusesWhatCannotBeEvaluated) {
  const char* refused[] = {
      "",   "   ",     "2 3",    "A B",   "sin A", "sin",    "A +",      "* A",   "(A",  "A)",
      "()", "A ( B )", "K1",     "a",     "A,B",   "A < B",  "A;B",      "2e",    "2e+", "1.5E",
      ".",  "1.5.2",   "foo(A)", "1e999", "A ^",   "step()", "((((A)))", "A # B",
  };
  const ExpressionSymbols symbols;
  for (const char* text : refused) {
    Program program;
    std::string error;
    EXPECT_FALSE(compileExpression(text, symbols, program, error)) << "'" << text << "'";
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_TRUE(program.empty()) << text;
  }
}

TEST(EpanetMsxExpression, DeepNestingIsRefusedNotOverflowed) {
  const ExpressionSymbols symbols;
  Program program;
  std::string error;
  EXPECT_FALSE(
      compileExpression(std::string(100000, '(') + "A" + std::string(100000, ')'), symbols, program, error));
  EXPECT_FALSE(compileExpression(std::string(100000, '-') + "A", symbols, program, error));
  // Moderate nesting compiles, and the stack it needs is known.
  ASSERT_TRUE(compileExpression(std::string(50, '(') + "A+B" + std::string(50, ')'), symbols, program, error))
      << error;
  EXPECT_EQ(program.stackDepth, 2);
}

TEST(EpanetMsxExpression, TermsReadAreListed) {
  const ExpressionSymbols symbols;
  Program program;
  std::string error;
  ASSERT_TRUE(compileExpression("T * T + A", symbols, program, error)) << error;
  EXPECT_EQ(program.terms, std::vector<int>{0});
}

}  // namespace
}  // namespace velto::test
