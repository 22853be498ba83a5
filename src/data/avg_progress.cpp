/*
 * Averages traces across recordings by resampling each one onto a shared Progress grid and summing
 * sample by sample, so recordings of different length line up by position along the course rather
 * than by time. Each trace is handled in turn across every input, then divided by the input count.
 */
#include "data/avg_progress.hpp"

#include <vector>

#include "data/channel_traces.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "data/trace_access.hpp"
#include "geo/interpolation.hpp"

namespace mv::data {

Type_Data Datas_Avg_Traces_byProgress(std::span<const Type_Data* const> Datas, std::string_view GROUP,
                                      const NameList& TRACES) {
  const std::vector<double> progress = uniform_time_grid(0.001, 1.0, 0.0);
  const std::size_t m = progress.size();
  Type_Data out;
  Type_Group& dst = out[GROUP];
  dst.set(TRACE_PROGRESS, Type_Trace(progress));
  for (const auto& trace : TRACES) {
    // sum collects the resampled values of all inputs, while tmp is refilled by interpolation for
    // each input in turn.
    std::vector<double> sum(m, 0.0), tmp(m);
    for (const Type_Data* d : Datas) {
      const Type_Group& g = group_or_throw(*d, GROUP, "Datas_Avg_Traces_byProgress");
      const std::size_t n = Group_Length(g);
      std::vector<double> ps, vs;
      const auto p = trace_numbers(trace_or_throw(g, GROUP, TRACE_PROGRESS, "Datas_Avg_Traces_byProgress"), ps, n);
      const auto v = trace_numbers(trace_or_throw(g, GROUP, trace, "Datas_Avg_Traces_byProgress"), vs, n);
      geo::interp_linear(p, v, progress, tmp);
      for (std::size_t i = 0; i < m; ++i) sum[i] += tmp[i];
    }
    if (!Datas.empty())
      for (double& s : sum) s /= static_cast<double>(Datas.size());
    dst.set(trace, Type_Trace(std::move(sum)));
  }
  return out;
}

}  // namespace mv::data
