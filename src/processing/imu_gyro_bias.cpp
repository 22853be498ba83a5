/*
 * Removes a constant-plus-temperature-slope bias from the three gyroscope axes, and fits that
 * model from a log. Correction takes one of two paths. With calib_gyro_set enabled, per-axis
 * models parsed from parameters are evaluated at the event-log IMU temperature, interpolated onto
 * the gyro time axis. Otherwise the logger's own running bias for each axis is interpolated and
 * subtracted, but only when all three keys load. The fit resamples the raw axes into a working
 * group, keeps samples held still for a whole second, smooths them into an observed bias and fits
 * a least-squares line against temperature. Event-log keys reach every path through key_series,
 * which turns mixed-type traces into ascending numeric series.
 */
#include "processing/imu_gyro_bias.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/resample.hpp"
#include "geo/interpolation.hpp"
#include "geo/signal.hpp"
#include "processing/gps_arrays.hpp"
#include "processing/imu_common.hpp"
#include "processing/process_eventlog.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

namespace {

// NaN marks missing values in output traces, and as the invalid_as argument it makes key_series
// drop non-numeric samples.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view kTempKey = "imu.temp";
constexpr std::array<std::string_view, 3> kBiasKeys = {"imu.g.bias.total.x", "imu.g.bias.total.y",
                                                       "imu.g.bias.total.z"};
constexpr char kAxis[3] = {'x', 'y', 'z'};
// Rest detection and fit of the temperature model.
constexpr double kRestRate = 0.025;      // |d gyro / dt| at rest
// gyro_bias_fit skips samples below this absolute temperature; NaN temperatures also fail its >=
// test and are skipped.
constexpr double kMinFitTemp = 20.0;     // degrees Celsius
// Sample period of the "Test" working group that the fit builds.
constexpr double kTestSampleTime = 0.1;  // s

// Event-log key -> (time, value) with every sample a number: non-numbers become
// invalid_as (NaN drops them).
struct KeySeries {
  std::vector<double> t, v;
};

// A number, or a number written as text (event-log values of mixed traces); NaN otherwise.
double number_of(const Value& v) {
  // Booleans go through as_double like numbers; any non-string, non-number value gives NaN.
  if (v.is_number() || v.is_bool()) return v.as_double();
  if (!v.is_string()) return kNaN;
  const std::string& s = v.as_string();
  char* end = nullptr;
  const double x = std::strtod(s.c_str(), &end);
  // The text counts only when strtod consumed at least one character and stopped exactly at the
  // terminator, so "12.5" gives 12.5 while "12.5 deg" gives NaN.
  return end != s.c_str() && *end == '\0' ? x : kNaN;
}

// Returns nullopt when the group, its Time trace or its value trace is absent, or when no sample
// survives; pairs are read only up to the shorter of the two traces.
std::optional<KeySeries> key_series(const data::Type_Data& ev, std::string_view key, double invalid_as) {
  const data::Type_Group* g = ev.find(key);
  if (!g || !g->find("Time") || !g->find(key)) return std::nullopt;
  const data::Type_Trace& tt = *g->find("Time");
  const data::Type_Trace& vt = *g->find(key);
  KeySeries s;
  const std::size_t n = std::min(tt.size(), vt.size());
  const bool numeric = vt.is_numeric();
  for (std::size_t i = 0; i < n; ++i) {
    const double t = tt.number(i);
    double v = numeric ? vt.number(i) : number_of(vt.value(i));
    // Non-finite values become invalid_as: NaN drops them in the next check, while 0.0 (used for
    // the logger bias keys) keeps them as zero bias.
    if (!std::isfinite(v)) v = invalid_as;
    if (!std::isfinite(t) || !std::isfinite(v)) continue;
    // A sample going back in time is dropped, not reordered: times 1, 3, 2, 4 keep 1, 3, 4, and
    // equal times pass because only a strictly smaller one is rejected.
    if (!s.t.empty() && t < s.t.back()) continue;  // keep the time axis ascending
    s.t.push_back(t);
    s.v.push_back(v);
  }
  if (s.t.empty()) return std::nullopt;
  return s;
}

std::vector<std::string> tag_list(std::initializer_list<std::string_view> keys) { return {keys.begin(), keys.end()}; }

// Each axis gets its model from the stored bias and temperature coefficient, evaluated at the
// per-sample IMU temperature; the temperature used is then stored as a trace in the gyro group.
void correct_from_params(store::Type_Meta& meta, data::Type_Group& g) {
  GyroBiasModel model[3];
  for (int a = 0; a < 3; ++a)
    model[a] = gyro_bias_model(store::META_GET(meta, fmt::format("calib_gyro_{}_bias", kAxis[a])),
                               imu_meta_number(meta, fmt::format("calib_gyro_{}_temp_bias", kAxis[a])));
  // Set before the temperature is looked up, so the flag is set even when the correction runs
  // without a temperature series.
  meta.set("is_calib_gyro", true);

  const std::span<const double> time = gps_f64(g, "Time");
  std::vector<double> temp;
  data::Type_Data ev;
  const auto found = Process_LoadEventlog(ev, meta, tag_list({kTempKey}));
  const auto* flags = std::get_if<std::vector<bool>>(&found);
  // The flag vector answers the single requested key; a non-vector result or an unfound key leaves
  // series empty.
  const auto series = flags && flags->at(0) ? key_series(ev, kTempKey, kNaN) : std::nullopt;
  // Without a series every sample takes the calibration temperature, so the slope term is zero and
  // only b is removed.
  if (series) temp = geo::interp_linear(series->t, series->v, time);
  else temp.assign(time.size(), IMU_CALIBRATION_TEMP);
  console_line(fmt::format("Process_AGM_GyroBiasCorrection: calibration bias [{}, {}] [{}, {}] [{}, {}]{}", model[0].b,
                           model[0].m, model[1].b, model[1].m, model[2].b, model[2].m,
                           series ? "" : " (no IMU temperature, 24 degC)"));
  for (int a = 0; a < 3; ++a) {
    const std::span<double> v = gps_f64(g, IMU_GYRO.axes[static_cast<std::size_t>(a)]);
    const GyroBiasModel& md = model[a];
    // Subtracts m*(T - IMU_CALIBRATION_TEMP) + b; e.g. m = 0.001, b = 0.02 at 10 degrees above the
    // calibration temperature removes 0.03.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] -= md.m * (temp[i] - IMU_CALIBRATION_TEMP) + md.b;
  }
  // Moved into the group only after the loop, which still reads temp.
  data::store_trace(g, kTempKey, std::move(temp));
}

// Leaves the data and "is_calib_gyro" untouched and returns false unless every bias key is found
// and yields a series.
bool correct_from_logger_estimate(store::Type_Meta& meta, data::Type_Group& g) {
  data::Type_Data ev;
  const auto found = Process_LoadEventlog(ev, meta, std::vector<std::string>(kBiasKeys.begin(), kBiasKeys.end()));
  const auto* flags = std::get_if<std::vector<bool>>(&found);
  // Any unfound key aborts, so the axes are never partly corrected.
  if (!flags || std::find(flags->begin(), flags->end(), false) != flags->end()) return false;
  std::optional<KeySeries> series[3];
  for (int a = 0; a < 3; ++a) {
    // Invalid bias samples read as 0 here, so they subtract nothing instead of being dropped.
    series[a] = key_series(ev, kBiasKeys[static_cast<std::size_t>(a)], 0.0);
    if (!series[a]) return false;
  }
  meta.set("is_calib_gyro", true);
  console_line("Process_AGM_GyroBiasCorrection: bias from the event log");
  const std::span<const double> time = gps_f64(g, "Time");
  for (int a = 0; a < 3; ++a) {
    const std::vector<double> bias = geo::interp_linear(series[a]->t, series[a]->v, time);
    const std::span<double> v = gps_f64(g, IMU_GYRO.axes[static_cast<std::size_t>(a)]);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] -= bias[i];
  }
  return true;
}

}  // namespace

GyroBiasModel gyro_bias_model(const Value& bias, double temp_coefficient) {
  // Non-numeric entries read as 0 instead of failing.
  auto num = [](const Value& v) { return v.is_number() || v.is_bool() ? v.as_double() : 0.0; };
  if (bias.is_list()) {
    const mv::List& l = bias.as_list();
    // An empty list keeps the separate temperature coefficient, whereas a one-element list gets
    // slope 0.
    if (l.empty()) return {0.0, temp_coefficient};
    return {num(l[0]), l.size() >= 2 ? num(l[1]) : 0.0};
  }
  if (bias.is_array()) {
    const std::vector<double> l = bias.as_array().to_doubles();
    if (l.empty()) return {0.0, temp_coefficient};
    return {l[0], l.size() >= 2 ? l[1] : 0.0};
  }
  return {num(bias), temp_coefficient};
}

// Fits against x = T - IMU_CALIBRATION_TEMP, so b is the bias at the calibration temperature.
std::optional<GyroBiasModel> gyro_bias_fit(std::span<const double> temperature, std::span<const double> bias) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < std::min(temperature.size(), bias.size()); ++i) {
    const double x = temperature[i] - IMU_CALIBRATION_TEMP, y = bias[i];
    if (!std::isfinite(x) || !std::isfinite(y) || !(temperature[i] >= kMinFitTemp)) continue;
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  // det = n*sum(x^2) - (sum x)^2, which is n^2 times the variance of x and is zero when all
  // temperatures are equal.
  const double det = n * sxx - sx * sx;
  // The relative threshold rejects a determinant that is only rounding noise; e.g. two samples at
  // one temperature give det 0 and nullopt.
  if (n < 2 || !(std::abs(det) > 1e-12 * std::max(1.0, n * sxx))) return std::nullopt;
  // E.g. x = 0, 10 with y = 0.02, 0.03: sx = 10, sy = 0.05, sxx = 100, sxy = 0.3, det = 100, m =
  // 0.001, b = (0.05 - 0.01)/2 = 0.02.
  const double m = (n * sxy - sx * sy) / det;
  return GyroBiasModel{(sy - m * sx) / n, m};
}

// The parameter path wins whenever enabled; the logger estimate is tried only otherwise, and a
// missing gyro group leaves everything unchanged.
void Process_AGM_GyroBiasCorrection(data::Type_Data& Data, store::Type_Meta& meta) {
  data::Type_Group* g = imu_group(Data, IMU_GYRO);
  if (!g) return;
  if (store::META_ENABLED(meta, "calib_gyro_set")) {
    correct_from_params(meta, *g);
    return;
  }
  if (!correct_from_logger_estimate(meta, *g)) console_line("Process_AGM_GyroBiasCorrection: no gyroscope bias known");
}

void Process_AGM_CalcGyroTempBias(data::Type_Data& Data, store::Type_Meta& meta) {
  data::Type_Group* gyro = Data.find(IMU_GYRO.group);
  // Needs the raw copies made by the preprocessing step and an "eventnum" entry; it returns
  // silently without them.
  if (!gps_has_traces(gyro, {"Time", "GyroX_raw", "GyroY_raw", "GyroZ_raw"}) || !meta.contains("eventnum")) return;
  data::Type_Data ev;
  const auto found = Process_LoadEventlog(ev, meta, tag_list({kTempKey}), true);
  const auto* flags = std::get_if<std::vector<bool>>(&found);
  const auto temp = flags && flags->at(0) ? key_series(ev, kTempKey, kNaN) : std::nullopt;
  if (!temp) {
    console_line("Process_AGM_CalcGyroTempBias: no IMU temperature in the event log");
    return;
  }

  const std::string TEST = "Test";
  // Resamples the raw axes onto a fixed grid, then renames them to the plain axis names under
  // which the per-axis traces below are built.
  data::Group_Create_fromGroup(Data, TEST, IMU_GYRO.group, kTestSampleTime, {"GyroX_raw", "GyroY_raw", "GyroZ_raw"});
  data::Type_Group& test = *Data.find(TEST);
  for (std::string_view axis : IMU_GYRO.axes) test.rename(imu_raw_name(axis), axis);
  const std::vector<double> time = gps_copy(test, "Time");
  const std::vector<double> temperature = geo::interp_linear(temp->t, temp->v, time);
  data::store_trace(test, kTempKey, temperature);

  for (int a = 0; a < 3; ++a) {
    const std::string axis(IMU_GYRO.axes[static_cast<std::size_t>(a)]);
    const std::vector<double> values = gps_copy(*Data.find(TEST), axis);
    std::vector<double> diff = geo::derivative(time, values);
    std::vector<double> rest(diff.size());
    // 1 where the change of angular rate stays within kRestRate, else 0.
    for (std::size_t i = 0; i < diff.size(); ++i) rest[i] = std::abs(diff[i]) <= kRestRate ? 1.0 : 0.0;
    data::Type_Group& t = *Data.find(TEST);
    data::store_trace(t, axis + "_diff", std::move(diff));
    data::store_trace(t, axis + "_rest", std::move(rest));
    // Only samples inside a whole second of rest count.
    data::Trace_Smooth_Box(Data, TEST, axis + "_rest", {}, gps_window_t(1.0, false), [](std::span<const double> w) {
      // The window minimum stays 1 only when every sample in it is at rest; an empty window counts
      // as moving.
      return w.empty() ? 0.0 : *std::min_element(w.begin(), w.end());
    });
    const std::span<const double> still = gps_f64(*Data.find(TEST), axis + "_rest");
    std::vector<double> observed(values.size());
    // Samples outside rest become NaN, which gyro_bias_fit skips.
    for (std::size_t i = 0; i < values.size(); ++i) observed[i] = still[i] >= 1.0 ? values[i] : kNaN;
    data::store_trace(*Data.find(TEST), axis + "_bias", std::move(observed));
    data::Trace_Smooth(Data, TEST, axis + "_bias", {}, gps_window_t(60.0, false));
    data::Type_Group& tg = *Data.find(TEST);
    const auto fit = gyro_bias_fit(temperature, gps_f64(tg, axis + "_bias"));
    if (!fit) {
      console_line(fmt::format("Process_AGM_CalcGyroTempBias: {} has no rest phase above {} degC", axis, kMinFitTemp));
      // An axis without a fit keeps its previous parameter, and the loop moves on to the other
      // axes.
      continue;
    }
    // Stored as [b, m], the list form that gyro_bias_model reads back with its slope.
    meta.set(fmt::format("calib_gyro_{}_bias", kAxis[a]), mv::List{Value(fit->b), Value(fit->m)});
    // Turns 'x' into 'X' for the console labels.
    const char up = static_cast<char>(kAxis[a] - 'a' + 'A');
    console_line(fmt::format("G{}_BIAS: {}", up, fit->b));
    console_line(fmt::format("G{}_BIAS_TEMP: {}", up, fit->m));
    std::vector<double> pred(values.size()), corrected(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      pred[i] = fit->m * (temperature[i] - IMU_CALIBRATION_TEMP) + fit->b;
      corrected[i] = values[i] - pred[i];
    }
    // Integrating the residual rate over time shows the angle that the remaining bias would
    // accumulate.
    std::vector<double> integrated = geo::integrate(time, corrected);
    data::store_trace(tg, axis + "_pred", std::move(pred));
    data::store_trace(tg, axis + "_corrected", std::move(corrected));
    data::store_trace(tg, axis + "_integrated", std::move(integrated));
  }
}

}  // namespace mv::processing
