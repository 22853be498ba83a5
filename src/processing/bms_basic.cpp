/*
 * Builds the per-cell, status-bit and per-sensor temperature data of the two-sided battery
 * management system. Each side is handled only when both its status and cell groups exist. Its
 * cell group is split and merged by the ID trace into cell-named traces, and its status word is
 * split into bits. After that, the temperature group is split by ID into one new group per sensor.
 */
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/group_select.hpp"
#include "processing/bit_traces.hpp"
#include "processing/bms.hpp"

namespace mv::processing {

namespace {

// Only whole numbers below 1e9 in size count, so the later cast to int64 is exact; NaN and
// fractions give no name.
bool is_whole(double id) { return std::isfinite(id) && std::trunc(id) == id && std::fabs(id) < 1.0e9; }

std::optional<double> number_of(const Value& v) {
  if (!v.is_number()) return std::nullopt;
  return v.as_double();
}

struct Side {
  std::string_view status, cell;
};
constexpr Side kSides[] = {{data::GROUP_BMS_STATUS_L, data::GROUP_BMS_CELL_L},
                           {data::GROUP_BMS_STATUS_R, data::GROUP_BMS_CELL_R}};

}  // namespace

std::optional<std::string> bms_temp_group_name(double id) {
  if (!is_whole(id)) return std::nullopt;
  const auto n = static_cast<std::int64_t>(id);
  // Example: id 3 gives "BMS_NTC_L_1", while id 9, which is not in the table, gives "BMS_Temp_9".
  for (const auto& [num, name] : BMS_TEMP_ID_LOOKUP)
    if (num == n) return fmt::format("BMS_{}", name);
  return fmt::format("BMS_Temp_{}", n);
}

std::optional<std::string> bms_cell_name(double id) {
  if (!is_whole(id) || id < 0) return std::nullopt;
  // Example: id 5 gives "Cell05"; id 123 gives "Cell123", because the width of two is only a
  // minimum.
  return fmt::format("Cell{:02}", static_cast<std::int64_t>(id));
}

void Process_BMS_Basic(data::Type_Data& Data, store::Type_Meta&) {
  for (const Side& side : kSides) {
    if (!Data.contains(side.status) || !Data.contains(side.cell)) continue;
    const data::Type_Group& cell = *Data.find(side.cell);
    // Without both an ID and a time trace the cell split is skipped, but the status bits of that
    // side are still split.
    if (cell.contains(data::TRACE_ID) && cell.contains(data::TRACE_TIME))
      data::Group_SplitMerge_ByTraceValue(Data, side.cell, data::TRACE_ID, {}, [](const Value& v) {
        const auto id = number_of(v);
        // Non-numeric IDs, fractions and negative IDs get no cell name.
        return id ? bms_cell_name(*id) : std::nullopt;
      });
    Group_SplitBits(*Data.find(side.status), data::TRACE_BMS_STATUS_BITS, "StatusBits_", BMS_STATUS_BIT_LOOKUP);
  }

  const data::Type_Group* temp = Data.find(data::GROUP_BMS_TEMP);
  if (!temp || !temp->contains(data::TRACE_ID)) return;
  data::GroupMap sensors = data::Group_Split_ByTraceValue(*temp, data::TRACE_ID, [](const Value& v) {
    const auto id = number_of(v);
    return id ? bms_temp_group_name(*id) : std::nullopt;
  });
  // Each sensor group is stored under its own name at the top level of Data.
  for (auto& [name, group] : sensors) Data.set(name, std::move(group));
}

}  // namespace mv::processing
