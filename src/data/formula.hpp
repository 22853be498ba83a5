// Safe arithmetic formulas over trace values: numbers, the variables x y z u v w r s t
// (the given traces in order), + - * / ** (power), unary minus, parentheses and the
// functions sqrt tan cos sin atan acos asin log log10 of one argument. Anything else is
// rejected when parsing; nothing is ever executed as code. The parsed formula is a small
// postfix program evaluated per sample.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/name_list.hpp"
#include "data/type_data.hpp"

namespace mv::data {

class Formula {
 public:
  static constexpr std::string_view kVariables = "xyzuvwrst";
  static constexpr std::size_t kMaxLength = 4096;

  // The formula, or nothing with the reason in *error.
  static std::optional<Formula> parse(std::string_view text, std::string* error);
  // Number of variables the formula may read (highest used index + 1).
  std::size_t variables_used() const { return vars_used_; }
  // Value for one sample; nothing with the reason in *error for a math error (division by
  // zero, domain error, overflow, complex result).
  std::optional<double> eval(std::span<const double> vars, std::string* error) const;

  enum class Op : std::uint8_t {
    Const,
    Var,
    Neg,
    Add,
    Sub,
    Mul,
    Div,
    Pow,
    Sqrt,
    Tan,
    Cos,
    Sin,
    Atan,
    Acos,
    Asin,
    Log,
    Log10
  };
  struct Instr {
    Op op;
    double value = 0;  // Const: the number; Var: the variable index
  };

 private:
  std::vector<Instr> code_;
  std::size_t max_stack_ = 0;
  std::size_t vars_used_ = 0;
  friend class FormulaParser;
};

// Evaluates func_str at every sample of TRACES (x, y, ... in order, at most nine) and
// stores the results in TRACE_RES of the same group. On a rejected formula, a missing
// TRACE_RES or an evaluation error the data set is unchanged and the result is the text
// "invalid function syntax '{detail}'". A missing group or trace throws DataError.
std::optional<std::string> trace_apply_formula(Type_Data& Data, std::string_view GROUP, const NameList& TRACES,
                                               std::string_view func_str, std::string_view TRACE_RES);

}  // namespace mv::data
