// The XY reduction (one answer point per occupied cell, never more than the grid) and the
// statistics of a trace over a time window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>

#include "store/window_stats.hpp"
#include "store/xy_reduce.hpp"

using namespace mv;
using namespace mv::store;
using mv::data::Type_Data;
using mv::data::Type_Group;
using mv::data::Type_Trace;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Group "G" at 100 Hz: ax/ay run round a circle of radius 1 (a g-g diagram's edge) five times;
// "H" at 10 Hz holds "v" = its time.
Type_Data circle_data(std::size_t n) {
  std::vector<double> t(n), ax(n), ay(n);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = static_cast<double>(i) * 0.01;
    const double a = 10 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    ax[i] = std::cos(a);
    ay[i] = std::sin(a);
  }
  Type_Group g;
  g.set("Time", Type_Trace(std::move(t)));
  g.set("ax", Type_Trace(std::move(ax)));
  g.set("ay", Type_Trace(std::move(ay)));
  std::vector<double> th, v;
  for (std::size_t i = 0; i * 10 < n; ++i) {
    th.push_back(static_cast<double>(i) * 0.1);
    v.push_back(static_cast<double>(i) * 0.1);
  }
  Type_Group h;
  h.set("Time", Type_Trace(th));
  h.set("v", Type_Trace(std::move(v)));
  Type_Data d;
  d.set("G", std::move(g));
  d.set("H", std::move(h));
  return d;
}

}  // namespace

TEST(XYReduce, OneMeanPointPerOccupiedCell) {
  // Four samples in two cells of a 2x2 grid, one pair with a missing value left out.
  const std::vector<double> x{0, 0.2, 1, 0.8, kNaN};
  const std::vector<double> y{0, 0.2, 1, 0.8, 5};
  const XYReduced r = reduce_xy(x, y, 2, 2);
  EXPECT_EQ(r.len, 4u);
  ASSERT_EQ(r.x.size(), 2u);
  EXPECT_DOUBLE_EQ(r.x[0], 0.1);
  EXPECT_DOUBLE_EQ(r.y[0], 0.1);
  EXPECT_DOUBLE_EQ(r.x[1], 0.9);
  EXPECT_DOUBLE_EQ(r.count[1], 2);
  EXPECT_EQ(r.y_max, 1) << "the missing pair's 5 is not part of the range";

  // A flat trace is one column; empty and all-missing input give an empty answer.
  const XYReduced flat = reduce_xy(std::vector<double>{3, 3, 3}, std::vector<double>{0, 1, 2}, 4, 4);
  EXPECT_EQ(flat.x.size(), 3u);
  EXPECT_TRUE(reduce_xy({}, {}, 4, 4).x.empty());
  EXPECT_TRUE(reduce_xy(std::vector<double>{kNaN}, std::vector<double>{1}, 4, 4).x.empty());
  // A zero grid is held to one cell, not divided by.
  EXPECT_EQ(reduce_xy(x, y, 0, 0).x.size(), 1u);
}

TEST(XYReduce, LongWindowNeverExceedsTheGridAndKeepsTheShape) {
  const Type_Data d = circle_data(36'000);
  XYRequest rq;
  rq.group = "G";
  rq.x_trace = "ax";
  rq.y_trace = "ay";
  rq.cols = 40;
  rq.rows = 30;
  const auto r = xy_plot_data(d, rq);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->len, 36'000u);
  EXPECT_LE(r->x.size(), 40u * 30u);
  EXPECT_GT(r->x.size(), 40u) << "a circle crosses many cells";
  double total = 0;
  for (std::size_t k = 0; k < r->x.size(); ++k) {
    total += r->count[k];
    // Every mean point lies on the circle to within a cell's size.
    EXPECT_NEAR(std::hypot(r->x[k], r->y[k]), 1.0, 2.0 / 30);
  }
  EXPECT_EQ(total, 36'000);
  EXPECT_NEAR(r->x_min, -1, 1e-6);
  EXPECT_NEAR(r->y_max, 1, 1e-6);

  // A window takes only its samples; a y trace of another group is interpolated onto the time.
  rq.t_start = 10;
  rq.t_end = 19.995;
  rq.y_group = "H";
  rq.y_trace = "v";
  const auto w = xy_plot_data(d, rq);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->len, 1000u);
  EXPECT_NEAR(w->y_min, 10, 1e-9);
  EXPECT_NEAR(w->y_max, 19.99, 1e-9);

  // A missing group, trace or y group.
  for (const auto& [group, y_trace, y_group] : {std::tuple{"X", "ay", ""}, {"G", "nope", ""}, {"G", "v", "Q"}}) {
    XYRequest bad;
    bad.group = group;
    bad.x_trace = "ax";
    bad.y_trace = y_trace;
    bad.y_group = y_group;
    EXPECT_FALSE(xy_plot_data(d, bad)) << group << " " << y_trace << " " << y_group;
  }
}

TEST(WindowStats, SamplesInsideTheWindowOnly) {
  Type_Group g;
  g.set("Time", Type_Trace(std::vector<double>{0, 1, 2, 3, 4, 5}));
  g.set("v", Type_Trace(std::vector<double>{9, 2, kNaN, 6, 4, -9}));
  Type_Data d;
  d.set("G", std::move(g));
  const Dict s = trace_window_stats(d, "G", "v", 0.5, 4);
  EXPECT_EQ(s.find("min")->as_double(), 2);
  EXPECT_EQ(s.find("max")->as_double(), 6);
  EXPECT_EQ(s.find("avg")->as_double(), 4);
  EXPECT_EQ(s.find("value_first")->as_double(), 2);
  EXPECT_EQ(s.find("value_last")->as_double(), 4);
  EXPECT_EQ(s.find("len")->as_int(), 4);
  EXPECT_EQ(s.find("len_valid")->as_int(), 3);
  EXPECT_EQ(s.find("t_start")->as_double(), 1);
  EXPECT_EQ(s.find("t_end")->as_double(), 4);

  EXPECT_TRUE(trace_window_stats(d, "G", "v", 2, 2).empty()) << "only a missing sample in the window";
  EXPECT_TRUE(trace_window_stats(d, "G", "v", 4, 1).empty()) << "reversed window";
  EXPECT_TRUE(trace_window_stats(d, "G", "w", 0, 5).empty());
  EXPECT_TRUE(trace_window_stats(d, "X", "v", 0, 5).empty());
}
