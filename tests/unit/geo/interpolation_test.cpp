/*
 * Checks interpolate and its helpers for each order: 0 nearest, 0.5 tolerant linear, 1 linear, 2
 * and 3 splines. This covers the handling of ends, NaN and infinite samples, unsorted and repeated
 * times, rejected orders, spline values against a reference table read from a fixture file, exact
 * reproduction of polynomials, and the degenerate inputs of zero, one or two samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geo/interpolation.hpp"
#include "geo/spline.hpp"

using namespace mv::geo;
using V = std::vector<double>;

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();

// A NaN expected value matches any NaN. Otherwise the values must agree within 1e-12, and a size
// mismatch stops the comparison before any indexing.
void expect_same(const V& got, const V& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(got[i])) << what << " at " << i;
    else EXPECT_NEAR(got[i], want[i], 1e-12) << what << " at " << i;
  }
}
}  // namespace

TEST(Interpolate, LinearHoldsEndsAndSpreadsNaN) {
  const V x{0, 1, 2, 3, 4}, y{0, 10, kNan, 30, 40};
  const V t{-1, 0, 0.5, 1, 1.5, 2, 3, 3.5, 4, 9, kNan};
  // Targets outside the samples hold the end values (-1 gives 0, 9 gives 40). Any target in an
  // interval touching the NaN sample gives NaN (1.5 and 2), as does a NaN target; 1 exactly gives
  // 10.
  expect_same(*interpolate(x, y, t, 1), {0, 0, 5, 10, kNan, kNan, 30, 35, 40, 40, kNan}, "order 1");
  // Unsorted targets give the same values as sorted ones.
  const V shuffled{3.5, -1, 1, 0.5, 9};
  expect_same(interp_linear(x, y, shuffled), {35, 0, 10, 5, 40}, "unsorted");
  // Equal neighbouring times: the later sample of the run is the left end.
  expect_same(interp_linear(V{0, 1, 1, 2}, V{0, 5, 7, 9}, V{1, 1.5}), {7, 8}, "repeated time");
}

TEST(Interpolate, NearestRoundsHalfToEvenAndKeepsValues) {
  const V x{0, 1, 2, 3}, y{10, 11, 12, 13};
  // Halfway targets go to the even index: 0.5 gives index 0, 1.5 gives index 2, and 2.5 gives
  // index 2.
  expect_same(*interpolate(x, y, V{-2, 0.5, 1.5, 2.5, 2.6, 7}, 0), {10, 10, 12, 12, 13, 13}, "order 0");
  // A NaN target has no nearest index and is reported as -1.
  const auto idx = interp_nearest_indices(x, V{kNan, 0.4});
  EXPECT_EQ(idx, (std::vector<std::int64_t>{-1, 0}));
}

TEST(Interpolate, TolerantLinearConfinesInvalidValues) {
  const V x{0, 1, 2, 3, 4}, y{0, 10, kNan, 30, 40};
  const V t{0, 0.5, 1, 1.4, 1.6, 2, 2.4, 2.6, 3, 3.5, 4};
  // Plain linear spreads the gap over five outputs; order 0.5 keeps it to the samples
  // nearest the gap and gives its neighbours the nearest source values.
  expect_same(*interpolate(x, y, t, 1), {0, 5, 10, kNan, kNan, kNan, kNan, kNan, 30, 35, 40}, "order 1");
  // Order 0.5 takes the nearest source sample near a gap: 1.4 is nearest 1 and gives 10, 2.6 is
  // nearest 3 and gives 30, while 1.6 to 2.4 are nearest the NaN at 2 and give NaN.
  expect_same(*interpolate(x, y, t, 0.5), {0, 5, 10, 10, kNan, kNan, kNan, 30, 30, 35, 40}, "order 0.5");
  // Infinite source values are invalid too.
  const double inf = std::numeric_limits<double>::infinity();
  // An infinite sample is returned as infinity at its own time, not replaced by NaN.
  const auto r = *interpolate(V{0, 1, 2}, V{1, inf, 3}, V{0, 1, 2}, 0.5);
  EXPECT_EQ(r[0], 1);
  EXPECT_TRUE(std::isinf(r[1]));
  EXPECT_EQ(r[2], 3);
}

TEST(Interpolate, RejectsUnknownOrders) {
  testing::internal::CaptureStdout();
  // Orders above 3 print the message to stdout and return no value; fractional orders other than
  // 0.5 are also rejected.
  EXPECT_FALSE(interpolate(V{0, 1}, V{0, 1}, V{0.5}, 4).has_value());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error max order = 3\n");
  EXPECT_FALSE(interpolate(V{0, 1}, V{0, 1}, V{0.5}, 1.5).has_value());
}

// Reference values: tests/fixtures/spline_reference.txt, written by the committed script
// tests/fixtures/make_spline_reference.py with SciPy's make_interp_spline (not-a-knot).
TEST(Spline, MatchesReferenceLibrary) {
  // MV_TESTS_DIR must be defined at build time to locate the fixture directory.
  const auto path = std::filesystem::path(MV_TESTS_DIR) / "fixtures/spline_reference.txt";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::map<std::string, V> rows;
  // Each line is a key followed by numbers, such as x, y, x_new, k2 and k3.
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    for (double v; ls >> v;) rows[key].push_back(v);
  }
  ASSERT_EQ(rows["x_new"].size(), 50u);
  for (int k : {2, 3}) {
    const V got = *interpolate(rows["x"], rows["y"], rows["x_new"], k);
    const V& want = rows["k" + std::to_string(k)];
    ASSERT_EQ(got.size(), want.size());
    // The tolerance is relative, 1e-9 of the reference value's magnitude.
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_NEAR(got[i], want[i], 1e-9 * std::fabs(want[i])) << "k=" << k << " at x=" << rows["x_new"][i];
  }
}

// Uneven knots and targets outside 0 to 5 (-1 and 6.5) check that a degree-k spline reproduces a
// degree-k polynomial exactly, extrapolation included.
TEST(Spline, ReproducesPolynomialsOfItsDegreeIncludingExtrapolation) {
  const V x{0, 0.3, 1.1, 1.2, 2.5, 3.0, 4.7, 5.0};
  V y2, y3;
  auto p2 = [](double v) { return 1 - 2 * v + 0.5 * v * v; };
  auto p3 = [](double v) { return 2 + v - 0.3 * v * v + 0.1 * v * v * v; };
  for (double v : x) y2.push_back(p2(v)), y3.push_back(p3(v));
  const V t{-1.0, 0.15, 2.0, 4.99, 6.5};
  const V r2 = *interpolate(x, y2, t, 2), r3 = *interpolate(x, y3, t, 3);
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_NEAR(r2[i], p2(t[i]), 1e-12);
    EXPECT_NEAR(r3[i], p3(t[i]), 1e-12);
  }
}

TEST(Spline, FewOrRepeatedSamplesStayFinite) {
  // Repeated times keep their first sample instead of making the system singular.
  const V r = *interpolate(V{0, 1, 1, 2, 3, 4}, V{0, 1, 5, 4, 9, 16}, V{0.5, 1, 3.5}, 3);
  for (double v : r) EXPECT_TRUE(std::isfinite(v));
  // At the repeated time 1 the first sample, 1, is kept rather than 5.
  EXPECT_NEAR(r[1], 1.0, 1e-12);
  // Two samples give the line through (0, 1) and (2, 5), slope 2, extended past both ends.
  expect_same(*interpolate(V{0, 2}, V{1, 5}, V{-1, 1, 3}, 3), {-1, 3, 7}, "two samples: a line");
  expect_same(*interpolate(V{1}, V{4}, V{0, 9}, 2), {4, 4}, "one sample: a constant");
  // No samples gives NaN for each target.
  expect_same(*interpolate(V{}, V{}, V{0}, 3), {kNan}, "no samples");
}
