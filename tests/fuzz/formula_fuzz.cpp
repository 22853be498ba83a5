// Formulas typed by users in the browser: parsing and evaluating never crash or hang, whatever
// the text, and evaluation never reads a variable the formula did not declare.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/formula.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto f = mv::data::Formula::parse(text, &error);
  if (!f) return 0;
  if (f->variables_used() > mv::data::Formula::kVariables.size()) __builtin_trap();
  std::array<double, 9> vars = {1.5, -2.0, 0.0, 3.25, 1e300, -1e-300, 7.0, 0.5, -0.5};
  (void)f->eval(std::span<const double>(vars.data(), f->variables_used()), &error);
  return 0;
}
