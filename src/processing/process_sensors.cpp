// The small sensor steps: low-voltage battery, humidity and distance sensors, barometric
// altitude, and the rear tyre temperatures of motorcycle logs.
#include <cmath>

#include "data/data_edit.hpp"
#include "data/data_queries.hpp"
#include "data/resample.hpp"
#include "data/scratch_name.hpp"
#include "data/trace_access.hpp"
#include "data/trace_arith.hpp"
#include "data/trace_search.hpp"
#include "data/trace_smooth.hpp"
#include "geo/smoothing.hpp"
#include "processing/process_basic.hpp"

namespace mv::processing {

namespace {

// A median window counted in samples rather than seconds.
data::SmoothWindow median_window(long samples) {
  data::SmoothWindow w;
  w.i_range = samples;
  return w;
}

// Moving average over a time span, fast variant.
data::SmoothWindow average_window(double seconds, int iterations) {
  data::SmoothWindow w;
  w.t_range = seconds;
  w.iterations = iterations;
  w.use_fast = true;
  return w;
}

// Gives false when the group is absent as well as when it lacks the trace.
bool has_trace(const Type_Data& Data, std::string_view GROUP, std::string_view TRACE) {
  const Type_Group* g = Data.find(GROUP);
  return g && g->contains(TRACE);
}

// Distance sensor: median smoothing, a binary "object near" signal and its rising edges.
// `clip_above` values are set to 0 before smoothing.
void distance_trigger(Type_Data& Data, std::string_view GROUP, double near_limit, std::optional<double> clip_above) {
  // Leaves the data untouched when the group or its Value trace is missing.
  Type_Group* g = Data.find(GROUP);
  if (!g || !g->contains("Value")) return;
  const std::size_t n = data::Group_Length(*g);
  std::vector<double> v = data::trace_vector(*g->find("Value"), n);
  // Clipped values become 0, and 0 lies inside the near range below, so for LIDAR a run of
  // readings above 6000 counts as near once it is smoothed.
  if (clip_above)
    for (double& x : v)
      if (x > *clip_above) x = 0;
  std::vector<double> smooth = geo::smooth_median(v, 3);
  std::vector<double> bin(n);
  // Near means strictly between -1 and the limit: for the sonic sensor 0.5 gives 1, while 0.8 and
  // -1 give 0.
  for (std::size_t i = 0; i < n; ++i) bin[i] = (smooth[i] > -1 && smooth[i] < near_limit) ? 1.0 : 0.0;
  std::vector<double> bin_smooth = geo::smooth_median(bin, 5);
  std::vector<double> trigger(n, 0.0);
  // Only increases are kept, so the trigger is positive where the smoothed near signal rises (0
  // then 1 gives 1) and stays 0 where it falls; the first sample is always 0.
  for (std::size_t i = 1; i < n; ++i) trigger[i] = std::max(0.0, bin_smooth[i] - bin_smooth[i - 1]);
  data::store_trace(*g, "Value_smooth", std::move(smooth));
  data::store_trace(*g, "Value_BIN", std::move(bin));
  data::store_trace(*g, "Value_BIN_SMOOTH", std::move(bin_smooth));
  data::store_trace(*g, "Trigger", std::move(trigger));
}

}  // namespace

void Process_LVBattery(Type_Data& Data, Type_Meta& /*meta*/) {
  if (!has_trace(Data, "Battery_Data", "Current")) return;
  data::Trace_Integrate(Data, "Battery_Data", "Current", "Capacity");
  // The factor is 1/3600, turning an integral over seconds into one over hours: a steady 1000 over
  // 3600 s integrates to 3.6e6 and scales to 1000.
  data::Trace_Scale(Data, "Battery_Data", "Capacity", 0.0002777777777777778, 0, "Capacity_mAh");
}

// Each part checks its own inputs, so a log with only some of these sensors is processed for the
// ones present. The sonic sensor counts as near below 0.8, and LIDAR below 600 with readings above
// 6000 clipped to 0.
void Process_Misc(Type_Data& Data, Type_Meta& meta) {
  Process_LVBattery(Data, meta);
  for (std::string_view trace : {"Humidity", "Temperature"})
    if (has_trace(Data, "TempHumid", trace))
      data::Trace_Smooth_Median(Data, "TempHumid", trace, std::string(trace) + "_smooth", median_window(3));
  distance_trigger(Data, "Sonic_Distance", 0.8, std::nullopt);
  distance_trigger(Data, "LIDAR_Distance", 600, 6000);
}

void Process_Baro_Pre(Type_Data& Data, Type_Meta& /*meta*/) {
  constexpr std::string_view G = "Baro_Altitude";
  if (!has_trace(Data, G, "Altitude") || !has_trace(Data, G, "Time")) return;
  // The unsmoothed altitude is kept as Altitude_raw before the smoothing below changes Altitude.
  data::Trace_Copy(Data, G, "Altitude", "Altitude_raw");
  // The altitude level is smoothed with the average that shrinks its window at the ends: the
  // zero-padded fast variant would pull the first and last seconds toward 0 m and register
  // hundreds of metres of false climb and descent.
  data::SmoothWindow level = average_window(5.0, 1);
  level.use_fast = false;
  data::Trace_Smooth(Data, G, "Altitude", {}, level);
  // Velocity_Altitude is derived from the smoothed altitude and then averaged over 3 s in two
  // passes; Process_Baro needs it for the pitch angle.
  data::Trace_Derivative(Data, G, "Altitude", "Velocity_Altitude");
  data::Trace_Smooth(Data, G, "Velocity_Altitude", {}, average_window(3.0, 2));
}

void Process_Baro(Type_Data& Data, Type_Meta& /*meta*/) {
  constexpr std::string_view G = "Baro_Altitude";
  if (!has_trace(Data, G, "Altitude") || !has_trace(Data, G, "Time")) return;
  Type_Group& g = *Data.find(G);
  const data::ScratchTrace steps(g);
  // The per-sample altitude changes go into a scratch trace, which is read back just below.
  data::Trace_Altitude_Traveled(Data, G, "Altitude", steps.name(), 1);
  const std::size_t n = data::Group_Length(g);
  const std::vector<double> d = data::trace_vector(*g.find(steps), n);
  std::vector<double> pos(n), neg(n), abs_(n);
  double sp = 0, sn = 0, sa = 0;
  // Running sums of rises, falls and both together. A non-finite change adds nothing, but the
  // previous totals are still written: changes 2, -1, NaN, 3 give pos 2, 2, 2, 5, neg 0, -1, -1,
  // -1 and total 2, 3, 3, 6.
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isfinite(d[i])) {
      if (d[i] > 0) sp += d[i];
      if (d[i] < 0) sn += d[i];
      sa += std::abs(d[i]);
    }
    pos[i] = sp;
    neg[i] = sn;
    abs_[i] = sa;
  }
  data::store_trace(g, "Distance_Altitude_Traveled_pos", std::move(pos));
  data::store_trace(g, "Distance_Altitude_Traveled_neg", std::move(neg));
  data::store_trace(g, "Distance_Altitude_Traveled", std::move(abs_));
  g.erase("tmp2");

  // Without GPS speed or Velocity_Altitude the step ends here and keeps the distance traces.
  if (!has_trace(Data, "GPS_Speed", "Velocity") || !has_trace(Data, "GPS_Speed", "Time") ||
      !g.contains("Velocity_Altitude"))
    return;
  const std::vector<double> t = data::trace_vector(*g.find("Time"), n);
  // GPS speed is looked up at each barometer timestamp, so the two traces line up sample for
  // sample.
  const std::vector<double> v =
      data::Trace_getValues_byTimestamps(Data, "GPS_Speed", "Velocity", t, "Time", 1).to_doubles();
  Type_Group& gb = *Data.find(G);
  const std::vector<double> va = data::trace_vector(*gb.find("Velocity_Altitude"), n);
  std::vector<double> pitch(n), pitch_deg(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Pitch is computed only at speeds of 5 or more, and is NaN where speed is lower or missing.
    // Climbing gives a negative angle: a climb rate of 1 at speed 10 gives -atan(0.1), about
    // -0.0997 rad or -5.71 degrees.
    const double vi = i < v.size() ? v[i] : NAN;
    pitch[i] = vi >= 5 ? -std::atan(va[i] / vi) : NAN;
    pitch_deg[i] = pitch[i] * RAD2DEG;
  }
  data::store_trace(gb, "Pitch_Angle", std::move(pitch));
  data::store_trace(gb, "Pitch_Angle_Deg", std::move(pitch_deg));
}

void Process_MLX_Motorcycle(Type_Data& Data, Type_Meta& /*meta*/) {
  const Type_Group* mlx = Data.find("MLX_Temp");
  if (!mlx || !mlx->contains("Time")) return;
  // The new group takes MLX_Temp's Time and up to three object temperatures, stored under rear
  // tyre names.
  Type_Group tire;
  tire.set("Time", *mlx->find("Time"));
  const std::pair<const char*, const char*> names[] = {
      {"Temp_Obj_0", "Temp_Rear_Left"}, {"Temp_Obj_1", "Temp_Rear_Right"}, {"Temp_Obj_2", "Temp_Rear_Center"}};
  for (const auto& [from, to] : names)
    if (const Type_Trace* t = mlx->find(from)) tire.set(to, *t);
  // A size below 2 means only Time was copied, so no Temp_Tire group is created.
  if (tire.size() < 2) return;
  Data.set("Temp_Tire", std::move(tire));
  for (const auto& [from, to] : names) {
    if (!has_trace(Data, "Temp_Tire", to)) continue;
    // A median of 5 samples is written back to the same trace, which is then passed to Trace_Limit
    // with bounds 0 and 200.
    data::Trace_Smooth_Median(Data, "Temp_Tire", to, to, median_window(5));
    data::Trace_Limit(Data, "Temp_Tire", to, 0.0, 200.0);
  }
}

}  // namespace mv::processing
