/*
 * Tests per-trace operations on a group "G": smoothing, arithmetic, searches, selection and
 * splitting, rotation, applying callables, and formula evaluation. data_with builds G from a time
 * trace and named traces. Most checks read results back as doubles and compare them with
 * expect_same, which also accepts matching NaNs. Failure paths capture standard output and the
 * logger to check exact messages, and they check that G's traces are unchanged.
 */
#include <gtest/gtest.h>

#include "expect_arrays.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "data/formula.hpp"
#include "data/group_select.hpp"
#include "data/trace_apply.hpp"
#include "data/trace_arith.hpp"
#include "data/trace_rotate.hpp"
#include "data/trace_search.hpp"
#include "data/trace_smooth.hpp"
#include "log_capture.hpp"

using namespace mv::data;
using V = std::vector<double>;

namespace {
using mv::test::expect_same;
using mv::test::kNan;

// Group "G" with "Time" and the given traces.
Type_Data data_with(V time, std::vector<std::pair<const char*, V>> traces) {
  Type_Data d;
  d["G"].set("Time", Type_Trace(std::move(time)));
  for (auto& [name, v] : traces) d["G"].set(name, Type_Trace(std::move(v)));
  return d;
}
const V& vals(const Type_Data& d, const char* t) { return d.find("G")->find(t)->f64(); }

// Fills the sample window and the optional time span for the smoothing calls.
SmoothWindow window(long i_range, std::optional<double> t_range = std::nullopt) {
  SmoothWindow w;
  w.i_range = i_range;
  w.t_range = t_range;
  return w;
}
}  // namespace

TEST(TraceSmooth, WindowClampingAndTimeSpan) {
  // Trace_Smooth returns the window it used. 10 shrinks to the length 5, and 1 grows to 3. t_range
  // 2.5 over a 1 s step prints i_range=2 and uses 3. t_range 1.4 gives 1 sample, which is too few,
  // so 0 is returned and y is a copy. A time step of 0 copies as well.
  struct Case {
    const char* what;
    V time;
    SmoothWindow window;
    long used;
    const char* line;
  } cases[] = {
      {"window above the length uses the length", {0, 1, 2, 3, 4}, window(10), 5, ""},
      {"window 1 uses 3", {0, 1, 2, 3, 4}, window(1), 3, ""},
      {"t_range to samples, halves to even", {0, 1, 2, 3, 4}, window(3, 2.5), 3, "Trace_Smooth(G, x): i_range=2\n"},
      {"t_range below two samples only copies",
       {0, 1, 2, 3, 4},
       window(3, 1.4),
       0,
       "Trace_Smooth(G, x): i_range=1\nTrace_Smooth: Samplerate to small. t_range is less then 3 samples\n"},
      {"zero sample interval only copies", {1, 1, 1, 1, 1}, window(3, 1.0), 0, ""},
  };
  for (const auto& c : cases) {
    Type_Data d = data_with(c.time, {{"x", {1, 2, 3, 4, 5}}});
    OutputCapture cap;
    EXPECT_EQ(Trace_Smooth(d, "G", "x", "y", c.window), c.used) << c.what;
    cap.finish();
    EXPECT_EQ(cap.out, c.line) << c.what;
    if (c.used == 0) expect_same(vals(d, "y"), {1, 2, 3, 4, 5}, c.what);
    expect_same(vals(d, "x"), {1, 2, 3, 4, 5}, "input kept");
  }
  Type_Data d = data_with({0, 1, 2, 3, 4}, {{"x", {1, 2, 3, 4, 5}}, {"n", {1, kNan, 3, 3, 3}}});
  Trace_Smooth(d, "G", {}, {}, window(1));  // every trace but "Time", in place, window 3
  // Window 3 averages each sample with its neighbours, repeating the edge sample at each end: (1 +
  // 1 + 2) / 3 = 4/3 and (4 + 5 + 5) / 3 = 14/3.
  expect_same(vals(d, "x"), {4.0 / 3, 2, 3, 4, 14.0 / 3}, "all traces");
  // A NaN stays NaN and is left out of its neighbours' means. Sample 0 averages 1 and 1, and
  // sample 2 averages 3 and 3.
  expect_same(vals(d, "n"), {1, kNan, 3, 3, 3}, "invalid samples stay invalid");
  expect_same(vals(d, "Time"), {0, 1, 2, 3, 4}, "time untouched");
  EXPECT_THROW(Trace_Smooth(d, "G", "missing"), DataError);

  Type_Data m = data_with({0, 1, 2, 3}, {{"x", {5, 1, 4, 2}}});
  // Window 3 gives the median of 5, 1, 4 at sample 1, which is 4, and of 1, 4, 2 at sample 2,
  // which is 2.
  EXPECT_EQ(Trace_Smooth_Median(m, "G", "x", "med"), 3);
  expect_same(vals(m, "med"), {1, 4, 2, 2}, "median");
  OutputCapture cap;
  EXPECT_EQ(Trace_Smooth_Median(m, "G", "nope"), 0);
  // t_range 1.5 over a 1 s step is under three samples, so box is only a copy of x and 0 is
  // returned.
  EXPECT_EQ(Trace_Smooth_Box(m, "G", "x", "box", window(3, 1.5)), 0);
  cap.finish();
  EXPECT_NE(cap.log.find("Trace_Smooth_func: Trace not found: G::nope"), std::string::npos) << cap.log;
  EXPECT_EQ(cap.out, "Trace_Smooth_func: Samplerate to small. t_range is less then 3 samples\n");
  expect_same(vals(m, "box"), {5, 1, 4, 2}, "copied");
}

TEST(TraceArith, DeltaIntegralDerivativeAndChecks) {
  Type_Data d = data_with({0, 1, 1, 3}, {{"a", {1, 4, kNan, 6}}, {"b", {2, 2, 2, 2}}, {"c", {0, 1, 3, 3}}});
  // Differences of consecutive samples, with 0 at the start. The NaN spoils both differences that
  // touch it.
  EXPECT_EQ(Trace_Delta(d, "G", "a", "da"), mv::Value(1.0));
  expect_same(vals(d, "da"), {0, 3, kNan, kNan}, "delta");
  // The constant 2 is integrated over time steps of 1, 0 and 2, giving 0, 2, 2, 6.
  Trace_Integrate(d, "G", "b", "ib");
  expect_same(vals(d, "ib"), {0, 2, 2, 6}, "integral");
  // c rises by 1, 2 and 0 over time steps of 1, 0 and 2. That gives 1, then 0 where the step is 0,
  // then 0.
  Trace_Derivative(d, "G", {"c", "b"}, {"dc", "db"});
  expect_same(vals(d, "dc"), {0, 1, 0, 0}, "zero time step gives 0");
  expect_same(vals(d, "db"), {0, 0, 0, 0}, "");
  // 2 + c + c gives {2, 4, 8, 8}.
  Trace_Add(d, "G", "b", {"c", "c"}, "sum");
  expect_same(vals(d, "sum"), {2, 4, 8, 8}, "b plus every listed trace");
  // c = 0 is below the threshold 0.5 and gets -1. Elsewhere b / c gives 2, 2/3 and 2/3.
  Trace_Devide(d, "G", "b", "c", "q", 0.5, -1);
  expect_same(vals(d, "q"), {-1, 2, 2.0 / 3, 2.0 / 3}, "below threshold gets the value");
  EXPECT_THROW(Trace_Sub(d, "G", "b", "missing"), DataError);

  Type_Data e;
  e["G"].set("x", Type_Trace());
  // A trace with no samples gives a null value rather than throwing.
  EXPECT_TRUE(Trace_Delta(e, "G", "x").is_null()) << "empty trace returns null";

  const Type_Data before = d;
  OutputCapture cap;
  // All four calls fail. Only Trace_Limit writes to standard output; the others log warnings.
  EXPECT_FALSE(Trace_Scale(d, "G", "nope", 2.0));
  EXPECT_FALSE(Trace_Limit(d, "G", "b", std::nullopt, std::nullopt));
  EXPECT_FALSE(Trace_RemoveStartOffset(d, "H", "b"));
  EXPECT_FALSE(Trace_OffsetCorrection(d, "G", "nope"));
  cap.finish();
  EXPECT_EQ(cap.out, "Trace_Limit: Error - No Limit given\n");
  for (const char* line :
       {"Warning - Trace_Scale: G::nope not found", "Warning - Trace_RemoveStartOffset: Group H does not exist",
        "Trace_OffsetCorrection: Group or Trace not found 'Data[G][nope]'"})
    EXPECT_NE(cap.log.find(line), std::string::npos) << line << "\n" << cap.log;
  EXPECT_EQ(d.find("G")->keys(), before.find("G")->keys());
  expect_same(vals(d, "b"), vals(before, "b"), "unchanged");

  // Pairwise into new names: c * 2 + 1 turns 0, 1, 3 into 1, 3, 7.
  ASSERT_TRUE(Trace_Scale(d, "G", {"b", "c"}, 2.0, 1.0, {"b2", "c2"}));
  expect_same(vals(d, "c2"), {1, 3, 7, 7}, "scaled pairwise");
  // Only a lower limit of 2 is given: 1 is raised to 2, larger values and NaN are kept.
  ASSERT_TRUE(Trace_Limit(d, "G", "a", 2.0, std::nullopt, "lim"));
  expect_same(vals(d, "lim"), {2, 4, kNan, 6}, "lower limit only, NaN stays");
  EXPECT_EQ(Trace_OffsetCorrection(d, "G", "c", -1, {}, "oc"), 4.0 / 3);
  // The correction c_CORR is linear in time from c's first value 0 to its last value 3, so it
  // equals the times {0, 1, 1, 3}. Subtracting it from c gives {0, 0, 2, 0}.
  Trace_FitStartEnd(d, "G", "c", 0, 0, "fit");
  expect_same(vals(d, "fit"), {0, 0, 2, 0}, "starts and ends at 0");
  expect_same(vals(d, "c_CORR"), {0, 1, 1, 3}, "the line stays as _CORR");
}

TEST(TraceSearch, ExtremaAltitudeOutliers) {
  Type_Data d = data_with({0, 1, 2, 3, 4}, {{"v", {0, 1, 3, 2, 5}}, {"alt", {100, 100.5, 101.5, 101, 99}}});
  const Type_Group& g = *d.find("G");
  struct NextCase {
    double mindelta;
    int dir;
    double t_start;
    IndexValue want;
  } next_cases[] = {{0, 1, 0, {2, 3}}, {2, 1, 0, {0, 5}}, {0, -1, 4, {4, 5}}};
  for (const auto& c : next_cases)
    EXPECT_EQ(Trace_FindNextMaximum(g, "v", c.t_start, c.mindelta, c.dir), c.want) << c.mindelta << " " << c.dir;
  // Searching forward from t 2, the next minimum is index 3 with value 2.
  EXPECT_EQ(Trace_FindNextMinimum(g, "v", 2, 0, 1), (IndexValue{3, 2}));
  // Only interior samples count. Index 2 (value 3) is above both neighbours and index 3 (value 2)
  // below both, while the end value 5 counts as neither.
  EXPECT_EQ(Trace_FindExtrema(d, "G", "v", Extremum::Greater), (std::vector<std::size_t>{2}));
  EXPECT_EQ(Trace_FindExtrema(d, "G", "v", Extremum::Less), (std::vector<std::size_t>{3}));
  // Between t 1 and t 4, the lowest value is 1 at index 1.
  EXPECT_EQ(Trace_FindMinimum(g, "v", 1, 4), (IndexValue{1, 1}));
  EXPECT_EQ(Trace_FindFirst(d, "G", "v", [](double x) { return x > 2; }), 2u);
  EXPECT_FALSE(Trace_FindFirst(d, "G", "v", [](double x) { return x > 9; }));
  const TimeValue best = Trace_Find_CmpFunc(g, "v", 0, 4, [](double c, double b) { return c > b; });
  EXPECT_EQ(best.time, 2) << "the sample at t_end is not examined";
  // The samples at times 1, 2 and 3 average (1 + 3 + 2) / 3 = 2, so the sample at t_end 4 is left
  // out.
  EXPECT_DOUBLE_EQ(Trace_getAvg(d, "G", "v", 1.0, 4.0), 2.0);
  OutputCapture cap;
  // A filter that refuses every sample leaves nothing to average, so the result is NaN and a line
  // is printed.
  EXPECT_TRUE(
      std::isnan(Trace_getAvg(d, "G", "v", std::nullopt, std::nullopt, [](double, std::size_t) { return false; })));
  cap.finish();
  EXPECT_EQ(cap.out, "Trace_GetAVG: no values were counted - returning nan\n");

  // With a band of 1, the rise of 0.5 is ignored. 101.5 is 1.5 above the reference 100 and counts,
  // then becomes the new reference. 101 is only 0.5 below it, and 99 is 2.5 below and counts.
  Trace_Altitude_Traveled(d, "G", "alt", "climb", 1);
  expect_same(vals(d, "climb"), {0, 0, 1.5, 0, -2.5}, "dead band");
  // The per-sample reference is left in the group as tmp2.
  expect_same(vals(d, "tmp2"), {100, 100, 101.5, 101.5, 99}, "reference per sample");

  Type_Data o = data_with({0, 1, 2, 3}, {{"x", {1, 2, kNan, 1}}});
  EXPECT_EQ(Trace_RemoveAusreisser(o, "G", "x"), (std::vector<std::size_t>{0, 1, 2, 3}))
      << "NaN makes every sample an outlier";
  Type_Data p = data_with({0, 1, 2, 3, 4, 5}, {{"x", {1, 1, 1, 1, 1, 50}}});
  // Only the sample with value 50 is reported, and with the last argument true it is deleted from
  // G's traces.
  EXPECT_EQ(Trace_RemoveAusreisser(p, "G", "x", 2, true), (std::vector<std::size_t>{5}));
  expect_same(vals(p, "Time"), {0, 1, 2, 3, 4}, "deleted from every trace");
}

TEST(GroupSelect, SplitByValueAndDownSample) {
  Type_Data d = data_with({0, 1, 2}, {{"ID", {1, 2, 1}}, {"v", {10, 20, 30}}});
  // Samples are split into one group per ID value, named by the value, and the ID trace is left
  // out.
  const GroupMap parts = Group_Split_ByTraceValue(*d.find("G"), "ID");
  EXPECT_EQ(parts.keys(), (Names{"1", "2"}));
  expect_same(parts.find("1")->find("v")->to_doubles(), {10, 30}, "samples 0 and 2");
  EXPECT_FALSE(parts.find("1")->contains("ID"));
  // The group-name callback drops value 2 by returning nullopt. The trace-name callback renames v
  // to w, and its empty result leaves Time under its own name.
  const GroupMap named = Group_Split_ByTraceValue(
      *d.find("G"), "ID",
      [](const mv::Value& v) -> std::optional<std::string> {
        if (v.as_double() == 2) return std::nullopt;
        return "same";
      },
      [](const mv::Value&, const std::string& t) { return t == "v" ? std::string("w") : std::string(); });
  EXPECT_EQ(named.keys(), (Names{"same"}));
  EXPECT_EQ(named.find("same")->keys(), (Names{"Time", "w"}));

  // Each part's v becomes v_<ID> in M, on the time of the first part (0 and 2). Part 2 has only
  // the sample 20, which is held across both times.
  Group_SplitMerge_ByTraceValue(d, "G", "ID", "M");
  EXPECT_EQ(d.find("M")->keys(), (Names{"Time", "v_1", "v_2"}));
  expect_same(vals(d, "Time"), {0, 1, 2}, "input group kept with GROUP_NEW");
  expect_same(d.find("M")->find("v_2")->f64(), {20, 20}, "held on the first part's time");

  OutputCapture cap;
  // A kernel of even length is refused before the group is changed.
  EXPECT_FALSE(Group_DownSample_x2(d, "G", {1, 1}));
  cap.finish();
  EXPECT_EQ(cap.out, "Group_DownSample_x2: Error - Kernel Length must be uneven\n");
  Type_Data s = data_with({0, 1, 2, 3, 4}, {{"v", {0, 4, 8, 4, 0}}});
  // The kernel 1, 2, 1 over 4 is applied at every second sample, with the ends clamped: (0 + 0 +
  // 4) / 4 = 1, (4 + 16 + 4) / 4 = 6 and (4 + 0 + 0) / 4 = 1.
  ASSERT_TRUE(Group_DownSample_x2(s, "G"));
  expect_same(vals(s, "Time"), {0, 2, 4}, "");
  expect_same(vals(s, "v"), {1, 6, 1}, "kernel 1 2 1 with clamped ends");
  // The weights are 1, 4, 6, 4, 1 divided by 16.
  expect_same(getSampleKernel(), {0.0625, 0.25, 0.375, 0.25, 0.0625}, "binomial kernel");

  Type_Data r = data_with({0, 1, 1, 2, 2}, {{"u", {1, 1, 2, 2, 3}}});
  // Only the first sample of each repeated time is kept, so u keeps indices 0, 1 and 3.
  Group_Remove_ZeroTdelta_Samples(r, "G");
  expect_same(vals(r, "u"), {1, 1, 2}, "repeated times removed");
  Type_Data e = data_with({0, 1, 2, 3, 4}, {{"u", {1, 1, 2, 2, 3}}});
  // E keeps the first sample plus each change of u, which is indices 0, 2 and 4. O keeps only the
  // changes, 2 and 4.
  Group_Remove_Equal_Value(e, "G", "u", "E");
  Group_Remove_OverSampling(e, "G", "u", "O");
  expect_same(e.find("E")->find("Time")->f64(), {0, 2, 4}, "first plus changes");
  expect_same(e.find("O")->find("Time")->f64(), {2, 4}, "changes only");
}

TEST(GroupSelect, ProgressAndStandStill) {
  Type_Data d;
  d["GPS_Speed"].set("Time", Type_Trace(V{0, 1, 2, 3}));
  d["GPS_Speed"].set("Velocity", Type_Trace(V{0, 0.5, 2, 2}));
  d["Other"].set("Time", Type_Trace(V{0, 1.5, 3}));
  Data_AddProgressTrace(d, "GPS_Speed");
  // Distance integrated from the velocity: 0, 0.25, 1.5, 3.5.
  expect_same(d.find("GPS_Speed")->find("Progress")->f64(), {0, 0.25 / 3.5, 1.5 / 3.5, 1}, "progress");
  EXPECT_FALSE(d.find("GPS_Speed")->contains("tmp")) << "scratch distance removed";
  // Other's time 1.5 lies halfway between progress 0.25/3.5 and 1.5/3.5, giving 0.875/3.5 = 0.25.
  expect_same(d.find("Other")->find("Progress")->f64(), {0, 0.25, 1}, "resampled into the other group");

  Type_Data z = d;
  // The start is found at t 2. Each group is cut there and, with Zero_Time, shifted by -2. Other
  // starts from its sample closest to 2, which is 1.5.
  EXPECT_EQ(Data_RemoveStartStandStill(z, {.Zero_Time = true}), 2.0);
  expect_same(z.find("GPS_Speed")->find("Time")->f64(), {0, 1}, "");
  expect_same(z.find("Other")->find("Time")->f64(), {-0.5, 1}, "closest sample to 2 is 1.5");
  // Velocity never reaches 5, so no start is found and the call throws.
  EXPECT_THROW(Data_RemoveStartStandStill(d, {.PARAM_THRESHOLD_SPEED = 5}), DataError);
  d["Bare"].set("Time", Type_Trace(V{0, 1}));
  // Bare has no velocity to integrate, so the call throws.
  EXPECT_THROW(Group_CreateProgressTrace(d, "Bare"), DataError);
}

TEST(TraceRotate, PlaneAndSpace) {
  const double q = std::numbers::pi / 2;
  Type_Data d = data_with({0, 1}, {{"x", {1, 0}}, {"y", {0, 1}}, {"a", {q, 90}}, {"z", {0, 0}}});
  // The angle q rotates (1, 0) to (0, 1). Only the first sample is checked, since its angle is
  // given in radians.
  Trace_Rotate2D(d, "G", "x", "y", "a", "rx", "ry");
  EXPECT_NEAR(vals(d, "rx")[0], 0, 1e-15);
  EXPECT_NEAR(vals(d, "ry")[0], 1, 1e-15);
  Trace_rotateVector_ByConstant(d, "G", "x", "y", q, "cx", "cy");
  EXPECT_NEAR(vals(d, "cx")[1], -1, 1e-15) << "(0, 1) turned a quarter is (-1, 0)";
  Type_Data deg = data_with({0}, {{"x", {1}}, {"y", {0}}, {"a", {90}}});
  // With the degree flag set, 90 is a quarter turn. Empty output names write the result back into
  // x and y.
  Trace_Rotate2D(deg, "G", "x", "y", "a", {}, {}, true);
  EXPECT_NEAR(vals(deg, "y")[0], 1, 1e-15) << "degrees";
  // About x by 90 degrees then about z by 90 degrees: (0, 1, 0) -> (0, 0, 1) -> (0, 0, 1);
  // (1, 0, 0) -> (1, 0, 0) -> (0, 1, 0).
  Trace_Rotate3D(d, "G", "x", "y", "z", {.TRACE_ANGLE_X = 90.0, .TRACE_ANGLE_Z = 90.0, .angle_in_degree = true}, "X",
                 "Y", "Z");
  expect_same(vals(d, "X"), {0, 0}, "");
  expect_same(vals(d, "Y"), {1, 0}, "");
  expect_same(vals(d, "Z"), {0, 1}, "");

  Type_Data geo;
  geo["GPS_Position"].set("Posi_lat", Type_Trace(V{48.0, 48.001}));
  geo["GPS_Position"].set("Posi_lon", Type_Trace(V{11.0, 11.0}));
  // The first position becomes the origin, and Posi_X holds each position's distance north of it.
  const auto origin = Group_GeoLocation_to_Plane(geo);
  EXPECT_EQ(origin.lat, 48.0);
  const V& x = geo.find("GPS_Position")->find("Posi_X")->f64();
  EXPECT_EQ(x[0], 0);
  EXPECT_NEAR(x[1], 6365684.0 * 0.001 * std::numbers::pi / 180, 0.01) << "north in metres";
  geo.find("GPS_Position")->erase("Posi_lat");
  // Latitude is rebuilt from the plane coordinates and the returned origin.
  Group_Plane_to_GeoLocation(geo, "GPS_Position", origin);
  expect_same(geo.find("GPS_Position")->find("Posi_lat")->f64(), {48.0, 48.001}, "round trip");
}

TEST(TraceApply, CallablesOverSamples) {
  Type_Data d = data_with({0, 1, 2}, {{"a", {1, 2, 3}}, {"b", {10, 20, 30}}});
  Trace_ApplyFunc(
      d, "G", "a", [](double v) { return v * v; }, "sq");
  expect_same(vals(d, "sq"), {1, 4, 9}, "");
  Trace_ApplyFunc_ValueIndex(d, "G", {"a", "b"}, [](std::size_t i, double v) { return v + static_cast<double>(i); },
                             {"ai", "bi"});
  expect_same(vals(d, "bi"), {10, 21, 32}, "pairwise");
  // For the first sample the previous value is NaN, which the lambda maps to -1.
  Trace_ApplyFuncPrev(
      d, "G", "a", [](double p, double v) { return std::isnan(p) ? -1 : v - p; }, "dp");
  expect_same(vals(d, "dp"), {-1, 1, 1}, "");
  // With update_while_running, p is the previous result instead of the previous input, so this
  // gives the running sum 1, 3, 6.
  Trace_ApplyFuncPrev(
      d, "G", "a", [](double p, double v) { return std::isnan(p) ? v : p + v; }, "run", true);
  expect_same(vals(d, "run"), {1, 3, 6}, "previous result with update_while_running");
  // The state starts at 100 and grows by 1 per sample. Outputs are 1 + 100, 2 + 101 and 3 + 102,
  // and the state trace holds the value after each step.
  Trace_ApplyFunc_State(
      d, "G", "a",
      [](double v, double s) {
        return std::pair{v + s, s + 1};
      },
      "st", {100.0}, "state");
  expect_same(vals(d, "st"), {101, 103, 105}, "");
  expect_same(vals(d, "state"), {101, 102, 103}, "state after each sample");
  // The missing second trace is read as NaN, so m is a copy of a.
  Trace_ApplyFunc2Trace(
      d, "G", "a", "missing", [](double x, double y) { return std::isnan(y) ? x : 0; }, "m");
  expect_same(vals(d, "m"), {1, 2, 3}, "missing input counts as NaN");
  // One call fills two outputs per sample from both inputs: s = a + b and p = a * b.
  Trace_ApplyFuncMultiTrace(d, "G", {"a", "b"}, {"s", "p"}, [](std::span<const double> in, std::span<double> out) {
    out[0] = in[0] + in[1];
    out[1] = in[0] * in[1];
  });
  expect_same(vals(d, "p"), {10, 40, 90}, "");
  // The last argument true leaves only the generated trace in G. The mutable lambda's counter
  // carries over from one sample to the next.
  Trace_ApplyFuncMultiTraceDataGen(
      d, "G", {"a"}, {"count"}, [n = 0.0](std::span<const double>, std::span<double> out) mutable { out[0] = ++n; },
      true);
  EXPECT_EQ(d.find("G")->keys(), (Names{"count"}));
  expect_same(vals(d, "count"), {1, 2, 3}, "generator keeps its state");
}

// trace_apply_formula returns nothing on success and an error string on failure. x and y are bound
// to the listed traces in order.
TEST(Formula, SafeEvaluation) {
  Type_Data d = data_with({0, 1, 2}, {{"A", {1, 2, 3}}, {"B", {4, 5, 6}}});
  // ** binds right to left and tighter than unary minus. -x**2 + 2**-1 at x = 1 is -1 + 0.5, and
  // 2**3**2 is 2**9 = 512, divided by 1e2 gives 5.12.
  struct Case {
    const char* formula;
    NameList traces;
    V want;
  } ok_cases[] = {
      {"x*y", {"A", "B"}, {4, 10, 18}},
      {"-x**2 + 2**-1", "A", {-0.5, -3.5, -8.5}},
      {"2**3**2 / 1e2", "A", {5.12, 5.12, 5.12}},
      {"sqrt(y) + log10(100) - (x - .5)", {"A", "B"}, {3.5, 2 + std::sqrt(5) - 1.5, std::sqrt(6) - 0.5}},
  };
  for (const auto& c : ok_cases) {
    EXPECT_FALSE(trace_apply_formula(d, "G", c.traces, c.formula, "P")) << c.formula;
    expect_same(vals(d, "P"), c.want, c.formula);
  }
  // Besides unknown names and syntax, a formula is rejected when it uses y with only one trace
  // bound. It is also rejected when any sample leaves the real domain or divides by zero: log(0)
  // at x = 1, 2 / 0 at x = 2, and a negative base to the power 0.5.
  const char* rejected[] = {"system(x)",   "__import__('os')",
                            "x.real",      "x; y",
                            "x // y",      "x if y else 1",
                            "sqrt(x, y)",  "+x",
                            "sqrt",        "1x",
                            "y",           "log(x - 1)",
                            "x / (x - 2)", "(-x) ** 0.5",
                            "((((x",       ""};
  for (const char* f : rejected) {
    const Type_Data before = d;
    const auto err = trace_apply_formula(d, "G", "A", f, "Q");
    ASSERT_TRUE(err) << f;
    // Every refusal starts with the same prefix, and Q is never created.
    EXPECT_EQ(err->rfind("invalid function syntax '", 0), 0u) << *err;
    EXPECT_FALSE(d.find("G")->contains("Q")) << f;
  }
  // An empty new name is refused with an error.
  EXPECT_TRUE(trace_apply_formula(d, "G", "A", "x", ""));
  EXPECT_THROW(trace_apply_formula(d, "G", "nope", "x", "Q"), DataError);
  // Formulas that are too long or nested too deep return an error string instead of throwing.
  std::string deep(5000, '(');
  EXPECT_TRUE(trace_apply_formula(d, "G", "A", deep, "Q")) << "too long";
  std::string nested = std::string(200, '(') + "x" + std::string(200, ')');
  EXPECT_TRUE(trace_apply_formula(d, "G", "A", nested, "Q")) << "too deep";
}
