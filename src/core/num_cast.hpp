// Checked conversion of a double (parsed from a file or computed) to an integer type. A plain
// static_cast is undefined behaviour for NaN, infinity and values outside the target's range;
// these helpers return nothing instead, so the caller decides what such a value means (refuse
// the input, fall back, or clamp where a count is meant).
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace mv {

// True when the whole number w (already truncated or rounded) fits T. Both bounds are exact
// doubles: the lowest value of T is 0 or -2^digits, the exclusive upper bound is 2^digits.
template <std::integral T> constexpr bool whole_fits(double w) noexcept {
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  // NOLINTNEXTLINE(bugprone-integer-division): max/2+1 is exactly 2^(digits-1), doubled as a double
  constexpr double hi_excl = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
  return w >= lo && w < hi_excl;  // false for NaN
}

// x truncated toward zero, or nothing when x is NaN, infinite or out of T's range.
template <std::integral T> std::optional<T> checked_int(double x) noexcept {
  const double w = std::trunc(x);
  if (!whole_fits<T>(w)) return std::nullopt;
  return static_cast<T>(w);
}

// x rounded to the nearest whole number (halves away from zero), or nothing as above.
template <std::integral T> std::optional<T> checked_round(double x) noexcept {
  const double w = std::round(x);
  if (!whole_fits<T>(w)) return std::nullopt;
  return static_cast<T>(w);
}

// x truncated toward zero and held to T's range (for counts and positions); NaN gives nan_value.
template <std::integral T> T clamped_int(double x, T nan_value = T{}) noexcept {
  if (std::isnan(x)) return nan_value;
  if (auto v = checked_int<T>(x)) return *v;
  return x < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

}  // namespace mv
