/*
 * Runs the inertial navigation on a fixed grid. An "INS" group is built from the accelerometer and
 * gyroscope samples, the reference traces of "VDY_Ref" are sampled onto it, start values and
 * blending weights are chosen, and a per-sample step (Nav_Step or its side-slip variant) is run,
 * with its outputs and error traces stored. Process_Nav_INS fixes the order: group creation,
 * reference construction and renaming, an optional caller hook, reference sampling, start values,
 * weights, calculation, analysis. Weights come from per-logger low-pass cutoffs unless parameters
 * override them, and per-sample enable flags zero them.
 */
#include "processing/nav_ins.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "geo/constants.hpp"
#include "geo/help_math.hpp"
#include "geo/signal.hpp"
#include "geo/smoothing.hpp"
#include "processing/gps_arrays.hpp"
#include "processing/nav_arrays.hpp"
#include "processing/nav_reference.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

using data::Type_Data;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view INS = data::GROUP_INS;
constexpr std::string_view REF = data::GROUP_VDY_REF;

// The first three come from the accelerometer group and the last three from the gyro group;
// CreateGroup relies on this order through k < 3.
constexpr std::array<std::string_view, 6> kSensorIn = {"AccelX", "AccelY", "AccelZ", "GyroX", "GyroY", "GyroZ"};
constexpr std::array<std::string_view, 5> kEnableFlags = {"Enable_Ref_Velocity", "Enable_Ref_Roll", "Enable_Ref_Pitch",
                                                          "Enable_Ref_Yaw", "Enable_Ref_Posi"};

// "VDY_Ref" trace -> "INS" reference trace.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kRefMap = {{
    {"Accel_longitudinal", "AccelX_hor_ref"},
    {"Accel_lateral", "AccelY_hor_ref"},
    {"Yaw_Rate", "GyroZ_hor_ref"},
    {"Vel_X_hor", "Vel_X_hor_ref"},
    {"Vel_Y_hor", "Vel_Y_hor_ref"},
    {"Vel_Z_hor", "Vel_Z_hor_ref"},
    {"Vel_X_nav", "Vel_X_nav_ref"},
    {"Vel_Y_nav", "Vel_Y_nav_ref"},
    {"Vel_Z_nav", "Vel_Z_nav_ref"},
    {"Posi_X_nav", "Posi_X_nav_ref"},
    {"Posi_Y_nav", "Posi_Y_nav_ref"},
    {"Posi_Z_nav", "Posi_Z_nav_ref"},
    {"Posi_lat_geo", "Posi_lat_geo_ref"},
    {"Posi_lon_geo", "Posi_lon_geo_ref"},
    {"Posi_alt_geo", "Posi_alt_geo_ref"},
    {"Roll_Angle", "Orientation_X_hor_ref"},
    {"Pitch_Angle", "Orientation_Y_hor_ref"},
    {"Yaw_Angle_Continuous", "Orientation_Z_nav_ref"},
}};

// The per-sample outputs, in the order the step returns them.
constexpr std::array<std::string_view, 33> kOutputs = {
    "AccelX_bod",        "AccelY_bod",        "AccelZ_bod",        "GyroX_bod",  "GyroY_bod",  "GyroZ_bod",
    "AccelX_hor",        "AccelY_hor",        "AccelZ_hor",        "GyroX_hor",  "GyroY_hor",  "GyroZ_hor",
    "AccelX_nav",        "AccelY_nav",        "AccelZ_nav",        "GyroX_nav",  "GyroY_nav",  "GyroZ_nav",
    "Vel_X_hor",         "Vel_Y_hor",         "Vel_Z_hor",         "Vel_X_nav",  "Vel_Y_nav",  "Vel_Z_nav",
    "Orientation_X_hor", "Orientation_Y_hor", "Orientation_Z_nav", "Posi_X_nav", "Posi_Y_nav", "Posi_Z_nav",
    "Posi_lat_geo",      "Posi_lon_geo",      "Posi_alt_geo"};

// Order must match weight_of and the base_w and w_i pointer arrays: v, roll, pitch, yaw, p, a.
constexpr std::array<std::string_view, 6> kWeightKeys = {"ins_ref_alpha_v",     "ins_ref_alpha_roll",
                                                         "ins_ref_alpha_pitch", "ins_ref_alpha_yaw",
                                                         "ins_ref_alpha_p",     "ins_ref_alpha_a"};

double weight_of(const NavWeights& w, std::size_t k) {
  // k must be below 6.
  const double all[] = {w.v, w.roll, w.pitch, w.yaw, w.p, w.a};
  return all[k];
}

// A parameter holding three numbers (null counts as NaN); nothing for another shape.
std::optional<NavVec> meta_triple(const store::Type_Meta& meta, std::string_view key) {
  const Value v = store::META_GET(meta, key);
  std::vector<double> xs;
  if (v.is_list()) {
    // Non-number entries become NaN, so they still count toward the three.
    for (const Value& e : v.as_list()) xs.push_back(e.is_number() ? e.as_double() : kNaN);
  } else if (v.is_array()) {
    xs = v.as_array().to_doubles();
  }
  // E.g. a two-element list or a scalar gives nullopt, and the caller falls back.
  if (xs.size() != 3) return std::nullopt;
  return NavVec{xs[0], xs[1], xs[2]};
}

Value triple_value(const NavVec& v) { return Value(List{Value(v[0]), Value(v[1]), Value(v[2])}); }

std::vector<double> ins_trace(const Type_Data& Data, std::string_view trace) { return nav_trace(Data, INS, trace); }

// Creates the trace of "INS" as constant `fill` when missing.
void ins_ensure(Type_Data& Data, std::string_view trace, std::size_t n, double fill = kNaN) {
  // An existing trace is left untouched, whatever its length.
  if (!nav_has(Data, INS, trace)) nav_store(Data, INS, trace, std::vector<double>(n, fill));
}

// The samples of an existing "INS" trace in place (no copy). The view stays valid while other
// traces are added to the group; replacing this trace ends it.
std::span<const double> ins_view(Type_Data& Data, std::string_view trace) {
  // Dereferences the group lookup, so "INS" must exist.
  const std::span<const double> v = gps_f64(*Data.find(INS), trace);
  return {v.data(), v.size()};
}

NavVec first_of(std::span<const double> x, std::span<const double> y, std::span<const double> z) {
  // An empty reference gives NaN for that component.
  return {x.empty() ? kNaN : x[0], y.empty() ? kNaN : y[0], z.empty() ? kNaN : z[0]};
}

}  // namespace

// Cutoffs in the order v, roll, pitch, yaw, p, a; any other type, including an empty one, gets the
// last set.
NavCutoffs nav_ref_cutoffs(std::string_view logger_type) {
  if (logger_type == store::TYPE_LOGGER_SIM7000) return {0.1, 0.05, 0.5, 0.02, 0.04, 0.05};
  if (logger_type == "Smartphone") return {0.3, 0.1, 0.5, 0.004, 0.05, 0.05};
  return {0.3, 0.05, 0.5, 0.04, 0.1, 0.1};
}

NavWeights nav_ref_weights(const NavCutoffs& fc) {
  // Each cutoff becomes a low-pass coefficient for one NAV_DT step.
  auto a = [](double f) { return geo::get_lowpass_coeff(NAV_DT, f); };
  return {a(fc.v), a(fc.roll), a(fc.pitch), a(fc.yaw), a(fc.p), a(fc.a)};
}

void Process_Nav_INS_CreateGroup(Type_Data& Data, store::Type_Meta& /*meta*/) {
  const std::vector<double> t = nav_trace(Data, data::GROUP_GYRO, data::DEFAULT_TIME_TRACE);
  // A too-short or implausible span creates no "INS" group, and Process_Nav_INS stops on that.
  if (t.size() < 2 || !nav_grid_span_ok(t.front(), t.back())) return;
  data::Group_Create_Tstartend(Data, INS, NAV_DT, t.back(), t.front());
  const std::vector<double> grid = ins_trace(Data, data::DEFAULT_TIME_TRACE);
  for (std::size_t k = 0; k < kSensorIn.size(); ++k) {
    const std::string_view group = k < 3 ? data::GROUP_ACCEL : data::GROUP_GYRO;
    // Sampled with the default linear order; a missing sensor trace gives NaN throughout.
    nav_store(Data, INS, std::string(kSensorIn[k]) + "_sen", nav_sample(Data, group, kSensorIn[k], grid));
  }
  // All flags start at 1, so every reference is used unless a later step clears flags.
  for (std::string_view flag : kEnableFlags) nav_store(Data, INS, flag, std::vector<double>(grid.size(), 1.0));
}

void Process_Nav_INS_SetupRef_From_VDY_Ref(Type_Data& Data, store::Type_Meta& /*meta*/) {
  if (!Data.contains(INS)) return;
  const std::vector<double> t = ins_trace(Data, data::DEFAULT_TIME_TRACE);
  // Order 0.5 tolerates invalid reference samples, and a missing source trace becomes NaN.
  for (const auto& [from, to] : kRefMap) nav_store(Data, INS, to, nav_sample(Data, REF, from, t, 0.5));
}

void Process_Nav_INS_Setup_StartValues(Type_Data& Data, store::Type_Meta& meta, std::string_view REF_GROUP) {
  const std::vector<double> t = ins_trace(Data, data::DEFAULT_TIME_TRACE);
  if (t.empty()) return;
  // Only the first grid time is sampled.
  const std::vector<double> t0{t.front()};
  auto at_start = [&](std::string_view trace) {
    if (!nav_has(Data, REF_GROUP, trace)) return kNaN;
    const double v = nav_sample(Data, REF_GROUP, trace, t0).front();
    if (!std::isfinite(v))
      console_line(
          fmt::format("Warning - Process_Nav_INS_Setup_StartValues: TRACE {} has no valid value: {}", trace, v));
    return v;
  };
  // Missing velocity traces give a start velocity of 0, while missing orientation or position
  // traces give NaN.
  auto or_zero = [&](std::string_view trace) { return nav_has(Data, REF_GROUP, trace) ? at_start(trace) : 0.0; };
  // The lateral start velocity is fixed at 0.
  meta.set("ins_start_vel", triple_value({or_zero("Vel_X_hor"), 0.0, or_zero("Vel_Z_nav")}));
  meta.set("ins_start_ori", triple_value({at_start("Roll_Angle"), at_start("Pitch_Angle"), at_start("Yaw_Angle")}));
  meta.set("ins_start_geo",
           triple_value({at_start("Posi_lat_geo"), at_start("Posi_lon_geo"), at_start("Posi_alt_geo")}));
}

void Process_Nav_Setup_RefAlpha(Type_Data& /*Data*/, store::Type_Meta& meta) {
  const Value type = store::META_GET(meta, "logger_type");
  const NavWeights table = nav_ref_weights(nav_ref_cutoffs(type.is_string() ? type.as_string() : std::string{}));
  for (std::size_t k = 0; k < kWeightKeys.size(); ++k)
    if (!store::META_GET(meta, kWeightKeys[k]).is_number()) meta.set(kWeightKeys[k], Value(weight_of(table, k)));
}

void Process_Nav_INS_Calculate(Type_Data& Data, store::Type_Meta& meta) {
  if (!Data.contains(INS)) return;
  const std::vector<double> t = ins_trace(Data, data::DEFAULT_TIME_TRACE);
  const std::size_t n = t.size();
  if (n == 0) return;
  const bool sideslip = store::META_ENABLED(meta, "nav_enable_sideslip");

  // Inputs and references (missing ones become NaN; no side slip means no climb along the
  // heading unless measured). All are created first, then read in place.
  constexpr std::array<std::string_view, 17> kRefIn = {
      "AccelX_hor_ref",        "AccelY_hor_ref",   "Vel_X_hor_ref",    "Vel_Y_hor_ref",         "Vel_X_nav_ref",
      "Vel_Y_nav_ref",         "Vel_Z_nav_ref",    "Posi_X_nav_ref",   "Posi_Y_nav_ref",        "Posi_Z_nav_ref",
      "Posi_lat_geo_ref",      "Posi_lon_geo_ref", "Posi_alt_geo_ref", "Orientation_X_hor_ref", "Orientation_Y_hor_ref",
      "Orientation_Z_nav_ref", "Vel_Z_hor_ref"};
  for (std::size_t k = 0; k < 6; ++k) ins_ensure(Data, std::string(kSensorIn[k]) + "_sen", n);
  // Without side slip a missing Vel_Z_hor_ref becomes 0, otherwise NaN.
  for (std::string_view name : kRefIn) ins_ensure(Data, name, n, name == "Vel_Z_hor_ref" && !sideslip ? 0.0 : kNaN);
  for (std::string_view flag : kEnableFlags) ins_ensure(Data, flag, n, 1.0);
  std::array<std::span<const double>, 6> sen;
  for (std::size_t k = 0; k < 6; ++k) sen[k] = ins_view(Data, std::string(kSensorIn[k]) + "_sen");
  auto ref = [&](std::string_view name) { return ins_view(Data, name); };
  const auto ax_ref = ref("AccelX_hor_ref"), ay_ref = ref("AccelY_hor_ref");
  const auto vxh_ref = ref("Vel_X_hor_ref"), vyh_ref = ref("Vel_Y_hor_ref"), vzh_ref = ref("Vel_Z_hor_ref");
  const auto vxn_ref = ref("Vel_X_nav_ref"), vyn_ref = ref("Vel_Y_nav_ref"), vzn_ref = ref("Vel_Z_nav_ref");
  const auto px_ref = ref("Posi_X_nav_ref"), py_ref = ref("Posi_Y_nav_ref"), pz_ref = ref("Posi_Z_nav_ref");
  const auto lat_ref = ref("Posi_lat_geo_ref"), lon_ref = ref("Posi_lon_geo_ref"), alt_ref = ref("Posi_alt_geo_ref");
  const auto roll_ref = ref("Orientation_X_hor_ref"), pitch_ref = ref("Orientation_Y_hor_ref");
  const auto yaw_ref = ref("Orientation_Z_nav_ref");
  std::array<std::span<const double>, 6> enable;
  for (std::size_t k = 0; k < 5; ++k) enable[k] = ins_view(Data, kEnableFlags[k]);
  // Without an Enable_Ref_Alt trace this local all-ones vector stands in, and enable[5] views it,
  // so it must outlive the loop; otherwise it stays empty and the group trace is viewed.
  const std::vector<double> alt_on(nav_has(Data, INS, "Enable_Ref_Alt") ? 0 : n, 1.0);
  enable[5] = alt_on.empty() ? ins_view(Data, "Enable_Ref_Alt") : std::span<const double>(alt_on);

  // Initial state.
  NavState s;
  // A parameter with three numbers wins; otherwise the first reference sample is used.
  s.v_hor = meta_triple(meta, "ins_start_vel").value_or(first_of(vxh_ref, vyh_ref, vzh_ref));
  s.r = meta_triple(meta, "ins_start_ori").value_or(first_of(roll_ref, pitch_ref, yaw_ref));
  s.p_geo = meta_triple(meta, "ins_start_geo").value_or(first_of(lat_ref, lon_ref, alt_ref));
  // Navigation position starts at the origin, so Posi_*_nav are offsets from the start.
  s.p_nav = {0.0, 0.0, 0.0};
  // The start navigation velocity is the horizontal velocity rotated by the start orientation.
  s.v_nav = geo::RotVec(s.v_hor, s.r);

  // Generic logger defaults, used only when a weight parameter is not a number;
  // Process_Nav_Setup_RefAlpha fills those parameters earlier in Process_Nav_INS.
  const NavWeights defaults = nav_ref_weights(nav_ref_cutoffs({}));
  NavWeights base;
  double* base_w[] = {&base.v, &base.roll, &base.pitch, &base.yaw, &base.p, &base.a};
  for (std::size_t k = 0; k < 6; ++k) {
    const Value v = store::META_GET(meta, kWeightKeys[k]);
    *base_w[k] = v.is_number() ? v.as_double() : weight_of(defaults, k);
  }
  const Value t_start_v = store::META_GET(meta, "maneuver_t_start");
  // A missing or non-numeric start time gives 0.
  const double maneuver_t_start = t_start_v.is_number() ? t_start_v.as_double() : 0.0;

  using StepFn =
      NavStepResult (*)(double, const NavVec&, const NavVec&, const NavState&, const NavRefs&, const NavWeights&);
  StepFn step = &Nav_Step;
  if (sideslip) {
    console_line("Nav Step with SideSlip");
    step = &Nav_Step_SideSlip;
  }

  std::array<std::vector<double>, kOutputs.size()> out;
  for (auto& o : out) o.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The first step has dt 0.
    const double dt = i == 0 ? 0.0 : t[i] - t[i - 1];
    NavWeights w;
    double* w_i[] = {&w.v, &w.roll, &w.pitch, &w.yaw, &w.p, &w.a};
    // An enable flag of 0 sets that weight to 0 for this sample only.
    for (std::size_t k = 0; k < 6; ++k) *w_i[k] = enable[k][i] != 0.0 ? *base_w[k] : 0.0;
    // Before the maneuver start the position weight is forced to 1; e.g. with maneuver_t_start 5,
    // every sample with t < 5 gets w.p = 1.
    if (maneuver_t_start > t[i]) w.p = 1.0;
    NavRefs r;
    // The vertical acceleration reference is always 0.
    r.a_hor_ref = {ax_ref[i], ay_ref[i], 0.0};
    r.v_hor_ref = {vxh_ref[i], vyh_ref[i], vzh_ref[i]};
    r.r_ref = {roll_ref[i], pitch_ref[i], yaw_ref[i]};
    r.v_nav_ref = {vxn_ref[i], vyn_ref[i], vzn_ref[i]};
    r.p_nav_ref = {px_ref[i], py_ref[i], pz_ref[i]};
    r.p_geo_ref = {lat_ref[i], lon_ref[i], alt_ref[i]};
    const NavStepResult res = step(dt, {sen[0][i], sen[1][i], sen[2][i]}, {sen[3][i], sen[4][i], sen[5][i]}, s, r, w);
    // The new state is carried into the next sample.
    s = res.state;
    const NavVec* triples[] = {&res.a_bod, &res.g_bod, &res.a_hor, &res.g_hor, &res.a_nav, &res.g_nav,
                               &s.v_hor,   &s.v_nav,   &s.r,       &s.p_nav,   &s.p_geo};
    // Output index 3k+c follows kOutputs: e.g. k = 6 (v_hor) fills 18 to 20 and k = 8 (s.r) fills
    // 24 to 26.
    for (std::size_t k = 0; k < 11; ++k)
      for (std::size_t c = 0; c < 3; ++c) out[3 * k + c][i] = (*triples[k])[c];
  }

  // Navigation velocity reference seen along the fused heading, and the side-slip angle.
  const std::vector<double>& yaw = out[26];
  // Indices 18 and 19 are Vel_X_hor and Vel_Y_hor; 26 above is Orientation_Z_nav.
  const std::vector<double>&vx = out[18], &vy = out[19];
  std::vector<double> vx_ref2(n), vy_ref2(n), slip(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Rotating by -yaw (radians) brings the navigation velocity reference into the heading frame:
    // yaw pi/2 with reference (0, 1) gives (1, 0).
    const double c = std::cos(-yaw[i]), sn = std::sin(-yaw[i]);
    vx_ref2[i] = c * vxn_ref[i] - sn * vyn_ref[i];
    vy_ref2[i] = sn * vxn_ref[i] + c * vyn_ref[i];
    // Degrees; atan2 gives 0 for zero velocity.
    slip[i] = std::atan2(vy[i], vx[i]) * geo::FACTOR_rad_2_deg;
  }
  // Moves every output, leaving out empty.
  for (std::size_t k = 0; k < kOutputs.size(); ++k) nav_store(Data, INS, kOutputs[k], std::move(out[k]));
  nav_store(Data, INS, "Vel_X_hor_ref2", std::move(vx_ref2));
  nav_store(Data, INS, "Vel_Y_hor_ref2", std::move(vy_ref2));
  nav_store(Data, INS, "Sideslip_Angle", std::move(slip));
}

void Process_Nav_INS_Analyse(Type_Data& Data, store::Type_Meta& /*meta*/) {
  if (!nav_has(Data, INS, "Posi_X_nav")) return;
  struct Err {
    std::string_view trace;
    bool angle;
  };
  for (const Err& e : {Err{"Vel_X_hor", false}, Err{"Posi_X_nav", false}, Err{"Posi_Y_nav", false},
                       Err{"Orientation_X_hor", true}, Err{"Orientation_Z_nav", true}}) {
    const std::string name(e.trace);
    // Errors are computed only for traces that have a reference.
    if (!nav_has(Data, INS, name + "_ref")) continue;
    const std::span<const double> x = ins_view(Data, name), r = ins_view(Data, name + "_ref");
    // A reference of a different length is skipped.
    if (r.size() != x.size()) continue;
    std::vector<double> err(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
      err[i] = e.angle ? geo::angle_difference(x[i], r[i]) * geo::FACTOR_rad_2_deg : x[i] - r[i];
    // The per-sample difference is smoothed over 5 values; this runs before err is moved.
    nav_store(Data, INS, name + "_ErrorRate", geo::smooth_moving_avg(geo::diff(err), 5));
    nav_store(Data, INS, name + "_Error", std::move(err));
  }
  for (const char* name : {"Posi_Y_nav", "Posi_X_nav_ref", "Posi_Y_nav_ref"})
    if (!nav_has(Data, INS, name)) return;
  const std::span<const double> px = ins_view(Data, "Posi_X_nav"), py = ins_view(Data, "Posi_Y_nav");
  const std::span<const double> rx = ins_view(Data, "Posi_X_nav_ref"), ry = ins_view(Data, "Posi_Y_nav_ref");
  const std::size_t n = px.size();
  if (py.size() != n || rx.size() != n || ry.size() != n) return;
  std::vector<double> dist(n), dist_ref(n), dist_err(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Distance from the navigation origin, which is the start point.
    dist[i] = std::hypot(px[i], py[i]);
    dist_ref[i] = std::hypot(rx[i], ry[i]);
    dist_err[i] = std::hypot(px[i] - rx[i], py[i] - ry[i]);
  }
  nav_store(Data, INS, "Distance", std::move(dist));
  nav_store(Data, INS, "Distance_ref", std::move(dist_ref));
  nav_store(Data, INS, "Distance_Error", std::move(dist_err));
}

// Needs the accelerometer, gyroscope and GPS dynamics groups, otherwise nothing happens.
void Process_Nav_INS(Type_Data& Data, store::Type_Meta& meta, const NavRefModFunc& ref_mod) {
  if (!Data.contains(data::GROUP_ACCEL) || !Data.contains(data::GROUP_GYRO) || !Data.contains(data::GROUP_GPS_DYNAMICS))
    return;
  Process_Nav_INS_CreateGroup(Data, meta);
  if (!Data.contains(INS)) return;
  // Without a reference group the new "INS" group is erased, so no half-built result remains.
  Process_Nav_Create_VDY_Ref_IMU_VelX_Heading_Posi(Data, meta);
  if (!Data.contains(REF)) {
    Data.erase(INS);
    return;
  }
  // Reference sampling below reads REF again after this rename; if no REF group exists by then,
  // nav_sample yields NaN references.
  Data.rename(REF, GROUP_VDY_REF_USED);
  Process_Nav_Copy_VDY_Ref(Data, meta, GROUP_VDY_REF_USED);
  // The optional hook may change the references before they are sampled.
  if (ref_mod) ref_mod(Data, meta);
  Process_Nav_INS_SetupRef_From_VDY_Ref(Data, meta);
  // Start values are read from the renamed group.
  Process_Nav_INS_Setup_StartValues(Data, meta, GROUP_VDY_REF_USED);
  Process_Nav_Setup_RefAlpha(Data, meta);
  Process_Nav_INS_Calculate(Data, meta);
  Process_Nav_INS_Analyse(Data, meta);
}

}  // namespace mv::processing
