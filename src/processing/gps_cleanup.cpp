/*
 * Removes isolated position spikes from the GPS position and speed groups and evens out their
 * lengths. Process_GPS_FixGPSPosiChannel flags rows with a mean and standard-deviation test on
 * longitude and latitude, then removes the flagged row indices from both groups.
 * CheckGPS_GroupLength pads the shorter group with its last row.
 */
#include "processing/gps_cleanup.hpp"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/data_queries.hpp"
#include "geo/statistics.hpp"
#include "processing/gps_arrays.hpp"

namespace mv::processing {

using data::Type_Data;
using data::Type_Group;

namespace {

constexpr double kOutlierSigma = 5.0;
constexpr double kMaxOutlierShare = 0.01;
constexpr std::size_t kMaxLengthDifference = 10;

// Flags are only set, never cleared, so the longitude and latitude passes add up. The mean and
// spread include the outliers themselves, and a constant trace (sd 0) flags nothing because the
// bounds are strict.
void flag_outliers(std::span<const double> x, std::vector<std::uint8_t>& outlier) {
  double mean = 0.0;
  for (double v : x) mean += v;
  mean /= static_cast<double>(x.size());
  const double sd = geo::getStandardDeviation(x);
  for (std::size_t i = 0; i < x.size() && i < outlier.size(); ++i)
    if (x[i] < mean - kOutlierSigma * sd || x[i] > mean + kOutlierSigma * sd) outlier[i] = 1;
}

}  // namespace

std::size_t Process_GPS_FixGPSPosiChannel(Type_Data& Data) {
  Type_Group* pos = Data.find(data::GROUP_GPS_POSI);
  Type_Group* spd = Data.find(data::GROUP_GPS_SPEED);
  if (!pos || !spd || !pos->contains(data::TRACE_LAT) || !pos->contains(data::TRACE_LON)) return 0;
  const std::size_t n = data::Group_Length(*pos);
  if (n == 0) return 0;
  std::vector<std::uint8_t> outlier(n, 0);
  flag_outliers(std::span<const double>(gps_f64(*pos, data::TRACE_LON)).first(n), outlier);
  flag_outliers(std::span<const double>(gps_f64(*pos, data::TRACE_LAT)).first(n), outlier);
  std::size_t count = 0;
  for (auto o : outlier) count += o;
  if (count == 0) return 0;
  // With 1000 rows, at most 10 flagged rows are removed; an 11th flagged row leaves both groups
  // unchanged.
  if (static_cast<double>(count) > kMaxOutlierShare * static_cast<double>(n)) {
    console_line("FixGPSPosiChannel: to many Ausreisser gefunden.");
    return 0;
  }
  std::vector<std::uint8_t> keep(n);
  for (std::size_t i = 0; i < n; ++i) keep[i] = !outlier[i];
  gps_keep_rows(*pos, keep);
  // The speed group loses the same row indices. If it is longer, its rows past N are kept; if it
  // is shorter, KEEP is cut to its length.
  keep.resize(std::min(keep.size(), data::Group_Length(*spd)));
  gps_keep_rows(*spd, keep);
  return count;
}

bool CheckGPS_GroupLength(Type_Data& Data) {
  Type_Group* pos = Data.find(data::GROUP_GPS_POSI);
  Type_Group* spd = Data.find(data::GROUP_GPS_SPEED);
  if (!pos || !spd) return false;
  const std::size_t np = data::Group_Length(*pos), ns = data::Group_Length(*spd);
  const std::size_t diff = np > ns ? np - ns : ns - np;
  if (diff > kMaxLengthDifference) {
    console_line(fmt::format(
        "CheckGPS_GroupLength: length of Group GPS Posi and GPS Speed are to different: {} vs {} = {}", np, ns, diff));
    return false;
  }
  Type_Group& shorter = np < ns ? *pos : *spd;
  const std::size_t target = std::max(np, ns);
  // An empty shorter group cannot be padded, so it stays unchanged and the result is false.
  if (diff == 0 || data::Group_Length(shorter) == 0) return diff == 0;
  const std::size_t last = data::Group_Length(shorter) - 1;
  // With 100 position rows and 95 speed rows, the speed group gets five copies of its row 94,
  // trace by trace.
  while (data::Group_Length(shorter) < target)
    shorter.append_sample([last](const std::string&, const data::Type_Trace& t) { return t.value(last); });
  return true;
}

}  // namespace mv::processing
