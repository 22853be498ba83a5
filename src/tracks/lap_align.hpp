// Laps compared by the distance driven since their start gate instead of by time, so that the
// same corner lines up in every lap: each lap's distance is scaled to the reference lap's
// length (laps differ by the line driven and by position noise), the time at which each lap
// reaches every point of a distance grid is read off, and the delta-time of every lap against
// the reference is the difference of those times, taken from zero at the grid's start.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace mv::tracks {

// Cumulative distance in metres along (lat, lon) positions, starting at 0. A position that is
// not a valid number adds nothing; the next valid one continues from the last valid one.
std::vector<double> path_distance(std::span<const double> lat, std::span<const double> lon);
// The same into `out`, whose memory is reused (callers that align laps again and again keep
// their buffers: fresh memory for every request costs more than the arithmetic).
void path_distance(std::span<const double> lat, std::span<const double> lon, std::vector<double>& out);

// One lap: the times of its samples (ascending) and the distance driven at each.
struct LapPath {
  std::vector<double> time;
  std::vector<double> distance;
  double duration() const { return time.size() < 2 ? 0.0 : time.back() - time.front(); }
  double length() const { return distance.empty() ? 0.0 : distance.back(); }
};

// Adds a first sample at t_begin and a last at t_end when they lie outside the samples, at the
// speed of the first and last pair of samples (the distance from t_begin on).
void extend_to_span(LapPath& lap, double t_begin, double t_end);

// Time (from the lap's first sample) at which the lap, its distance multiplied by `scale`,
// first reaches each grid distance (ascending), linear between samples; NaN beyond the lap.
// Standing still or a distance that falls back (noise) never moves the time backwards.
std::vector<double> time_at_distance(const LapPath& lap, std::span<const double> grid, double scale = 1.0);
void time_at_distance(const LapPath& lap, std::span<const double> grid, double scale, std::vector<double>& out);

// Scaled distance of the lap at the given times (ascending), linear, held at the ends.
std::vector<double> distance_at_time(const LapPath& lap, std::span<const double> times, double scale = 1.0);

// Largest distance grid of one request (a finer step is widened to fit).
inline constexpr std::size_t kMaxGridPoints = 1'000'000;

struct LapDeltaRequest {
  std::optional<std::size_t> reference;  // default: the fastest lap
  double step = 1.0;                     // grid spacing in metres
  std::optional<double> d_start, d_end;  // window on the reference distance; default the whole lap
};

struct LapDelta {
  std::size_t reference = 0;
  double length = 0.0;                     // reference lap length in metres
  std::vector<double> scale;               // per lap: reference length / lap length
  std::vector<double> distance;            // the grid
  std::vector<double> ref_time;            // reference lap's time at each grid distance
  std::vector<std::vector<double>> delta;  // per lap, seconds behind the reference (NaN: no data)
};

// Laps shorter than two samples or without distance take no part (NaN deltas); nothing
// (empty distance) when no lap is usable or the reference is not.
LapDelta lap_delta(const std::vector<LapPath>& laps, const LapDeltaRequest& rq = {});
// The same into `out`, reusing the memory of its arrays.
void lap_delta(const std::vector<LapPath>& laps, const LapDeltaRequest& rq, LapDelta& out);

}  // namespace mv::tracks
