/*
 * Tests get_plot_data, which cuts a time window from one group, brings the requested y traces onto
 * that group's x positions and reduces them to a count or spacing. Modes cover interpolation,
 * nearest sample and min/max/avg chunks; the result holds float vectors, with one x per y where
 * positions differ and one shared x otherwise. In each case tested, bad input yields empty vectors
 * rather than an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "store/logfile_data.hpp"

using namespace mv;
using namespace mv::store;
using mv::data::Type_Data;
using mv::data::Type_Group;
using mv::data::Type_Trace;

namespace {

// Group "G": Time = i * dt, "y" = sin, "z" = cos, "k" = y as float samples.
Type_Data make_data(std::size_t n, double dt = 0.01) {
  std::vector<double> t(n), y(n), z(n);
  std::vector<float> k(n);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = static_cast<double>(i) * dt;
    y[i] = std::sin(t[i]);
    z[i] = std::cos(3 * t[i]);
    k[i] = static_cast<float>(y[i]);
  }
  Type_Group g;
  g.set("Time", Type_Trace(std::move(t)));
  g.set("y", Type_Trace(std::move(y)));
  g.set("z", Type_Trace(std::move(z)));
  g.set("k", Type_Trace(std::move(k)));
  Type_Data d;
  d.set("G", std::move(g));
  return d;
}

PlotRequest req(std::string y = "y") {
  PlotRequest rq;
  rq.group = "G";
  rq.x_trace = "Time";
  rq.y_traces = {std::move(y)};
  return rq;
}

}  // namespace

TEST(PlotData, CountsAndLimits) {
  const Type_Data big = make_data(50'000);
  PlotRequest rq = req();
  rq.sample_count = 1000;
  // 1000 points span 0 to 499.99 with the first and last times as end points; between samples y is
  // interpolated, so point 500 matches sin of its x.
  PlotData pd = get_plot_data(big, rq);
  ASSERT_EQ(pd.x.size(), 1u);
  ASSERT_EQ(pd.x[0].size(), 1000u);
  ASSERT_EQ(pd.y[0].size(), 1000u);
  EXPECT_FLOAT_EQ(pd.x[0].front(), 0.0f);
  EXPECT_FLOAT_EQ(pd.x[0].back(), 499.99f);
  EXPECT_NEAR(pd.y[0][500], std::sin(pd.x[0][500]), 1e-4);

  const Type_Data small = make_data(600);
  rq = req();
  rq.sample_count_limit = 1000;
  // A limit of 1000 is above the 600 samples, so they come back unreduced, each double cast to
  // float.
  pd = get_plot_data(small, rq);
  const auto& y = small.find("G")->find("y")->f64();
  ASSERT_EQ(pd.y[0].size(), 600u);
  for (std::size_t i = 0; i < 600; ++i) ASSERT_EQ(pd.y[0][i], static_cast<float>(y[i]));

  // A limit below the sample count reduces; nearest mode takes real samples.
  rq.sample_count_limit = 100;
  rq.sample_mode = SAMPLE_MODE_NEAREST;
  pd = get_plot_data(small, rq);
  ASSERT_EQ(pd.x[0].size(), 100u);
  for (std::size_t i = 0; i < 100; ++i) {
    // Each x is a real sample time, so x / 0.01 rounded gives its index; e.g. x 0.37 maps to
    // sample 37.
    const auto j = static_cast<std::size_t>(std::lround(pd.x[0][i] / 0.01));
    ASSERT_EQ(pd.y[0][i], static_cast<float>(y[j]));
  }

  // A spacing alone: int((te - ts) / dt) grid points.
  rq = req();
  rq.dt = 0.5;
  // Time runs 0 to 5.99, and int(5.99 / 0.5) = int(11.98) = 11.
  EXPECT_EQ(get_plot_data(small, rq).x[0].size(), 11u);
  rq.sample_mode = SAMPLE_MODE_MINMAXAVG;  // needs a count
  EXPECT_TRUE(get_plot_data(small, rq).empty());
}

TEST(PlotData, MinMaxAvgChunks) {
  const Type_Data d = make_data(10'000);
  struct Case {
    std::size_t count;
    std::size_t min_pts, max_pts;
  };
  // The bounds fit count / 3 chunks of one to three points each: 100 gives 33 chunks and 33 to 99
  // points, 3 gives one chunk, and 2 gives none and so an empty result.
  for (const Case c : {Case{100, 33, 99}, Case{3, 1, 3}, Case{2, 0, 0}}) {
    PlotRequest rq = req();
    rq.sample_mode = SAMPLE_MODE_MINMAXAVG;
    rq.sample_count = c.count;
    const PlotData pd = get_plot_data(d, rq);
    if (c.max_pts == 0) {
      EXPECT_TRUE(pd.empty() && pd.x.empty()) << c.count;
      continue;
    }
    ASSERT_EQ(pd.x.size(), 1u);
    EXPECT_GE(pd.y[0].size(), c.min_pts) << c.count;
    EXPECT_LE(pd.y[0].size(), c.max_pts) << c.count;
    EXPECT_EQ(pd.x[0].size(), pd.y[0].size());
  }
}

TEST(PlotData, SeveralTracesInMinMaxAvgKeepTheirOwnPositions) {
  Type_Data d = make_data(10'000);
  d["G"].set("c", Type_Trace(std::vector<double>(10'000, 1.0)));
  PlotRequest rq = req();
  rq.y_traces = {"y", "c", "k"};
  rq.y_is_list = true;
  rq.sample_mode = SAMPLE_MODE_MINMAXAVG;
  rq.sample_count = 30;
  // The sine gives three points in each of 10 chunks; the constant trace, whose min, max and avg
  // coincide, gives one per chunk, so each trace needs its own x.
  const PlotData pd = get_plot_data(d, rq);
  ASSERT_EQ(pd.y.size(), 3u);
  ASSERT_EQ(pd.x.size(), 3u);  // the constant trace keeps only its medians
  EXPECT_EQ(pd.y[1].size(), 10u);
  EXPECT_EQ(pd.y[0].size(), 30u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(pd.x[k].size(), pd.y[k].size());
  // With the flag set the value is a list of the x lists and the y lists, and the float trace k
  // comes back as an F32 array.
  const Value v = plot_data_to_value(pd, true);
  EXPECT_EQ(v.as_list()[0].as_list().size(), 3u);
  EXPECT_EQ(v.as_list()[1].as_list()[2].as_array().type, ElemType::F32);

  rq.y_traces = {"y", "y"};
  EXPECT_EQ(get_plot_data(d, rq).x.size(), 1u);  // same positions: one shared x
}

TEST(PlotData, MissingInputsGiveNothing) {
  Type_Data d = make_data(100);
  d.set("Empty", Type_Group{});
  d["Empty"].set("Time", Type_Trace(std::vector<double>{}));
  d["Empty"].set("y", Type_Trace(std::vector<double>{}));
  struct Case {
    const char* what;
    std::function<void(PlotRequest&)> edit;
  };
  // G spans times 0 to 0.99, so a window from 5 or up to -1 holds no sample. One missing trace
  // among several empties the whole result, and the last case drops the limit so a spacing of
  // 1e-12 would ask for about 1e12 points.
  const Case cases[] = {
      {"missing y", [](PlotRequest& r) { r.y_traces = {"nope"}; }},
      {"one of several missing",
       [](PlotRequest& r) {
         r.y_traces = {"y", "nope"};
       }},
      {"missing x", [](PlotRequest& r) { r.x_trace = "nope"; }},
      {"missing group", [](PlotRequest& r) { r.group = "nope"; }},
      {"missing y group", [](PlotRequest& r) { r.y_group = "nope"; }},
      {"empty group", [](PlotRequest& r) { r.group = "Empty"; }},
      {"window after the group", [](PlotRequest& r) { r.t_start = 5.0; }},
      {"window before the group", [](PlotRequest& r) { r.t_end = -1.0; }},
      {"unknown mode", [](PlotRequest& r) { r.sample_mode = 7; }},
      {"absurd spacing", [](PlotRequest& r) { r.sample_count_limit.reset(), r.dt = 1e-12; }},
  };
  for (const auto& c : cases) {
    PlotRequest rq = req();
    // The limit is set first, so each case changes one field of an otherwise valid request.
    rq.sample_count_limit = 50;
    c.edit(rq);
    const PlotData pd = get_plot_data(d, rq);
    EXPECT_TRUE(pd.x.empty() && pd.y.empty()) << c.what;
    EXPECT_EQ(plot_data_to_value(pd, false), Value(List{List{}, List{}})) << c.what;
  }
}

TEST(PlotData, WindowsAndOtherYGroup) {
  Type_Data d = make_data(1000);  // Time 0 .. 9.99
  Type_Group b;
  b.set("Time", Type_Trace(std::vector<double>{0, 10}));
  b.set("ramp", Type_Trace(std::vector<double>{0, 100}));
  d.set("B", std::move(b));
  LogFileData ld(std::move(d));
  const Dict before = ld.getDataStructure();

  PlotRequest rq = req();
  rq.t_start = 2.004;
  rq.t_end = 3.0;
  PlotData pd = ld.getPlotData(rq);
  // 2.004 lies between sample 200 (2.00) and sample 201 (2.01); the window reaches back to sample
  // 200, and both ends are included.
  ASSERT_EQ(pd.x[0].size(), 101u);  // samples 200 .. 300, both included
  EXPECT_FLOAT_EQ(pd.x[0].front(), 2.0f);
  EXPECT_FLOAT_EQ(pd.x[0].back(), 3.0f);

  // y from group B is moved onto G's times before the reduction.
  rq.y_group = "B";
  rq.y_traces = {"ramp"};
  // The window 2.004 to 3.0 still holds. ramp runs 0 to 100 over times 0 to 10, so on G's times it
  // equals 10 times x.
  rq.sample_count = 11;
  pd = ld.getPlotData(rq);
  ASSERT_EQ(pd.y[0].size(), 11u);
  for (std::size_t i = 0; i < 11; ++i) EXPECT_NEAR(pd.y[0][i], 10.0 * pd.x[0][i], 1e-3);

  // Sample index as time and x.
  rq = req();
  // Without a time or x trace the sample index serves as both, so the window 10 to 12 picks
  // indices 10, 11 and 12.
  rq.time_trace.reset();
  rq.x_trace.reset();
  rq.t_start = 10;
  rq.t_end = 12;
  pd = ld.getPlotData(rq);
  EXPECT_EQ(pd.x[0], (std::vector<float>{10, 11, 12}));

  // Plotting through LogFileData adds nothing to the stored data.
  EXPECT_EQ(Value(ld.getDataStructure()), Value(before));
}

// Single-sample spikes in a long smooth trace must survive an overview reduction.
TEST(PlotData, SpikesSurviveMinMaxAvgOverTenMillionSamples) {
  const std::size_t n = 10'000'000;
  Type_Data d = make_data(n, 0.001);
  // f64_inplace gives a writable view, so the spikes land in the data itself.
  const std::span<double> y = d["G"].find("y")->f64_inplace();
  const std::size_t spikes[] = {1'234'567, 5'000'001, 9'999'998};
  y[spikes[0]] = 50;
  y[spikes[1]] = -40;
  y[spikes[2]] = 30;
  PlotRequest rq = req();
  rq.sample_mode = SAMPLE_MODE_MINMAXAVG;
  rq.sample_count = 3000;
  // Thousands of samples fall into each output point here; min and max per chunk keep every spike,
  // even the one two samples from the end, and since sin never exceeds 1, 50 is the top.
  const PlotData pd = get_plot_data(d, rq);
  ASSERT_LE(pd.y[0].size(), 3000u);
  const auto& out = pd.y[0];
  EXPECT_NE(std::find(out.begin(), out.end(), 50.0f), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), -40.0f), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), 30.0f), out.end());
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 50.0f);
}
