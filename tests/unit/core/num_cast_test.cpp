/*
 * Tests conversions from double to integer types at the edges of their ranges. checked_int
 * truncates toward zero and checked_round rounds halves away from zero; both return nullopt for
 * NaN, infinities and results that do not fit the target. clamped_int saturates to the type's
 * limits instead and returns a given fallback for NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/num_cast.hpp"

using namespace mv;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TEST(NumCast, CheckedIntAndRoundAtTheEdges) {
  using I64 = std::optional<std::int64_t>;
  const I64 none;
  struct Case {
    double x;
    // Expected truncated and rounded results, where an empty optional means the conversion fails.
    I64 trunc, round;
  } cases[] = {
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {2.5, 2, 3},
      {-2.5, -2, -3},
      {-0.7, 0, -1},
      {9.223372036854775e18, 9223372036854774784, 9223372036854774784},  // largest double below 2^63
      {9.223372036854775808e18, none, none},                             // 2^63: one past the range
      {-9.223372036854775808e18, INT64_MIN, INT64_MIN},                  // -2^63 fits exactly
      {-9.223372036854777856e18, none, none},                            // next double below
      {1e300, none, none},
      {-1e300, none, none},
      {kInf, none, none},
      {-kInf, none, none},
      {kNaN, none, none},
  };
  for (const auto& c : cases) {
    // Both functions run on every input, so each edge is checked for truncation and for rounding.
    EXPECT_EQ(checked_int<std::int64_t>(c.x), c.trunc) << c.x;
    EXPECT_EQ(checked_round<std::int64_t>(c.x), c.round) << c.x;
  }
}

TEST(NumCast, NarrowAndUnsignedTargets) {
  EXPECT_EQ(checked_int<std::uint8_t>(255.9), 255);
  // 255.9 truncates to 255, which fits, while 256.0 does not.
  EXPECT_EQ(checked_int<std::uint8_t>(256.0), std::nullopt);
  EXPECT_EQ(checked_int<std::uint32_t>(-0.5), 0u);  // truncates to zero, which fits
  EXPECT_EQ(checked_int<std::uint32_t>(-1.0), std::nullopt);
  EXPECT_EQ(checked_round<std::uint32_t>(-0.5), std::nullopt);  // rounds to -1
  EXPECT_EQ(checked_int<int>(2147483647.0), 2147483647);
  EXPECT_EQ(checked_int<int>(2147483648.0), std::nullopt);
  EXPECT_EQ(checked_int<std::size_t>(1.8446744073709552e19), std::nullopt);  // 2^64
}

TEST(NumCast, ClampedIntHoldsCountsInRange) {
  // 1e300 saturates to the largest size_t rather than failing.
  EXPECT_EQ(clamped_int<std::size_t>(1e300), std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(clamped_int<std::size_t>(-kInf), 0u);
  // -1e12 is below the int range, so it gives the smallest int.
  EXPECT_EQ(clamped_int<int>(-1e12), std::numeric_limits<int>::min());
  EXPECT_EQ(clamped_int<int>(kNaN, -1), -1);
  // A fraction truncates, so 41.9 gives 41.
  EXPECT_EQ(clamped_int<int>(41.9), 41);
}
