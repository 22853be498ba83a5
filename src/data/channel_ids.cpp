/*
 * Resolves multiplexed identifiers to names by linear scans of the constant tables, and builds
 * group and trace names, falling back to the raw number or character when no entry matches.
 */
#include "data/channel_ids.hpp"

#include <fmt/format.h>

namespace mv::data {

namespace {
// Returns a copy of the first matching entry; the size parameter lets one template serve both the
// 2X and the 3X tables.
template <std::size_t N> std::optional<MultiValueName> find_multi(const std::array<MultiValueName, N>& table, int id) {
  for (const auto& e : table)
    if (e.id == id) return e;
  return std::nullopt;
}
}  // namespace

std::optional<std::string_view> id_name(std::span<const IdName> table, int id) {
  for (const auto& e : table)
    if (e.id == id) return e.name;
  return std::nullopt;
}

std::optional<MultiValueName> sensor_2x_names(int id) { return find_multi(GROUP_SENSOR_2X_ID_NAME_LOOKUP, id); }
std::optional<MultiValueName> sensor_3x_names(int id) { return find_multi(GROUP_SENSOR_3X_ID_NAME_LOOKUP, id); }

std::string misc_group_name(int id) {
  if (auto n = id_name(GROUP_MISC_ID_NAME_LOOKUP, id)) return std::string(*n);
  return fmt::format("Misc_{}", id);
}

std::string sensor_1x_group_name(int id) {
  if (auto n = id_name(GROUP_SENSOR_1X_ID_NAME_LOOKUP, id)) return std::string(*n);
  return fmt::format("Sensor_1X_{}", id);
}

std::string debug_module_group_name(std::string_view source_group, int module_id) {
  if (auto n = id_name(GROUP_DEBUG_MODULE_ID_NAME_LOOKUP, module_id)) return fmt::format("{}_{}", source_group, *n);
  return fmt::format("{}_ID{}", source_group, module_id);
}

std::string debug_v_group_name(char code) {
  for (const auto& e : DEBUG_V_POSTFIX_LOOKUP)
    if (e.code == code) return fmt::format("DEBUG_V_{}", e.name);
  return fmt::format("DEBUG_V_{}", code);
}

std::optional<std::string> nav_trace_name(int id, int axis) {
  static constexpr const char* kAxis[] = {"_x", "_y", "_z"};
  const auto n = id_name(GROUP_NAV_ID_NAME_LOOKUP, id);
  // The axis is checked before kAxis is indexed. An unknown identifier or an axis outside 0 to 2
  // gives nullopt, while identifier 5 with axis 1 gives r_y.
  if (!n || axis < 0 || axis > 2) return std::nullopt;
  return std::string(*n) + kAxis[axis];
}

}  // namespace mv::data
