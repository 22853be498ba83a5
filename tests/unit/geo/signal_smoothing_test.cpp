/*
 * Checks the smoothing, signal and statistics helpers. The moving average is compared against a
 * window reference written straight from its rule, on fixed cases and on noisy data with gaps. The
 * zero-padded average, median and box windows get hand-worked cases, as do derivative, integrals
 * and fused integrals, the low-pass filter including its wrap-aware radian form, and the basic
 * statistical reductions and linear regression.
 */
#include <gtest/gtest.h>

#include "expect_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geo/constants.hpp"
#include "geo/signal.hpp"
#include "geo/smoothing.hpp"
#include "geo/statistics.hpp"

using namespace mv::geo;
using V = std::vector<double>;

namespace {
using mv::test::kNan;
// Wraps the shared array comparison with a fixed tolerance of 1e-12.
void expect_same(const V& got, const V& want, const std::string& what) {
  mv::test::expect_same(got, want, what, 1e-12);
}

// Window mean written straight from the rule: inputs i-s+1 .. i+r, edge-padded, invalid
// values left out of sum and divisor.
V moving_avg_reference(const V& v, long w, bool keep_invalid) {
  // s counts the window samples at and before i, and r those after: w = 3 gives i-1..i+1, and w =
  // 4 gives i-1..i+2.
  const long n = static_cast<long>(v.size()), s = w / 2 + w % 2, r = w / 2;
  V out(v.size());
  for (long i = 0; i < n; ++i) {
    double sum = 0;
    long valid = 0;
    for (long j = i - s + 1; j <= i + r; ++j) {
      // Clamping the index repeats the edge value for positions outside the trace.
      const double x = v[static_cast<std::size_t>(std::clamp(j, 0L, n - 1))];
      if (std::isfinite(x)) sum += x, ++valid;
    }
    out[static_cast<std::size_t>(i)] = valid ? sum / static_cast<double>(valid) : kNan;
    // With keep_invalid, every invalid input except the first gets NaN in its output, which is why
    // index 0 is still averaged.
    if (keep_invalid && i > 0 && !std::isfinite(v[static_cast<std::size_t>(i)]))
      out[static_cast<std::size_t>(i)] = kNan;
  }
  return out;
}
}  // namespace

TEST(SmoothMovingAvg, WindowsPaddingAndInvalidValues) {
  struct Case {
    const char* what;
    V in;
    long w;
    bool keep;
    V want;
  } cases[] = {
      {"edges padded with edge values", {1, 2, 3, 4, 5}, 3, false, {4.0 / 3, 2, 3, 4, 14.0 / 3}},
      {"NaN left out of the divisor", {1, kNan, 3}, 3, false, {1, 2, 3}},
      {"keep_invalid keeps the gap", {1, kNan, 3}, 3, true, {1, kNan, 3}},
      {"even window reaches one further right", {1, 2, 3, 4, 5}, 4, false, {1.75, 2.5, 3.5, 4.25, 4.75}},
      {"window without a valid value", {kNan, kNan, kNan}, 3, false, {kNan, kNan, kNan}},
      {"first output computed even when invalid", {kNan, 2, 4}, 3, true, {2, 3, 10.0 / 3}},
      {"window longer than the trace", {1, 3}, 7, false, {13.0 / 7, 15.0 / 7}},
      {"empty", {}, 3, false, {}},
  };
  for (const auto& c : cases) expect_same(smooth_moving_avg(c.in, c.w, c.keep), c.want, c.what);

  // The running sum matches the window rule on noisy data with gaps for several windows.
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0, 10);
  V v(400);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = i % 37 == 5 ? kNan : 100 + noise(rng);
  // w = 1 leaves values unchanged, and w = 1000 is longer than the 400-sample trace, so the
  // padding is used on both sides.
  for (long w : {1L, 2L, 3L, 8L, 31L, 301L, 1000L})
    for (bool keep : {false, true}) {
      const V got = smooth_moving_avg(v, w, keep), want = moving_avg_reference(v, w, keep);
      for (std::size_t i = 0; i < v.size(); ++i) {
        // A looser 1e-9 here allows for rounding in the running sum.
        if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(got[i])) << w << " " << i;
        else EXPECT_NEAR(got[i], want[i], 1e-9) << w << " " << i;
      }
    }
}

TEST(SmoothMovingAvg2, ZeroPaddedConvolutionSpreadsNaN) {
  // Outside samples count as 0: each end is (0 + 3 + 3) / 3 = 2.
  expect_same(smooth_moving_avg2(V{3, 3, 3}, 3), {2, 3, 2}, "ends pulled toward 0");
  // An even window covers i-1..i: the first output is (0 + 1) / 2.
  expect_same(smooth_moving_avg2(V{1, 2, 3, 4}, 2), {0.5, 1.5, 2.5, 3.5}, "even window reaches left");
  // The NaN at index 1 spoils outputs 0 to 2; the last output is (4 + 5 + 0) / 3 = 3.
  expect_same(smooth_moving_avg2(V{1, kNan, 3, 4, 5}, 3), {kNan, kNan, kNan, 4, 3}, "NaN spreads over its windows");
}

TEST(SmoothMedianAndBox, WindowRules) {
  // The ends shrink instead of padding: index 0 sees {5, 1} and takes the lower median 1, and
  // index 3 sees {4, 2} and gives 2.
  expect_same(smooth_median(V{5, 1, 4, 2}, 3), {1, 4, 2, 2}, "lower median, shrinking ends");
  // For w = 4 the window is i-2..i+1: index 2 sorts to {1, 2, 4, 5} and takes 2.
  expect_same(smooth_median(V{5, 1, 4, 2, 8}, 4), {1, 4, 2, 2, 4}, "even window one further left");
  expect_same(smooth_median(V{1, 9, 2, 8, 3}, 5), {2, 2, 3, 3, 3}, "w = 5");
  // NaN sorts above every number, so it never crashes the window and rarely wins.
  expect_same(smooth_median(V{1, kNan, 3, 2}, 3), {1, 3, 3, 2}, "NaN in the window");
  // A window holding only NaN gives NaN.
  expect_same(smooth_median(V{kNan, kNan}, 3), {kNan, kNan}, "only NaN");
  // For w = 3 the window is i-2..i: 1, (1+2)/2, 2, then (2+3+4)/3.
  expect_same(smooth_box(V{1, 2, 3, 4}, 3), {1, 1.5, 2, 3}, "odd box ends at the sample itself");
  // For w = 1 the window is the sample before only, so index 0 has an empty window, which gives 0.
  expect_same(smooth_box(V{1, 2, 3}, 1), {0, 1, 2}, "w = 1: the sample before, empty window is 0");
  expect_same(smooth_box(V{1, 2, 3, 4}, 2), {1, 1.5, 2.5, 3.5}, "even box");
  // The reducing function receives each window as a span. With w = 3 no window is empty, so -1
  // never appears.
  const V maxed = smooth_box(V{1, 5, 2, 0}, 3, [](std::span<const double> w) {
    return w.empty() ? -1.0 : *std::max_element(w.begin(), w.end());
  });
  expect_same(maxed, {1, 5, 5, 5}, "reducing function");
}

TEST(SignalHelpers, DerivativeIntegralsAndLowpass) {
  // A zero time step gives 0 instead of a division by zero, and the first output is 0.
  expect_same(derivative(V{0, 1, 1}, V{0, 1, 3}), {0, 1, 0}, "zero time step gives 0");
  expect_same(derivative(V{0, 1, 2}, V{0, kNan, 3}), {0, 0, 0}, "NaN quotient gives 0");
  // Trapezoid sums: (2+2)/2*1 = 2, then 2 + (2+2)/2*2 = 6.
  expect_same(integrate(V{0, 1, 3}, V{2, 2, 2}), {0, 2, 6}, "trapezoid");
  // The first output is 0 even with a start value of 10; the start value shows from the second
  // output on.
  expect_same(integrate(V{0, 1}, V{2, 2}, 10), {0, 12}, "start value only in the accumulator");
  // NaN affects its own difference and the next one.
  expect_same(diff(V{1, 4, kNan, 6}), {0, 3, kNan, kNan}, "diff");
  expect_same(sum_integrate(V{1, 2, 3}, 1), {2, 4, 7}, "running sum");
  // Each step adds the sample and then blends: (1) becomes 0.5*10 + 0.5*1 = 5.5, and then 5.5 + 1
  // = 6.5 becomes 0.5*10 + 0.5*6.5 = 8.25.
  expect_same(sum_integrate_fuse(V{1, 1}, 10.0, 0.5), {5.5, 8.25}, "sum pulled toward the constant");
  // acc = 0 + 1 * (1 + 1) / 2 = 1, then f * dt * alpha + (1 - dt * alpha) * acc.
  const V fuse{0, 4, 4};
  expect_same(integrate_fuse(V{0, 1, 2}, V{1, 1, 1}, std::span<const double>(fuse), 0.25, 3),
              {3, 0.25 * 4 + 0.75 * 4, 0.25 * 4 + 0.75 * 5}, "integral pulled toward the guide");

  const double a = get_lowpass_coeff(0.1, 1.0);
  // The coefficient is dt / (RC + dt), where RC = 1 / (2*PI*cutoff).
  EXPECT_NEAR(a, 0.1 / (1 / (2 * PI) + 0.1), 1e-15);
  EXPECT_DOUBLE_EQ(lowpass(5, 0.1, 1.0, 1), a * 5 + (1 - a) * 1);
  EXPECT_EQ(lowpass(5, 0.0, 1.0, 1), 1) << "dt 0 keeps y";
  EXPECT_EQ(lowpass(5, 0.1, 0.0, 1), 1) << "cut-off 0 keeps y";
  EXPECT_EQ(lowpass(5, 0.1, 1.0, kNan), 5) << "invalid y restarts at x";
  // Across the wrap: 3.1 and -3.1 are 0.08 rad apart; y moves to 3.1 - 2 pi and the
  // result lies between it and x instead of swinging through 0.
  const double r = lowpass_rad(-3.1, 0.1, 1.0, 3.1);
  EXPECT_LT(r, -3.1);
  EXPECT_GT(r, 3.1 - 2 * PI);
  EXPECT_NEAR(get_lowpass_timeconstant(2.0), 1 / (4 * PI), 1e-15);
}

TEST(Statistics, Reductions) {
  const V a{2, 4, 4, 4, 5, 5, 7, 9};
  // The standard deviation divides by n (32/8 = 4, giving 2), while the variance divides by n - 1
  // (32/7).
  EXPECT_DOUBLE_EQ(getStandardDeviation(a), 2.0);
  EXPECT_DOUBLE_EQ(getVarianz(a), 32.0 / 7);
  EXPECT_DOUBLE_EQ(getSpannweite(a), 7);
  EXPECT_DOUBLE_EQ(arr_absmean(V{-1, 3}), 2);
  EXPECT_DOUBLE_EQ(sqrmean(V{-1, 3}), 5);
  // Division by zero gives infinity.
  expect_same(arr_divide(V{1, 1}, V{2, 0}), {0.5, std::numeric_limits<double>::infinity()}, "divide");
  EXPECT_TRUE(std::isnan(getSpannweite(V{1, kNan})));
  EXPECT_TRUE(std::isnan(getStandardDeviation(V{})));
  // regression_linear prints the fitted line to stdout, so the output is captured and checked.
  testing::internal::CaptureStdout();
  const LinearFit f = regression_linear(V{0, 1, 2}, V{1, 3, 5});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(f.m, 2);
  EXPECT_DOUBLE_EQ(f.b, 1);
  EXPECT_DOUBLE_EQ(f.r2, 1);
  EXPECT_NE(out.find("2 * x + 1\n"), std::string::npos) << out;
}
