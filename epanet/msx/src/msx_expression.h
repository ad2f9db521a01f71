// Expressions of the multi-species model (rates, formulas, equilibria, terms), compiled once when
// the model is opened into a flat postfix program that evaluates without allocating.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto::epanet::msx {

// The hydraulic variables an expression may name, in the order of the values an evaluation gets.
enum HydraulicVariable : int {
  kHydDiameter = 0,   // D
  kHydFlow,           // Q
  kHydVelocity,       // U
  kHydReynolds,       // Re
  kHydShear,          // Us
  kHydFriction,       // Ff
  kHydAreaPerVolume,  // Av
  kHydRoughness,      // Kc
  kHydLength,         // Len
  kHydCount
};

enum class OpCode : std::uint8_t {
  Number,     // push value
  Species,    // push c[index]
  Term,       // push terms[index]
  Parameter,  // push params[index]
  Hydraulic,  // push hyd[index]
  Add,
  Sub,
  Mul,
  Div,
  Pow,
  Negate,
  Function,  // apply function `index` to the top value
};

struct Instruction {
  OpCode op = OpCode::Number;
  int index = 0;
  double value = 0.0;
};

// What the symbols of an expression refer to.
class SymbolTable {
public:
  enum class Kind { None, Species, Term, Parameter, Constant };
  struct Entry {
    Kind kind = Kind::None;
    int index = 0;
    double value = 0.0;  // constants are folded into the program
  };
  // Exact, case-sensitive look-up of species, terms, parameters and constants.
  virtual Entry find(std::string_view name) const = 0;

protected:
  ~SymbolTable() = default;
};

// The form a program evaluates in: the value last computed stays in a register, and a value
// that is only read by the operation after it (a number, a species, a term, ...) is that
// operation's operand instead of a push and a pop. The operations and their order are the
// postfix program's, so every result is the same to the last bit.
enum class FastOp : std::uint8_t {
  Load,  // the value so far goes on the stack, the operand becomes it
  Add,   // value = popped + value, and so on: the two top values of the postfix stack
  Sub,
  Mul,
  Div,
  Pow,
  AddOperand,  // value = value + operand, and so on
  SubOperand,
  MulOperand,
  DivOperand,
  PowOperand,
  LoadAdd,  // the value so far goes on the stack, the operand + the second operand becomes it, ...
  LoadSub,
  LoadMul,
  LoadDiv,
  LoadPow,
  Negate,
  Function,
};

// Where an operand comes from: the instruction's own number or one of the evaluation's arrays.
enum class OperandSource : std::uint8_t { Number, Species, Term, Parameter, Hydraulic };

struct FastOperand {
  OperandSource source = OperandSource::Number;
  int index = 0;  // into the source's array
  double value = 0.0;
};

struct FastInstruction {
  FastOp op = FastOp::Load;
  FastOperand a;  // the operand (a.index is the function of a Function)
  FastOperand b;  // the second operand of the Load* operations
};

struct Program {
  std::vector<Instruction> code;
  std::vector<FastInstruction> fast;  // `code` in the form `evaluate` runs
  int stackDepth = 0;                 // the most values the program holds at once
  std::vector<int> terms;             // the terms it reads, directly
  bool empty() const { return code.empty(); }
};

// What one evaluation reads.
struct EvalInput {
  const double* species = nullptr;
  const double* terms = nullptr;
  const double* parameters = nullptr;
  const double* hydraulic = nullptr;
};

// The number of systems evaluated side by side by evaluateBatch and the batched integrator.
constexpr int kBatchWidth = 32;

// What one batched evaluation reads: each array holds kBatchWidth values per index, lane
// fastest (value of index i in lane l at [i * kBatchWidth + l]).
struct BatchInput {
  const double* species = nullptr;
  const double* terms = nullptr;
  const double* parameters = nullptr;
  const double* hydraulic = nullptr;
};

// Compiles `text`. On failure returns false and gives the reason.
bool compileExpression(std::string_view text, const SymbolTable& symbols, Program& out, std::string& error);

// Evaluates a program; `stack` holds at least program.stackDepth values.
double evaluate(const Program& program, const EvalInput& in, double* stack);

// Evaluates a program in the first `lanes` lanes (at most kBatchWidth) at once into out, each lane
// with the operations `evaluate` takes, so that each lane's result is evaluate's to the last bit;
// the dispatch of an instruction is paid once for all lanes. `stack` holds at least
// (program.stackDepth + 2) * kBatchWidth values.
void evaluateBatch(const Program& program, const BatchInput& in, double* stack, double* out, int lanes);

// Keyword and function matching: ASCII case folding.
bool sameKeyword(std::string_view a, std::string_view b);
// The hydraulic variable an identifier names, or -1.
int hydraulicVariableOf(std::string_view name);
// The function an identifier names, or -1.
int mathFunctionOf(std::string_view name);

}  // namespace velto::epanet::msx
