/*
 * Parses a restricted arithmetic formula into a postfix instruction list and evaluates that list
 * on a value stack, one sample at a time. While it descends the grammar, FormulaParser writes a
 * Formula's code_, max_stack_ and vars_used_ directly through friendship. Formula::parse returns
 * the Formula only when the whole text was consumed. eval needs no grammar: it runs the
 * instructions on a stack sized from max_stack_ and reports division by zero, domain errors and
 * overflow as messages. trace_apply_formula checks the formula against the given traces before it
 * touches the group, evaluates every sample, and stores results only when all samples succeed.
 */
#include "data/formula.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "data/data_queries.hpp"
#include "data/trace_access.hpp"

namespace mv::data {

namespace {
// Bound on the nesting counter d, which rises with each parenthesis, function argument, unary
// minus and ** exponent; expr and factor check it, so recursion depth stays bounded and deep text
// fails with a message.
constexpr int kMaxDepth = 64;

struct FuncName {
  std::string_view name;
  Formula::Op op;
};
// Only these names may be called; name() compares exactly, so case matters and 'log10' never
// matches 'log'.
constexpr FuncName kFunctions[] = {
    {"sqrt", Formula::Op::Sqrt}, {"tan", Formula::Op::Tan},   {"cos", Formula::Op::Cos},
    {"sin", Formula::Op::Sin},   {"atan", Formula::Op::Atan}, {"acos", Formula::Op::Acos},
    {"asin", Formula::Op::Asin}, {"log", Formula::Op::Log},   {"log10", Formula::Op::Log10},
};
}  // namespace

// Recursive descent with the precedence of ordinary arithmetic: unary minus binds looser
// than ** (-x**2 is -(x**2)) and ** is right-associative with a signed exponent.
class FormulaParser {
 public:
  FormulaParser(std::string_view s, Formula& f) : s_(s), f_(f) {}

  // The length check runs before parsing, and after expr succeeds any leftover non-blank character
  // fails (the ')' in 'x)'), so a Formula only comes from fully consumed text.
  bool run(std::string* error) {
    if (s_.size() > Formula::kMaxLength) return fail(error, "formula too long");
    if (!expr(0)) return fail(error, err_);
    skip();
    if (pos_ != s_.size()) return fail(error, fmt::format("unexpected '{}' at {}", s_[pos_], pos_));
    return true;
  }

 private:
  bool fail(std::string* error, std::string msg) {
    if (error) *error = std::move(msg);
    return false;
  }
  // Only the first recorded message is kept, so later failures up the recursion cannot overwrite
  // the innermost reason.
  bool bad(std::string msg) {
    if (err_.empty()) err_ = std::move(msg);
    return false;
  }
  void skip() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  // Skips blanks first, so tokens may be separated by spaces or tabs; it never consumes the token,
  // and callers advance pos_ themselves.
  bool peek(std::string_view tok) {
    skip();
    return s_.substr(pos_, tok.size()) == tok;
  }
  // Example: 'x+2*y' emits Var, Const, Var, Mul, Add with depths 1, 2, 3, 2, 1, so max_stack_ is
  // 3; the range test relies on Add..Pow being contiguous in Op.
  void emit(Formula::Op op, double v = 0) {
    f_.code_.push_back({op, v});
    // Stack depth: operands push one, binary operators pop one, unary ones keep it.
    if (op == Formula::Op::Const || op == Formula::Op::Var) depth_ += 1;
    else if (op >= Formula::Op::Add && op <= Formula::Op::Pow) depth_ -= 1;
    f_.max_stack_ = std::max(f_.max_stack_, depth_);
  }

  // Left-associative: 'a-b-c' emits a b Sub c Sub, which is (a-b)-c.
  bool expr(int d) {
    if (d > kMaxDepth) return bad("formula nested too deeply");
    if (!term(d)) return false;
    for (;;) {
      Formula::Op op;
      if (peek("+")) op = Formula::Op::Add;
      else if (peek("-")) op = Formula::Op::Sub;
      else return true;
      ++pos_;
      if (!term(d)) return false;
      emit(op);
    }
  }
  bool term(int d) {
    if (!factor(d)) return false;
    for (;;) {
      Formula::Op op;
      if (peek("*")) op = Formula::Op::Mul;
      else if (peek("/")) op = Formula::Op::Div;
      else return true;
      ++pos_;
      // Rejects doubled operators such as '//' or '* *'; a real '**' never gets here because
      // power() consumed it right after the left factor.
      if (peek("/") || peek("*")) return bad(fmt::format("unsupported operator at {}", pos_ - 1));
      if (!factor(d)) return false;
      emit(op);
    }
  }
  // Unary minus recurses into factor, so '-x**2' parses x**2 before emitting Neg, and '--x' nests
  // two Neg.
  bool factor(int d) {
    if (d > kMaxDepth) return bad("formula nested too deeply");
    if (peek("-")) {
      ++pos_;
      if (!factor(d + 1)) return false;
      emit(Formula::Op::Neg);
      return true;
    }
    return power(d);
  }
  // The exponent is parsed by factor, not power, which makes ** right-associative and lets it take
  // a sign: '2**-1' emits 2 1 Neg Pow, and '2**3**2' is 2**(3**2).
  bool power(int d) {
    if (!primary(d)) return false;
    if (peek("**")) {
      pos_ += 2;
      if (!factor(d + 1)) return false;
      emit(Formula::Op::Pow);
    }
    return true;
  }
  bool primary(int d) {
    skip();
    if (pos_ >= s_.size()) return bad("unexpected end of formula");
    const char c = s_[pos_];
    if (c == '(') {
      ++pos_;
      if (!expr(d + 1)) return false;
      if (!peek(")")) return bad(fmt::format("missing ')' at {}", pos_));
      ++pos_;
      return true;
    }
    // '.5' starts a number; a leading '+' is rejected here, so unary plus is not accepted
    // anywhere.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return name(d);
    return bad(fmt::format("unexpected '{}' at {}", c, pos_));
  }
  bool number() {
    const std::size_t start = pos_;
    auto digits = [&] {
      const std::size_t b = pos_;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
      return pos_ > b;
    };
    bool any = digits();
    // '5.', '.5' and '5.5' are accepted; a lone '.' has no digits on either side and fails.
    if (pos_ < s_.size() && s_[pos_] == '.') ++pos_, any = digits() || any;
    if (!any) return bad(fmt::format("bad number at {}", start));
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (!digits()) return bad(fmt::format("bad number at {}", start));
    }
    // A number directly followed by a letter, digit or '_' fails, so '2x' must be written '2*x'.
    if (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
      return bad(fmt::format("bad number at {}", start));
    // strtod needs a null-terminated copy because the string_view is not terminated.
    const std::string text(s_.substr(start, pos_ - start));
    emit(Formula::Op::Const, std::strtod(text.c_str(), nullptr));
    return true;
  }
  bool name(int d) {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
    const std::string_view id = s_.substr(start, pos_ - start);
    // A name followed by '(' must be a listed function, so even a variable letter as in 'x(1)'
    // fails; since expr stops at ',', a second argument surfaces as the missing ')'.
    if (peek("(")) {
      for (const auto& f : kFunctions) {
        if (f.name != id) continue;
        ++pos_;
        if (!expr(d + 1)) return false;
        if (!peek(")")) return bad(fmt::format("{} takes one argument", id));
        ++pos_;
        emit(f.op);
        return true;
      }
      return bad(fmt::format("function '{}' is not allowed", id));
    }
    // Variables are single letters indexed by position in kVariables: 'y' is index 1 and raises
    // vars_used_ to 2 even when 'x' is never used.
    const auto k = id.size() == 1 ? Formula::kVariables.find(id[0]) : std::string_view::npos;
    if (k == std::string_view::npos) return bad(fmt::format("name '{}' is not allowed", id));
    f_.vars_used_ = std::max(f_.vars_used_, k + 1);
    emit(Formula::Op::Var, static_cast<double>(k));
    return true;
  }

  std::string_view s_;
  Formula& f_;
  // Zero-based offset into s_, also quoted in error messages.
  std::size_t pos_ = 0;
  // Simulated stack height during emission; only its maximum is kept in the Formula.
  std::size_t depth_ = 0;
  std::string err_;
};

std::optional<Formula> Formula::parse(std::string_view text, std::string* error) {
  Formula f;
  // The parser writes into f while it descends; on failure f is discarded, so a partial program
  // never escapes.
  FormulaParser p(text, f);
  if (!p.run(error)) return std::nullopt;
  return f;
}

std::optional<double> Formula::eval(std::span<const double> vars, std::string* error) const {
  // 32 slots cover small formulas; max_stack_ from parsing decides when a heap buffer is needed,
  // so a parsed program's pushes always fit.
  double stack_small[32];
  std::vector<double> stack_big;
  double* st = stack_small;
  if (max_stack_ > 32) {
    stack_big.resize(max_stack_);
    st = stack_big.data();
  }
  std::size_t sp = 0;
  auto fail = [&](const char* msg) -> std::optional<double> {
    if (error) *error = msg;
    return std::nullopt;
  };
  for (const Instr& in : code_) {
    switch (in.op) {
      case Op::Const: st[sp++] = in.value; break;
      case Op::Var: {
        const auto k = static_cast<std::size_t>(in.value);
        // A formula reading 'z' with only two values fails here instead of reading past the span.
        if (k >= vars.size()) return fail("variable without a trace");
        st[sp++] = vars[k];
        break;
      }
      case Op::Neg: st[sp - 1] = -st[sp - 1]; break;
      // Binary operators pop the right operand and fold it into the new top: for 'a-b' the code a
      // b Sub leaves a-b.
      case Op::Add: --sp, st[sp - 1] += st[sp]; break;
      case Op::Sub: --sp, st[sp - 1] -= st[sp]; break;
      case Op::Mul: --sp, st[sp - 1] *= st[sp]; break;
      case Op::Div:
        --sp;
        // Only an exact zero divisor fails, -0.0 included.
        if (st[sp] == 0) return fail("division by zero");
        st[sp - 1] /= st[sp];
        break;
      case Op::Pow: {
        --sp;
        const double a = st[sp - 1], b = st[sp];
        // Examples: 0**-1 fails; (-8)**(1/3) fails because the result would be complex; (-8)**2 is
        // 64; 10**400 fails as out of range, while an infinite operand passes through.
        if (a == 0 && b < 0) return fail("zero cannot be raised to a negative power");
        if (a < 0 && std::isfinite(b) && b != std::trunc(b))
          return fail("negative number raised to a fractional power");
        const double r = std::pow(a, b);
        if (std::isinf(r) && std::isfinite(a) && std::isfinite(b)) return fail("numerical result out of range");
        st[sp - 1] = r;
        break;
      }
      default: {
        double& x = st[sp - 1];
        // NaN passes every domain check and propagates, so a NaN sample yields NaN rather than an
        // error; atan accepts any value.
        const bool domain_ok = std::isnan(x) || [&] {
          switch (in.op) {
            case Op::Sqrt: return x >= 0;
            case Op::Log:
            case Op::Log10: return x > 0;
            case Op::Acos:
            case Op::Asin: return x >= -1 && x <= 1;
            case Op::Tan:
            case Op::Cos:
            case Op::Sin: return !std::isinf(x);
            default: return true;
          }
        }();
        if (!domain_ok) return fail("math domain error");
        switch (in.op) {
          case Op::Sqrt: x = std::sqrt(x); break;
          case Op::Tan: x = std::tan(x); break;
          case Op::Cos: x = std::cos(x); break;
          case Op::Sin: x = std::sin(x); break;
          case Op::Atan: x = std::atan(x); break;
          case Op::Acos: x = std::acos(x); break;
          case Op::Asin: x = std::asin(x); break;
          case Op::Log: x = std::log(x); break;
          case Op::Log10: x = std::log10(x); break;
          default: break;
        }
      }
    }
  }
  // A well-formed program leaves exactly one value; an empty program leaves none and fails.
  return sp == 1 ? std::optional<double>(st[0]) : fail("malformed formula");
}

std::optional<std::string> trace_apply_formula(Type_Data& Data, std::string_view GROUP, const NameList& TRACES,
                                               std::string_view func_str, std::string_view TRACE_RES) {
  auto reject = [](std::string_view detail) { return fmt::format("invalid function syntax '{}'", detail); };
  if (TRACE_RES.empty()) return reject("no result trace given");
  // At most nine traces, one per letter of kVariables.
  if (TRACES.size() > Formula::kVariables.size()) return reject("more than nine traces");
  std::string error;
  const auto f = Formula::parse(func_str, &error);
  if (!f) return reject(error);
  // With two traces and the formula 'x+z', variables_used is 3, and the message names
  // kVariables[2], 'z'.
  if (f->variables_used() > TRACES.size())
    return reject(fmt::format("variable '{}' has no trace", Formula::kVariables[f->variables_used() - 1]));

  // All checks above run before the group lookup, so a bad formula is returned as text even for a
  // missing group; the lookups from here on throw.
  Type_Group& g = group_or_throw(Data, GROUP, "trace_apply_formula");
  const std::size_t n = Group_Length(g);
  std::vector<std::vector<double>> in;
  // Each trace is copied to n doubles, so column k feeds variable k at every sample.
  for (const auto& name : TRACES) in.push_back(trace_vector(trace_or_throw(g, GROUP, name, "trace_apply_formula"), n));
  std::vector<double> out(n), vars(in.size());
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < in.size(); ++k) vars[k] = in[k][i];
    const auto v = f->eval(vars, &error);
    // The first failing sample ends the call before store_trace, and its index is added to the
    // message.
    if (!v) return reject(fmt::format("{} at sample {}", error, i));
    out[i] = *v;
  }
  store_trace(g, TRACE_RES, std::move(out));
  return std::nullopt;
}

}  // namespace mv::data
