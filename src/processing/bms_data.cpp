/*
 * Clamps every trace whose name starts with "Voltage" in the left and right cell groups to the
 * physical 0 to 5 V range. NaN samples stay NaN.
 */
#include <algorithm>
#include <cmath>

#include "data/channel_groups.hpp"
#include "data/data_queries.hpp"
#include "data/trace_access.hpp"
#include "processing/bms.hpp"

namespace mv::processing {

void Process_BMS_CellVoltages(data::Type_Data& Data, store::Type_Meta&) {
  for (std::string_view name : {data::GROUP_BMS_CELL_L, data::GROUP_BMS_CELL_R}) {
    data::Type_Group* g = Data.find(name);
    if (!g) continue;
    const std::size_t n = data::Group_Length(*g);
    for (const std::string& trace : g->keys()) {
      if (!trace.starts_with("Voltage")) continue;
      std::vector<double> v = data::trace_vector(*g->find(trace), n);
      for (double& x : v)
        if (!std::isnan(x)) x = std::clamp(x, BMS_CELL_VOLTAGE_MIN, BMS_CELL_VOLTAGE_MAX);
      data::store_trace(*g, trace, std::move(v));
    }
  }
}

void Process_BMS_Data(data::Type_Data& Data, store::Type_Meta& meta) {
  Process_BMS_Basic(Data, meta);
  // Runs after the basic step, so the clamp sees the cell traces as the split left them.
  Process_BMS_CellVoltages(Data, meta);
}

}  // namespace mv::processing
