#include "msx_expression.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace velto::epanet::msx {

namespace {

constexpr std::array<std::string_view, kHydCount> kHydraulicNames = {"D",  "Q",  "U",  "RE", "US",
                                                                     "FF", "AV", "KC", "LEN"};

enum MathFunction : int {
  kFnCos = 0,
  kFnSin,
  kFnTan,
  kFnCot,
  kFnAbs,
  kFnSgn,
  kFnSqrt,
  kFnLog,
  kFnExp,
  kFnAsin,
  kFnAcos,
  kFnAtan,
  kFnAcot,
  kFnSinh,
  kFnCosh,
  kFnTanh,
  kFnCoth,
  kFnLog10,
  kFnStep,
  kFnCount
};

constexpr std::array<std::string_view, kFnCount> kFunctionNames = {
    "COS",  "SIN",  "TAN",  "COT",  "ABS",  "SGN",  "SQRT", "LOG",   "EXP", "ASIN",
    "ACOS", "ATAN", "ACOT", "SINH", "COSH", "TANH", "COTH", "LOG10", "STEP"};

// Deep nesting is refused rather than risking the parser's own stack.
constexpr int kMaxExpressionNesting = 200;

char foldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool identStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool identChar(char c) {
  return identStart(c) || (c >= '0' && c <= '9');
}

bool digit(char c) {
  return c >= '0' && c <= '9';
}

enum class Tok { End, Number, Ident, Plus, Minus, Star, Slash, Caret, LParen, RParen };

struct Token {
  Tok kind = Tok::End;
  std::string_view text;
  double value = 0.0;
};

class ExpressionParser {
public:
  ExpressionParser(std::string_view text, const SymbolTable& symbols, Program& out)
      : text_(text), symbols_(symbols), out_(out) {}

  bool run(std::string& error) {
    if (!advance())
      return fail(error);
    if (tok_.kind == Tok::End) {
      error_ = "empty expression";
      return fail(error);
    }
    if (!parseSum(0))
      return fail(error);
    if (tok_.kind != Tok::End) {
      setError(trailing());
      return fail(error);
    }
    return true;
  }

private:
  std::string trailing() const {
    if (tok_.kind == Tok::RParen)
      return "unmatched closing parenthesis";
    return "missing operator before '" + std::string(tok_.text) + "'";
  }

  bool setError(std::string e) {
    if (error_.empty())
      error_ = std::move(e);
    return false;
  }

  bool fail(std::string& error) {
    error = error_.empty() ? "invalid expression" : error_;
    return false;
  }

  bool advance() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\v' || text_[pos_] == '\f'))
      ++pos_;
    tok_ = Token{};
    if (pos_ >= text_.size())
      return true;
    const std::size_t start = pos_;
    const char c = text_[pos_];
    if (digit(c) || c == '.') {
      bool digits = false;
      while (pos_ < text_.size() && digit(text_[pos_])) {
        ++pos_;
        digits = true;
      }
      if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        while (pos_ < text_.size() && digit(text_[pos_])) {
          ++pos_;
          digits = true;
        }
      }
      if (!digits)
        return setError("invalid number");
      if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
          ++pos_;
        if (pos_ >= text_.size() || !digit(text_[pos_]))
          return setError("invalid scientific-notation exponent");
        while (pos_ < text_.size() && digit(text_[pos_]))
          ++pos_;
      }
      tok_.kind = Tok::Number;
      tok_.text = text_.substr(start, pos_ - start);
      // Independent of the locale; a magnitude beyond double gives infinity, refused at open.
      const auto [end, ec] =
          std::from_chars(tok_.text.data(), tok_.text.data() + tok_.text.size(), tok_.value);
      (void)end;
      if (ec != std::errc() || !std::isfinite(tok_.value))
        return setError("number out of range");
      return true;
    }
    if (identStart(c)) {
      while (pos_ < text_.size() && identChar(text_[pos_]))
        ++pos_;
      tok_.kind = Tok::Ident;
      tok_.text = text_.substr(start, pos_ - start);
      return true;
    }
    ++pos_;
    tok_.text = text_.substr(start, 1);
    switch (c) {
      case '+':
        tok_.kind = Tok::Plus;
        return true;
      case '-':
        tok_.kind = Tok::Minus;
        return true;
      case '*':
        tok_.kind = Tok::Star;
        return true;
      case '/':
        tok_.kind = Tok::Slash;
        return true;
      case '^':
        tok_.kind = Tok::Caret;
        return true;
      case '(':
        tok_.kind = Tok::LParen;
        return true;
      case ')':
        tok_.kind = Tok::RParen;
        return true;
      default:
        return setError("unsupported character '" + std::string(1, c) + "'");
    }
  }

  void emit(OpCode op, int index = 0, double value = 0.0, int stackChange = 0) {
    out_.code.push_back(Instruction{op, index, value});
    depth_ += stackChange;
    out_.stackDepth = std::max(out_.stackDepth, depth_);
  }

  bool parseSum(int nesting) {
    if (!parseProduct(nesting))
      return false;
    while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
      const OpCode op = tok_.kind == Tok::Plus ? OpCode::Add : OpCode::Sub;
      if (!advance() || !parseProduct(nesting))
        return false;
      emit(op, 0, 0.0, -1);
    }
    return true;
  }

  bool parseProduct(int nesting) {
    if (!parseUnary(nesting))
      return false;
    while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash) {
      const OpCode op = tok_.kind == Tok::Star ? OpCode::Mul : OpCode::Div;
      if (!advance() || !parseUnary(nesting))
        return false;
      emit(op, 0, 0.0, -1);
    }
    return true;
  }

  bool parseUnary(int nesting) {
    if (nesting > kMaxExpressionNesting)
      return setError("expression nested too deeply");
    if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
      const bool negate = tok_.kind == Tok::Minus;
      if (!advance() || !parseUnary(nesting + 1))
        return false;
      if (negate)
        emit(OpCode::Negate);
      return true;
    }
    return parsePower(nesting);
  }

  // a ^ b ^ c groups to the right; the exponent may carry its own sign.
  bool parsePower(int nesting) {
    if (!parsePrimary(nesting))
      return false;
    if (tok_.kind == Tok::Caret) {
      if (!advance() || !parseUnary(nesting + 1))
        return false;
      emit(OpCode::Pow, 0, 0.0, -1);
    }
    return true;
  }

  bool parsePrimary(int nesting) {
    switch (tok_.kind) {
      case Tok::Number: {
        emit(OpCode::Number, 0, tok_.value, 1);
        return advance();
      }
      case Tok::LParen: {
        if (!advance() || !parseSum(nesting + 1))
          return false;
        if (tok_.kind != Tok::RParen)
          return setError(tok_.kind == Tok::End ? "unbalanced parentheses" : trailing());
        return advance();
      }
      case Tok::Ident:
        return parseIdentifier(nesting);
      case Tok::End:
        return setError("missing operand at the end of the expression");
      default:
        return setError("missing operand before '" + std::string(tok_.text) + "'");
    }
  }

  bool parseIdentifier(int nesting) {
    const std::string_view name = tok_.text;
    if (const int fn = mathFunctionOf(name); fn >= 0) {
      if (!advance())
        return false;
      if (tok_.kind != Tok::LParen)
        return setError("function " + std::string(name) + " without parentheses");
      if (!advance() || !parseSum(nesting + 1))
        return false;
      if (tok_.kind != Tok::RParen)
        return setError(tok_.kind == Tok::End ? "unbalanced parentheses" : trailing());
      emit(OpCode::Function, fn);
      return advance();
    }
    const SymbolTable::Entry e = symbols_.find(name);
    switch (e.kind) {
      case SymbolTable::Kind::Species:
        emit(OpCode::Species, e.index, 0.0, 1);
        break;
      case SymbolTable::Kind::Term:
        emit(OpCode::Term, e.index, 0.0, 1);
        if (std::find(out_.terms.begin(), out_.terms.end(), e.index) == out_.terms.end())
          out_.terms.push_back(e.index);
        break;
      case SymbolTable::Kind::Parameter:
        emit(OpCode::Parameter, e.index, 0.0, 1);
        break;
      case SymbolTable::Kind::Constant:
        emit(OpCode::Number, 0, e.value, 1);
        break;
      case SymbolTable::Kind::None: {
        const int hyd = hydraulicVariableOf(name);
        if (hyd < 0)
          return setError("unknown symbol " + std::string(name));
        emit(OpCode::Hydraulic, hyd, 0.0, 1);
        break;
      }
    }
    return advance();
  }

  std::string_view text_;
  const SymbolTable& symbols_;
  Program& out_;
  std::size_t pos_ = 0;
  Token tok_;
  int depth_ = 0;
  std::string error_;
};

double applyFunction(int fn, double x) {
  switch (fn) {
    case kFnCos:
      return std::cos(x);
    case kFnSin:
      return std::sin(x);
    case kFnTan:
      return std::tan(x);
    case kFnCot:
      return 1.0 / std::tan(x);
    case kFnAbs:
      return std::fabs(x);
    case kFnSgn:
      // A NaN stays one, so that the run stops at it rather than reading a sign it does not have.
      return std::isnan(x) ? x : (x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0));
    case kFnSqrt:
      return std::sqrt(x);
    case kFnLog:
      return std::log(x);
    case kFnExp:
      return std::exp(x);
    case kFnAsin:
      return std::asin(x);
    case kFnAcos:
      return std::acos(x);
    case kFnAtan:
      return std::atan(x);
    case kFnAcot:
      return 1.5707963267948966 - std::atan(x);
    case kFnSinh:
      return std::sinh(x);
    case kFnCosh:
      return std::cosh(x);
    case kFnTanh:
      return std::tanh(x);
    case kFnCoth:
      return 1.0 / std::tanh(x);
    case kFnLog10:
      return std::log10(x);
    case kFnStep:
      return std::isnan(x) ? x : (x > 0.0 ? 1.0 : 0.0);
    default:
      return x;
  }
}

}  // namespace

bool sameKeyword(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldAscii(a[i]) != foldAscii(b[i]))
      return false;
  }
  return true;
}

int hydraulicVariableOf(std::string_view name) {
  for (std::size_t i = 0; i < kHydraulicNames.size(); ++i) {
    if (sameKeyword(name, kHydraulicNames[i]))
      return static_cast<int>(i);
  }
  return -1;
}

int mathFunctionOf(std::string_view name) {
  for (std::size_t i = 0; i < kFunctionNames.size(); ++i) {
    if (sameKeyword(name, kFunctionNames[i]))
      return static_cast<int>(i);
  }
  return -1;
}

namespace {

bool operandOf(const Instruction& ins, OperandSource& source) {
  switch (ins.op) {
    case OpCode::Number:
      source = OperandSource::Number;
      return true;
    case OpCode::Species:
      source = OperandSource::Species;
      return true;
    case OpCode::Term:
      source = OperandSource::Term;
      return true;
    case OpCode::Parameter:
      source = OperandSource::Parameter;
      return true;
    case OpCode::Hydraulic:
      source = OperandSource::Hydraulic;
      return true;
    default:
      return false;
  }
}

// The binary operation's two forms: on the stack's top two values, and with an operand.
bool binaryOf(OpCode op, FastOp& onStack, FastOp& withOperand) {
  switch (op) {
    case OpCode::Add:
      onStack = FastOp::Add;
      withOperand = FastOp::AddOperand;
      return true;
    case OpCode::Sub:
      onStack = FastOp::Sub;
      withOperand = FastOp::SubOperand;
      return true;
    case OpCode::Mul:
      onStack = FastOp::Mul;
      withOperand = FastOp::MulOperand;
      return true;
    case OpCode::Div:
      onStack = FastOp::Div;
      withOperand = FastOp::DivOperand;
      return true;
    case OpCode::Pow:
      onStack = FastOp::Pow;
      withOperand = FastOp::PowOperand;
      return true;
    default:
      return false;
  }
}

// The operation that loads an operand and applies `withOperand` to it and a second one.
bool loadingFormOf(FastOp withOperand, FastOp& loading) {
  switch (withOperand) {
    case FastOp::AddOperand:
      loading = FastOp::LoadAdd;
      return true;
    case FastOp::SubOperand:
      loading = FastOp::LoadSub;
      return true;
    case FastOp::MulOperand:
      loading = FastOp::LoadMul;
      return true;
    case FastOp::DivOperand:
      loading = FastOp::LoadDiv;
      return true;
    case FastOp::PowOperand:
      loading = FastOp::LoadPow;
      return true;
    default:
      return false;
  }
}

std::vector<FastInstruction> fastForm(const std::vector<Instruction>& code) {
  std::vector<FastInstruction> fast;
  fast.reserve(code.size());
  for (std::size_t i = 0; i < code.size(); ++i) {
    const Instruction& ins = code[i];
    FastInstruction f{FastOp::Load, {OperandSource::Number, ins.index, ins.value}, {}};
    FastOp onStack = FastOp::Add, withOperand = FastOp::AddOperand;
    FastOp loading = FastOp::LoadAdd;
    if (operandOf(ins, f.a.source)) {
      // An operand that the next operation consumes at once, with the value before it, is read
      // by that operation (the first value of a program has nothing before it); when that value
      // is an operand just loaded, one operation loads it and applies the other.
      if (i > 0 && i + 1 < code.size() && binaryOf(code[i + 1].op, onStack, withOperand)) {
        ++i;
        if (!fast.empty() && fast.back().op == FastOp::Load && loadingFormOf(withOperand, loading)) {
          fast.back().op = loading;
          fast.back().b = f.a;
          continue;
        }
        f.op = withOperand;
      }
    } else if (binaryOf(ins.op, onStack, withOperand)) {
      f.op = onStack;
    } else if (ins.op == OpCode::Negate && !fast.empty() && fast.back().op == FastOp::Load &&
               fast.back().a.source == OperandSource::Number) {
      fast.back().a.value = -fast.back().a.value;  // a negated number is that number's negative, exactly
      continue;
    } else {
      f.op = ins.op == OpCode::Negate ? FastOp::Negate : FastOp::Function;
    }
    fast.push_back(f);
  }
  return fast;
}

}  // namespace

bool compileExpression(std::string_view text, const SymbolTable& symbols, Program& out, std::string& error) {
  out = Program{};
  ExpressionParser parser(text, symbols, out);
  if (!parser.run(error)) {
    out = Program{};
    return false;
  }
  out.fast = fastForm(out.code);
  return true;
}

double evaluate(const Program& program, const EvalInput& in, double* stack) {
  if (program.fast.empty())
    return 0.0;
  const double* const sources[] = {nullptr, in.species, in.terms, in.parameters, in.hydraulic};
  const auto operand = [&sources](const FastOperand& o) {
    return o.source == OperandSource::Number ? o.value : sources[static_cast<int>(o.source)][o.index];
  };
  // `value` is the postfix stack's top, `below` points past the values under it.
  double value = 0.0;
  double* below = stack;
  for (const FastInstruction& f : program.fast) {
    switch (f.op) {
      case FastOp::Load:
        *below++ = value;
        value = operand(f.a);
        break;
      case FastOp::Add:
        value = *--below + value;
        break;
      case FastOp::Sub:
        value = *--below - value;
        break;
      case FastOp::Mul:
        value = *--below * value;
        break;
      case FastOp::Div:
        value = *--below / value;
        break;
      case FastOp::Pow:
        value = std::pow(*--below, value);
        break;
      case FastOp::AddOperand:
        value += operand(f.a);
        break;
      case FastOp::SubOperand:
        value -= operand(f.a);
        break;
      case FastOp::MulOperand:
        value *= operand(f.a);
        break;
      case FastOp::DivOperand:
        value /= operand(f.a);
        break;
      case FastOp::PowOperand:
        value = std::pow(value, operand(f.a));
        break;
      case FastOp::LoadAdd:
        *below++ = value;
        value = operand(f.a) + operand(f.b);
        break;
      case FastOp::LoadSub:
        *below++ = value;
        value = operand(f.a) - operand(f.b);
        break;
      case FastOp::LoadMul:
        *below++ = value;
        value = operand(f.a) * operand(f.b);
        break;
      case FastOp::LoadDiv:
        *below++ = value;
        value = operand(f.a) / operand(f.b);
        break;
      case FastOp::LoadPow:
        *below++ = value;
        value = std::pow(operand(f.a), operand(f.b));
        break;
      case FastOp::Negate:
        value = -value;
        break;
      case FastOp::Function:
        value = applyFunction(f.a.index, value);
        break;
    }
  }
  return value;
}

namespace {

constexpr int kStride = kBatchWidth;

// The operand's lanes: one of the input arrays, or the number spread over `spare`.
const double* operandLanes(const FastOperand& o, const double* const* sources, double* spare, int lanes) {
  if (o.source == OperandSource::Number) {
    for (int l = 0; l < lanes; ++l)
      spare[l] = o.value;
    return spare;
  }
  return sources[static_cast<int>(o.source)] + static_cast<std::ptrdiff_t>(o.index) * kStride;
}

// The value so far goes on the stack (short loops: a call of memmove would cost more).
void pushLanes(const double* value, double*& below, int lanes) {
  for (int l = 0; l < lanes; ++l)
    below[l] = value[l];
  below += kStride;
}

template <class Op>
void lanesOf(double* value, const double* a, const double* b, Op op, int lanes) {
  for (int l = 0; l < lanes; ++l)
    value[l] = op(a[l], b[l]);
}

// value = op(operand a, operand b), or op(value below, value) for the stack forms.
template <class Op>
void binaryLanes(const FastInstruction& f, const double* const* sources, double*& below, double* value,
                 double* spare, int lanes, Op op) {
  switch (f.op) {
    case FastOp::Add:
    case FastOp::Sub:
    case FastOp::Mul:
    case FastOp::Div:
    case FastOp::Pow:
      below -= kStride;
      lanesOf(value, below, value, op, lanes);
      return;
    case FastOp::AddOperand:
    case FastOp::SubOperand:
    case FastOp::MulOperand:
    case FastOp::DivOperand:
    case FastOp::PowOperand:
      lanesOf(value, value, operandLanes(f.a, sources, spare, lanes), op, lanes);
      return;
    default: {
      pushLanes(value, below, lanes);
      const double* a = operandLanes(f.a, sources, spare, lanes);
      const double* b = operandLanes(f.b, sources, spare + kStride, lanes);
      lanesOf(value, a, b, op, lanes);
      return;
    }
  }
}

}  // namespace

void evaluateBatch(const Program& program, const BatchInput& in, double* stack, double* out, int lanes) {
  double* value = out;
  for (int l = 0; l < lanes; ++l)
    value[l] = 0.0;
  if (program.fast.empty())
    return;
  const double* const sources[] = {nullptr, in.species, in.terms, in.parameters, in.hydraulic};
  // Two spare rows for numbers at the bottom, then the postfix stack below the top value.
  double* spare = stack;
  double* below = stack + 2 * kStride;
  const auto add = [](double a, double b) { return a + b; };
  const auto sub = [](double a, double b) { return a - b; };
  const auto mul = [](double a, double b) { return a * b; };
  const auto div = [](double a, double b) { return a / b; };
  const auto pow = [](double a, double b) { return std::pow(a, b); };
  for (const FastInstruction& f : program.fast) {
    switch (f.op) {
      case FastOp::Load: {
        pushLanes(value, below, lanes);
        const double* a = operandLanes(f.a, sources, spare, lanes);
        for (int l = 0; l < lanes; ++l)
          value[l] = a[l];
        break;
      }
      case FastOp::Add:
      case FastOp::AddOperand:
      case FastOp::LoadAdd:
        binaryLanes(f, sources, below, value, spare, lanes, add);
        break;
      case FastOp::Sub:
      case FastOp::SubOperand:
      case FastOp::LoadSub:
        binaryLanes(f, sources, below, value, spare, lanes, sub);
        break;
      case FastOp::Mul:
      case FastOp::MulOperand:
      case FastOp::LoadMul:
        binaryLanes(f, sources, below, value, spare, lanes, mul);
        break;
      case FastOp::Div:
      case FastOp::DivOperand:
      case FastOp::LoadDiv:
        binaryLanes(f, sources, below, value, spare, lanes, div);
        break;
      case FastOp::Pow:
      case FastOp::PowOperand:
      case FastOp::LoadPow:
        binaryLanes(f, sources, below, value, spare, lanes, pow);
        break;
      case FastOp::Negate:
        for (int l = 0; l < lanes; ++l)
          value[l] = -value[l];
        break;
      case FastOp::Function:
        for (int l = 0; l < lanes; ++l)
          value[l] = applyFunction(f.a.index, value[l]);
        break;
    }
  }
}

}  // namespace velto::epanet::msx
