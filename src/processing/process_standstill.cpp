// Cropping a log to the window in which the vehicle moved.
#include <cmath>

#include <fmt/format.h>

#include "core/num_cast.hpp"
#include "core/syslog.hpp"
#include "data/crop_split.hpp"
#include "data/data_queries.hpp"
#include "data/trace_access.hpp"
#include "processing/process_basic.hpp"

namespace mv::processing {

namespace {

// Only samples strictly faster than this count as moving.
constexpr double kSpeedThreshold = 7;  // m/s
constexpr double kMargin = 5;          // s
constexpr double kMinDuration = 60;    // s

// Rounds to whole milliseconds before splitting, so the seconds never show 60.000. For example,
// 125.4567 s becomes 125457 ms, which is 2 minutes and 5.457 s, giving "02:05.457".
std::string min_sec(double t) {
  const double total_ms = std::round(t * 1000);
  const auto minutes = clamped_int<long long>(std::floor(total_ms / 60000));
  return fmt::format("{:02}:{:06.3f}", minutes, (total_ms - static_cast<double>(minutes) * 60000) / 1000);
}

}  // namespace

void Process_StandStill_StartEnd(Type_Data& Data, Type_Meta& /*meta*/) {
  const Type_Group* g = Data.find("GPS_Speed");
  if (!g || !g->contains("Velocity") || !g->contains("Time")) return;
  const std::size_t n = data::Group_Length(*g);
  if (n == 0) return;
  const std::vector<double> t = data::trace_vector(*g->find("Time"), n);
  const std::vector<double> v = data::trace_vector(*g->find("Velocity"), n);
  // These hold the first and last sample indices above the threshold; they stay empty when the
  // vehicle never moved.
  std::optional<std::size_t> first, last;
  for (std::size_t i = 0; i < n; ++i) {
    if (v[i] > kSpeedThreshold) {
      if (!first) first = i;
      last = i;
    }
  }
  if (!first) return;
  double t_start = t[*first];
  double t_end = t[*last];
  const double t_min = t.front();
  const double t_max = t.back();
  // A short drive is left alone. For example, moving from t=100 to t=150 spans only 50 s, so
  // nothing is cut.
  if (!(t_end - t_start > kMinDuration)) return;
  // Returns when the margins around the moving window would already reach both ends of the log, so
  // cropping would remove nothing.
  if (!(t_start - kMargin > t_min || t_end + kMargin < t_max)) return;
  t_start = std::max(t_start - kMargin, t_min);
  t_end = std::min(t_end + kMargin, t_max);
  console_line(fmt::format("Start: {} End: {}", min_sec(t_start), min_sec(t_end)));
  data::DataSplit cut = data::Data_Split(Data, t_start - kMargin, t_end + kMargin, true);
  // Each group in cut.after is moved into Data under its name.
  for (auto& [name, group] : cut.after) Data.set(name, std::move(group));
}

}  // namespace mv::processing
