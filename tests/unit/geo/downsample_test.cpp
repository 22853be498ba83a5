#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geo/downsample.hpp"

using namespace mv::geo;
using V = std::vector<double>;

TEST(Downsample, WindowKeepsMedianMinAndMaxInPositionOrder) {
  V X(13), Y{5, 5, -10, 5, 5, 6, 5, 5, 5, 5, 50, 5, 5};
  for (std::size_t i = 0; i < X.size(); ++i) X[i] = 100.0 + static_cast<double>(i);
  // Count 4 rounds down to 3: one window over the spread indexes 0, 3, 6, 9, 12.
  const auto d = downsample_minmaxavg(X, Y, 4);
  EXPECT_EQ(d.x, (V{103, 106, 109}));
  EXPECT_EQ(d.y, (V{5, -10, 50}));

  // Maximum before median before minimum: values follow their positions.
  V Y2{1, 9, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2};
  EXPECT_EQ(downsample_minmaxavg(X, Y2, 3).y, (V{9, 2, 0}));
  // Minimum at the median's position: only median and maximum remain.
  V Y3{3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(downsample_minmaxavg(X, Y3, 3).y, (V{3, 1}));
  EXPECT_EQ(downsample_minmaxavg(X, Y3, 3).x, (V{103, 109}));
}

TEST(Downsample, FlatAndInvalidWindows) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  V X{0, 1, 2, 3, 4, 5, 6, 7, 8}, flat(9, 2.0), gaps(9, nan);
  auto d = downsample_minmaxavg(X, flat, 3);
  EXPECT_EQ(d.y, (V{2}));
  d = downsample_minmaxavg(X, gaps, 3);
  ASSERT_EQ(d.y.size(), 1u);
  EXPECT_TRUE(std::isnan(d.y[0]));
  EXPECT_TRUE(downsample_minmaxavg(X, flat, 2).x.empty()) << "fewer than three points";
  // Infinite and NaN samples are neither minimum, maximum nor median.
  const double inf = std::numeric_limits<double>::infinity();
  d = downsample_minmaxavg(X, V{1, inf, 3, nan, -inf, 2, 0, 5, 4}, 3);
  EXPECT_EQ(d.y, (V{2, 0, 5}));  // low median of 0..5 is 2
  EXPECT_TRUE(downsample_minmaxavg(V{}, V{}, 30).x.empty());
}

TEST(Downsample, KeepsSpikesOfLargeSignals) {
  std::mt19937 rng(3);
  std::normal_distribution<double> noise;
  const std::size_t n = 100000;
  V X(n), Y(n);
  for (std::size_t i = 0; i < n; ++i) X[i] = static_cast<double>(i) * 0.01, Y[i] = noise(rng);
  Y[n - 1] = 100;  // the last sample belongs to the last window
  Y[4321] = -100;
  const auto d = downsample_minmaxavg(X, Y, 300);
  EXPECT_EQ(d.x.size(), d.y.size());
  EXPECT_LE(d.x.size(), 300u);
  EXPECT_GE(d.x.size(), 100u);
  EXPECT_TRUE(std::is_sorted(d.x.begin(), d.x.end()));
  EXPECT_EQ(*std::max_element(d.y.begin(), d.y.end()), 100);
  EXPECT_EQ(*std::min_element(d.y.begin(), d.y.end()), -100);
}

namespace {

// A plain reading of the rules: sorted copies of each window's valid values and linear searches.
Downsampled reference(const V& X, const V& Y, std::size_t count) {
  Downsampled out;
  const std::size_t n = Y.size(), m = count / 3;
  auto spread = [&](std::size_t k) {
    return static_cast<std::size_t>(static_cast<double>(k) / static_cast<double>(4 * m) * static_cast<double>(n - 1));
  };
  for (std::size_t w = 0; w < m; ++w) {
    std::size_t a = spread(4 * w), e = w + 1 == m ? n : spread(4 * w + 4);
    if (e <= a) e = a + 1;
    V valid;
    for (std::size_t i = a; i < e; ++i)
      if (std::isfinite(Y[i])) valid.push_back(Y[i]);
    std::size_t med_pos = (e - a) / 2, min_pos = med_pos, max_pos = med_pos;
    double med = std::numeric_limits<double>::quiet_NaN(), mn = med, mx = med;
    if (!valid.empty()) {
      std::sort(valid.begin(), valid.end());
      med = valid[(valid.size() - 1) / 2], mn = valid.front(), mx = valid.back();
      auto first = [&](double v) {
        return static_cast<std::size_t>(std::find(Y.begin() + a, Y.begin() + e, v) - (Y.begin() + a));
      };
      med_pos = first(med), min_pos = first(mn), max_pos = first(mx);
    }
    std::vector<std::pair<std::size_t, double>> picked{{med_pos, med}};
    out.x.push_back(X[spread(4 * w + 1)]);
    if (min_pos != med_pos) picked.push_back({min_pos, mn}), out.x.push_back(X[spread(4 * w + 2)]);
    if (max_pos != med_pos) picked.push_back({max_pos, mx}), out.x.push_back(X[spread(4 * w + 3)]);
    std::sort(picked.begin(), picked.end(), [](auto& p, auto& q) { return p.first < q.first; });
    for (auto& p : picked) out.y.push_back(p.second);
  }
  return out;
}

void expect_same(const Downsampled& got, const Downsampled& want, const std::string& what) {
  ASSERT_EQ(got.x, want.x) << what;
  ASSERT_EQ(got.y.size(), want.y.size()) << what;
  for (std::size_t i = 0; i < got.y.size(); ++i)
    EXPECT_TRUE(got.y[i] == want.y[i] || (std::isnan(got.y[i]) && std::isnan(want.y[i]))) << what << " point " << i;
}

}  // namespace

// The fast path (bucket selection, positions searched in the cached window) must give exactly what a
// plain reading of the rules gives, including ties, flat stretches and invalid samples.
TEST(Downsample, MatchesAPlainReferenceOnRandomData) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; ++round) {
    const std::size_t n = 50 + rng() % 5000;
    V X(n), Y(n);
    const int levels = 1 + static_cast<int>(rng() % 20);  // few levels: many ties
    for (std::size_t i = 0; i < n; ++i) {
      X[i] = static_cast<double>(i);
      Y[i] = static_cast<double>(static_cast<int>(rng() % static_cast<unsigned>(levels))) * 0.5;
      if (round % 4 == 0 && rng() % 50 == 0) Y[i] = std::numeric_limits<double>::quiet_NaN();
    }
    const std::size_t count = 3 + rng() % 300;
    expect_same(downsample_minmaxavg(X, Y, count), reference(X, Y, count), "round " + std::to_string(round));
  }
}

// Value ranges at the limits of double arithmetic: a range narrower than the bucket arithmetic
// can resolve (subnormal steps), one whose width overflows, magnitudes from 1e-300 to 1e300,
// signed zeros, and infinities next to huge finite values.
TEST(Downsample, MatchesTheReferenceAtTheLimitsOfTheValueRange) {
  const double inf = std::numeric_limits<double>::infinity(), tiny = std::numeric_limits<double>::denorm_min();
  const double big = std::numeric_limits<double>::max();
  const std::vector<std::pair<std::string, V>> pools{
      {"subnormal range", {0, tiny, 2 * tiny, -tiny}},
      {"overflowing width", {-big, big, 0, 1, -1e300}},
      {"signed zeros", {-0.0, 0.0, 1, -1}},
      {"infinities", {inf, -inf, big, -big, 3}},
  };
  std::mt19937 rng(5);
  for (const auto& [name, pool] : pools) {
    for (int round = 0; round < 10; ++round) {
      const std::size_t n = 20 + rng() % 3000;
      V X(n), Y(n);
      for (std::size_t i = 0; i < n; ++i) X[i] = static_cast<double>(i), Y[i] = pool[rng() % pool.size()];
      const std::size_t count = 3 + rng() % 60;
      expect_same(downsample_minmaxavg(X, Y, count), reference(X, Y, count), name);
    }
  }
  std::lognormal_distribution<double> magnitude(0.0, 200.0);
  for (int round = 0; round < 20; ++round) {
    const std::size_t n = 100 + rng() % 20000;
    V X(n), Y(n);
    for (std::size_t i = 0; i < n; ++i)
      X[i] = static_cast<double>(i), Y[i] = (rng() % 2 ? 1 : -1) * std::min(magnitude(rng), 1e300);
    const std::size_t count = 3 + rng() % 300;
    expect_same(downsample_minmaxavg(X, Y, count), reference(X, Y, count), "magnitudes");
  }
}
