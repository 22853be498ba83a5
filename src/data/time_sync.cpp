#include "data/time_sync.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "core/num_cast.hpp"
#include "core/syslog.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "data/time_shift.hpp"
#include "data/trace_access.hpp"
#include "geo/interpolation.hpp"

namespace mv::data {

std::optional<double> Datas_SyncTime_byTimestamp(const Type_Data& Data1, Type_Data& Data2, const SyncByTimestamp& p) {
  const Type_Group* g1 = Data1.find(p.PARAM_GROUP_SYNC);
  if (!g1) {
    console_line("Group Sync missing in Data1");
    return std::nullopt;
  }
  const Type_Group* g2 = Data2.find(p.PARAM_GROUP_SYNC);
  if (!g2) {
    console_line("Group Sync missing in Data2");
    return std::nullopt;
  }
  // Time and wall clock at the sample point of a group.
  auto read = [&](const Type_Group& g) {
    const std::size_t n = Group_Length(g);
    // A sample point outside 0..1 (or NaN) lands outside the group and is refused below.
    const auto k = clamped_int<std::size_t>(static_cast<double>(n) * p.PARAM_SAMPLE_POINT, n);
    const Type_Trace& t = trace_or_throw(g, p.PARAM_GROUP_SYNC, DEFAULT_TIME_TRACE, "Datas_SyncTime_byTimestamp");
    const Type_Trace& c = trace_or_throw(g, p.PARAM_GROUP_SYNC, p.PARAM_TRACE_SYNC, "Datas_SyncTime_byTimestamp");
    if (k >= n) throw DataError(fmt::format("Datas_SyncTime_byTimestamp: sample point {} outside group", k));
    return std::pair{t.number(k), c.number(k)};
  };
  const auto [t1, c1] = read(*g1);
  const auto [t2, c2] = read(*g2);
  const double shift = t1 - t2 + (c2 - c1);
  Data_TimeShift(Data2, shift);
  return shift;
}

namespace {

// Sum of |a[j] - b[j + k]| over j in [lo, hi) for every k in [-K, K), where each k has
// its own range. Blocks of j keep the touched parts of a and b in the first-level cache
// while all shifts run over them.
void shift_error_sums(const std::vector<double>& a, const std::vector<double>& b, long K, const std::vector<long>& lo,
                      const std::vector<long>& hi, std::vector<double>& sums) {
  constexpr long kBlock = 1024;
  const long L = static_cast<long>(a.size());
  for (long b0 = 0; b0 < L; b0 += kBlock) {
    const long b1 = std::min(L, b0 + kBlock);
    for (long k = -K; k < K; ++k) {
      const std::size_t ki = static_cast<std::size_t>(k + K);
      const long j0 = std::max(b0, lo[ki]), j1 = std::min(b1, hi[ki]);
      if (j0 >= j1) continue;
      const double* pa = a.data() + j0;
      const double* pb = b.data() + j0 + k;
      const long m = j1 - j0;
      double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
      long j = 0;
      for (; j + 4 <= m; j += 4) {
        s0 += std::fabs(pa[j] - pb[j]);
        s1 += std::fabs(pa[j + 1] - pb[j + 1]);
        s2 += std::fabs(pa[j + 2] - pb[j + 2]);
        s3 += std::fabs(pa[j + 3] - pb[j + 3]);
      }
      for (; j < m; ++j) s0 += std::fabs(pa[j] - pb[j]);
      sums[ki] += (s0 + s1) + (s2 + s3);
    }
  }
}

std::vector<double> resampled_sync(const Type_Group& g, const SyncByTrace& p, const std::vector<double>& grid) {
  const std::size_t n = Group_Length(g);
  std::vector<double> ts, vs;
  const auto t =
      trace_numbers(trace_or_throw(g, p.PARAM_GROUP_SYNC, DEFAULT_TIME_TRACE, "Datas_SyncTime_byTrace"), ts, n);
  const auto v =
      trace_numbers(trace_or_throw(g, p.PARAM_GROUP_SYNC, p.PARAM_TRACE_SYNC, "Datas_SyncTime_byTrace"), vs, n);
  return geo::interp_linear(t, v, grid);
}

}  // namespace

double Datas_SyncTime_byTrace(Type_Data& Data1, Type_Data& Data2, const SyncByTrace& p) {
  if (p.remove_starttimeoffset) {
    Data_RemoveOffset_TimeTrace(Data1);
    Data_RemoveOffset_TimeTrace(Data2);
  }
  const Type_Group& g1 = group_or_throw(Data1, p.PARAM_GROUP_SYNC, "Datas_SyncTime_byTrace");
  const Type_Group& g2 = group_or_throw(Data2, p.PARAM_GROUP_SYNC, "Datas_SyncTime_byTrace");
  const auto [f1, l1] = group_getTimeStartEnd(g1);
  const auto [f2, l2] = group_getTimeStartEnd(g2);
  if (!f1 || !f2) throw DataError("Datas_SyncTime_byTrace: sync group without time");
  const double start = std::max({*f1, *f2, 0.0});
  const double end = std::min(*l1, *l2);
  const std::vector<double> grid = uniform_time_grid(p.PARAM_SAMPLE_TIME, end, start);
  const std::vector<double> s1 = resampled_sync(g1, p, grid);
  const std::vector<double> s2 = resampled_sync(g2, p, grid);

  // Shift k compares s1[j] with s2[j + k]: for k > 0 over j in (k, L - k), for k <= 0 over
  // j in (-2k, L) - the index ranges |k| < i < L - |k| written in terms of s1's index.
  // Shifts of half the grid or more compare no sample, so K is held to the grid length (this
  // also keeps a huge or NaN shift-to-step ratio from sizing the tables).
  const long L = static_cast<long>(grid.size());
  const long K = std::clamp(clamped_int<long>(p.PARAM_MAX_TIME_SHIFT / p.PARAM_SAMPLE_TIME), 0L, L);
  const std::size_t nk = static_cast<std::size_t>(std::max(0L, 2 * K));
  std::vector<long> lo(nk), hi(nk);
  std::vector<double> sums(nk, 0.0);
  for (long k = -K; k < K; ++k) {
    const std::size_t ki = static_cast<std::size_t>(k + K);
    lo[ki] = k > 0 ? k + 1 : 1 - 2 * k;
    hi[ki] = k > 0 ? L - k : L;
  }
  shift_error_sums(s1, s2, K, lo, hi, sums);

  std::optional<long> best;
  double best_err = 0.0;
  for (long k = -K; k < K; ++k) {
    const std::size_t ki = static_cast<std::size_t>(k + K);
    const long count = hi[ki] - lo[ki];
    if (count <= 0) continue;  // no sample left to compare at this shift
    const double err = sums[ki] / static_cast<double>(count);
    if (std::isnan(err)) continue;
    if (!best || err < best_err) best = k, best_err = err;
  }
  if (!best) {
    LogW(fmt::format("Datas_SyncTime_byTrace: no shift could be scored ({} common samples, {} shifts)", L, nk));
    return 0.0;
  }
  const double shift = -p.PARAM_SAMPLE_TIME * static_cast<double>(*best);
  console_line(fmt::format("t_shift: {}", format_double(shift)));
  Data_TimeShift(Data2, shift);
  return shift;
}

}  // namespace mv::data
