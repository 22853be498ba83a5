// Unpacking of the groups in which the logger multiplexed several channels by an id.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "data/channel_ids.hpp"
#include "data/data_queries.hpp"
#include "data/group_select.hpp"
#include "data/trace_interpolate.hpp"
#include "processing/process_basic.hpp"

namespace mv::processing {

namespace {

// The id of a split value; nothing for invalid numbers and texts.
std::optional<int> value_id(const Value& v) {
  if (!v.is_number()) return std::nullopt;
  const double x = v.as_double();
  if (!std::isfinite(x) || std::abs(x) > 1e9) return std::nullopt;
  return static_cast<int>(std::llround(x));
}

// Splits GROUP by ID_TRACE into groups named by name_of (nothing drops the rows); the new
// groups are added to the data set (replacing groups of the same name). False when GROUP or
// its id trace is missing.
bool split_into_groups(Type_Data& Data, std::string_view GROUP, std::string_view ID_TRACE,
                       const std::function<std::optional<std::string>(int)>& name_of,
                       const data::Val2TraceRenameFunc& rename = {}) {
  const Type_Group* g = Data.find(GROUP);
  if (!g || !g->contains(ID_TRACE)) return false;
  auto parts = data::Group_Split_ByTraceValue(
      *g, ID_TRACE,
      [&](const Value& v) -> std::optional<std::string> {
        const auto id = value_id(v);
        return id ? name_of(*id) : std::nullopt;
      },
      rename);
  for (auto& [name, part] : parts) Data.set(name, std::move(part));
  return true;
}

// A multiplexed vector group ("Nav", "Quadro") becomes one wide group: the sorted distinct
// times as time base and per id the nearest value of "ValueX/Y/Z" as name + "_x/_y/_z".
void unpack_wide(Type_Data& Data, std::string_view GROUP,
                 const std::function<std::optional<std::string>(int)>& name_of) {
  const Type_Group* g = Data.find(GROUP);
  if (!g || !g->contains("ID") || !g->contains("Time")) return;
  std::vector<double> base = g->find("Time")->to_doubles();
  base.resize(data::Group_Length(*g));
  std::erase_if(base, [](double t) { return std::isnan(t); });
  std::sort(base.begin(), base.end());
  base.erase(std::unique(base.begin(), base.end()), base.end());

  const auto parts = data::Group_Split_ByTraceValue(*g, "ID", [&](const Value& v) -> std::optional<std::string> {
    const auto id = value_id(v);
    return id ? name_of(*id) : std::nullopt;
  });
  Type_Group wide;
  wide.set("Time", Type_Trace(base));
  for (const auto& [name, part] : parts) {
    const Type_Trace* t = part.find("Time");
    if (!t) continue;
    const std::vector<double> time = t->to_doubles();
    for (const auto& [src, suffix] :
         {std::pair{"ValueX", "_x"}, std::pair{"ValueY", "_y"}, std::pair{"ValueZ", "_z"}}) {
      const Type_Trace* v = part.find(src);
      if (!v) continue;
      if (auto res = data::trace_interpolate(*v, time, base, 0)) wide.set(name + suffix, std::move(*res));
    }
  }
  Data.set(GROUP, std::move(wide));
}

// DEBUG_V ids are character codes; codes that are no letter or digit keep their number so the
// group name stays a valid data-set name.
std::string debug_v_name(int id) {
  if (id > 0 && id < 128 && std::isalnum(id)) return data::debug_v_group_name(static_cast<char>(id));
  return fmt::format("DEBUG_V_{}", id);
}

bool unpack_multi_value(Type_Data& Data, std::string_view GROUP, std::optional<data::MultiValueName> (*names)(int)) {
  return split_into_groups(
      Data, GROUP, "ID",
      [&](int id) -> std::optional<std::string> {
        if (auto n = names(id)) return std::string(n->group);
        return fmt::format("{}_{}", GROUP, id);
      },
      [&](const Value& v, const std::string& trace) -> std::string {
        const auto id = value_id(v);
        const auto n = id ? names(*id) : std::nullopt;
        if (!n) return {};
        for (std::size_t k = 0; k < 3; ++k)
          if (trace == fmt::format("Value{}", k + 1) && !n->traces[k].empty()) return std::string(n->traces[k]);
        return {};
      });
}

}  // namespace

void Process_Basic_Extract_NAV(Type_Data& Data, Type_Meta& /*meta*/) {
  // Ids without a name are dropped.
  unpack_wide(Data, "Nav", [](int id) -> std::optional<std::string> {
    if (auto n = data::id_name(data::GROUP_NAV_ID_NAME_LOOKUP, id)) return std::string(*n);
    return std::nullopt;
  });
}

void Process_Basic_UnpackGroups(Type_Data& Data, Type_Meta& /*meta*/) {
  split_into_groups(Data, "DEBUG_V", "ID", [](int id) -> std::optional<std::string> { return debug_v_name(id); });

  // A multiplexed group goes away only once it was split (a group without its id trace stays).
  if (split_into_groups(Data, "Sensor_1X", "ID",
                        [](int id) -> std::optional<std::string> { return data::sensor_1x_group_name(id); }))
    Data.erase("Sensor_1X");
  if (unpack_multi_value(Data, "Sensor_2X", &data::sensor_2x_names)) Data.erase("Sensor_2X");
  if (unpack_multi_value(Data, "Sensor_3X", &data::sensor_3x_names)) Data.erase("Sensor_3X");
  if (split_into_groups(Data, "Misc", "ID",
                        [](int id) -> std::optional<std::string> { return data::misc_group_name(id); }))
    Data.erase("Misc");
  for (std::string_view group : {"DEBUG_MODULE_DT", "DEBUG_MODULE_DT_BETWEEN", "DEBUG_MODULE_USAGE"}) {
    if (split_into_groups(Data, group, "ModuleID", [group](int id) -> std::optional<std::string> {
          return data::debug_module_group_name(group, id);
        }))
      Data.erase(group);
  }
  unpack_wide(Data, "Quadro", [](int id) -> std::optional<std::string> {
    if (auto n = data::id_name(data::GROUP_QUADRO_ID_NAME_LOOKUP, id)) return std::string(*n);
    return fmt::format("Quadro_ID_{}", id);
  });
}

}  // namespace mv::processing
