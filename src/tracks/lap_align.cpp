/*
 * Aligns laps by the distance along their path so that lap times can be compared point by point.
 * path_distance turns positions into cumulative metres, extend_to_span stretches a lap to a wider
 * time window, and time_at_distance and distance_at_time interpolate between the two axes.
 * lap_delta reads every lap, scaled to the reference lap's length, on a distance grid and
 * subtracts the reference times. The overloads that take an output reuse its storage, and the
 * value-returning ones wrap them.
 */
#include "tracks/lap_align.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "geo/geodesy.hpp"

namespace mv::tracks {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A lap needs at least two samples, time and distance of equal length and a positive length()
// before it can be scaled and interpolated.
bool usable(const LapPath& lap) {
  return lap.time.size() >= 2 && lap.time.size() == lap.distance.size() && lap.length() > 0;
}

}  // namespace

std::vector<double> path_distance(std::span<const double> lat, std::span<const double> lon) {
  std::vector<double> out;
  path_distance(lat, lon, out);
  return out;
}

void path_distance(std::span<const double> lat, std::span<const double> lon, std::vector<double>& out) {
  const std::size_t n = std::min(lat.size(), lon.size());
  out.clear();
  out.reserve(n);  // written once below, not zeroed first
  double total = 0.0;
  bool have_last = false;
  double last_lat = 0.0, last_lon = 0.0;
  // Metres per degree, taken again only when the latitude has moved by more than 0.01 degree
  // (about 1 km; the scale then changes by less than 1e-4 of itself): the trigonometry stays
  // out of the per-sample loop.
  double scale_lat = 0.0, m_lat = 0.0, m_lon = 0.0;
  bool have_scale = false;
  // An invalid sample adds no distance but still receives the running total, so out has one entry
  // per pair. A gap is bridged by a straight step from the last valid sample to the next one.
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isfinite(lat[i]) && std::isfinite(lon[i])) {
      if (!have_scale || std::abs(lat[i] - scale_lat) > 0.01) {
        std::tie(m_lat, m_lon) = geo::geo_latlon_dist_per_deg(geo::LatLon{lat[i], lon[i]});
        scale_lat = lat[i];
        have_scale = true;
      }
      if (have_last) {
        // Flat-earth step, with degree differences scaled to metres: 0.0001 degree of latitude at
        // roughly 111 km per degree is about 11 m.
        const double dn = (lat[i] - last_lat) * m_lat, de = (lon[i] - last_lon) * m_lon;
        total += std::sqrt(dn * dn + de * de);
      }
      last_lat = lat[i];
      last_lon = lon[i];
      have_last = true;
    }
    out.push_back(total);
  }
}

void extend_to_span(LapPath& lap, double t_begin, double t_end) {
  const std::size_t n = std::min(lap.time.size(), lap.distance.size());
  if (n < 2) return;
  // Speed over one sample step; a time step of zero or less gives 0, so that end is not extended
  // in distance.
  auto speed = [&](std::size_t a, std::size_t b) {
    const double dt = lap.time[b] - lap.time[a];
    return dt > 0 ? (lap.distance[b] - lap.distance[a]) / dt : 0.0;
  };
  // For times 10 to 20 with distances 0 to 100 at 10 m/s, a span from 8 to 22 first adds 120 m at
  // 22 s, then shifts everything up by 20 m and prepends 0 at 8 s, giving distances from 0 to 140.
  if (t_end > lap.time[n - 1]) {
    lap.distance.push_back(lap.distance[n - 1] + speed(n - 2, n - 1) * (t_end - lap.time[n - 1]));
    lap.time.push_back(t_end);
  }
  if (t_begin < lap.time[0]) {
    const double d0 = speed(0, 1) * (lap.time[0] - t_begin);
    for (double& d : lap.distance) d += d0;
    lap.time.insert(lap.time.begin(), t_begin);
    lap.distance.insert(lap.distance.begin(), 0.0);
  }
}

std::vector<double> time_at_distance(const LapPath& lap, std::span<const double> grid, double scale) {
  std::vector<double> out;
  time_at_distance(lap, grid, scale, out);
  return out;
}

void time_at_distance(const LapPath& lap, std::span<const double> grid, double scale, std::vector<double>& out) {
  // Grid points the lap never reaches stay NaN, and results are times since the lap's first
  // sample.
  out.assign(grid.size(), kNaN);
  const std::size_t n = std::min(lap.time.size(), lap.distance.size());
  if (n == 0) return;
  const double t0 = lap.time.front();
  std::size_t i = 0;  // sample whose running-maximum distance is below the grid point
  double d_prev = lap.distance[0] * scale, t_prev = lap.time[0];
  for (std::size_t g = 0; g < grid.size(); ++g) {
    const double d = grid[g];
    // Grid points at or before the first distance map to time 0.
    if (d <= lap.distance[0] * scale) {
      out[g] = 0.0;
      continue;
    }
    // i only moves forward, so grid must be ascending. With >=, the latest of several samples at
    // the same distance becomes the start of the interpolation, and a sample whose distance fell
    // back is passed over.
    while (i + 1 < n && lap.distance[i + 1] * scale < d) {
      ++i;
      if (lap.distance[i] * scale >= d_prev) {  // the last sample at a standstill
        d_prev = lap.distance[i] * scale;
        t_prev = lap.time[i];
      }
    }
    if (i + 1 >= n) break;  // beyond the lap
    const double d_next = lap.distance[i + 1] * scale, t_next = lap.time[i + 1];
    // f is 1 when the distance did not grow, which takes the next sample's time. For example, 50 m
    // at 5.0 s and 60 m at 6.0 s give 5.5 s for a grid point at 55 m, before t0 is subtracted.
    const double f = d_next > d_prev ? (d - d_prev) / (d_next - d_prev) : 1.0;
    out[g] = t_prev + f * (t_next - t_prev) - t0;
  }
}

std::vector<double> distance_at_time(const LapPath& lap, std::span<const double> times, double scale) {
  std::vector<double> out(times.size(), kNaN);
  const std::size_t n = std::min(lap.time.size(), lap.distance.size());
  if (n == 0) return out;
  std::size_t i = 0;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double t = times[k];
    if (!std::isfinite(t)) continue;
    while (i + 1 < n && lap.time[i + 1] <= t) ++i;
    if (t <= lap.time[0]) out[k] = lap.distance[0] * scale;
    else if (i + 1 >= n) out[k] = lap.distance[n - 1] * scale;
    else {
      const double dt = lap.time[i + 1] - lap.time[i];
      const double f = dt > 0 ? (t - lap.time[i]) / dt : 0.0;
      out[k] = (lap.distance[i] + f * (lap.distance[i + 1] - lap.distance[i])) * scale;
    }
  }
  return out;
}

LapDelta lap_delta(const std::vector<LapPath>& laps, const LapDeltaRequest& rq) {
  LapDelta res;
  lap_delta(laps, rq, res);
  return res;
}

void lap_delta(const std::vector<LapPath>& laps, const LapDeltaRequest& rq, LapDelta& res) {
  res.reference = 0;
  res.length = 0.0;
  res.scale.clear();
  res.distance.clear();
  res.ref_time.clear();
  // Without an explicit reference, the usable lap with the shortest duration is taken, and the
  // earlier lap wins on equal durations.
  std::optional<std::size_t> ref = rq.reference;
  if (!ref) {
    for (std::size_t k = 0; k < laps.size(); ++k)
      if (usable(laps[k]) && (!ref || laps[k].duration() < laps[*ref].duration())) ref = k;
  }
  // An out-of-range or unusable reference, or a step that is not positive (NaN included), leaves
  // delta, distance and scale empty.
  if (!ref || *ref >= laps.size() || !usable(laps[*ref]) || !(rq.step > 0)) {
    res.delta.clear();
    return;
  }
  res.reference = *ref;
  res.length = laps[*ref].length();

  // The window is clamped to the reference length, and d1 is never below d0.
  const double d0 = std::clamp(rq.d_start.value_or(0.0), 0.0, res.length);
  const double d1 = std::clamp(rq.d_end.value_or(res.length), d0, res.length);
  // A step too fine for the window is widened so the grid stays within kMaxGridPoints.
  const double step = std::max(rq.step, (d1 - d0) / static_cast<double>(kMaxGridPoints - 1));
  // When kMaxGridPoints does not widen the step, a window from 0 to 1000 m with a 30 m step gives
  // floor(33.3) = 33 steps and points 0, 30, ... 990. 1000 is then appended, so the end of the
  // window always lies on the grid.
  const auto steps = static_cast<std::size_t>(std::floor((d1 - d0) / step));
  res.distance.reserve(steps + 2);
  for (std::size_t k = 0; k <= steps; ++k) res.distance.push_back(d0 + static_cast<double>(k) * step);
  if (res.distance.back() < d1) res.distance.push_back(d1);

  time_at_distance(laps[*ref], res.distance, 1.0, res.ref_time);
  const std::vector<double>& t_ref = res.ref_time;
  res.scale.reserve(laps.size());
  res.delta.resize(laps.size());
  for (std::size_t k = 0; k < laps.size(); ++k) {
    const LapPath& lap = laps[k];
    std::vector<double>& t = res.delta[k];
    if (!usable(lap)) {
      res.scale.push_back(kNaN);
      t.assign(res.distance.size(), kNaN);
      continue;
    }
    // scale maps each lap onto the reference length: a 1010 m lap against a 1000 m reference gets
    // scale 0.990, so its own 1010 m falls on grid point 1000.
    const double scale = res.length / lap.length();
    time_at_distance(lap, res.distance, scale, t);
    // The window starts every lap level with the reference.
    const double offset = t.front() - t_ref.front();
    // Positive values mean the lap is behind the reference at that distance, and the reference lap
    // itself gives zeros. A NaN at either lap's first grid point makes the offset, and so the
    // whole row, NaN.
    for (std::size_t g = 0; g < t.size(); ++g) t[g] = t[g] - t_ref[g] - offset;
    res.scale.push_back(scale);
  }
}

}  // namespace mv::tracks
