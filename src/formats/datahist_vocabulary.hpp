// Names and scale factors of the data-history database files. Physical quantities are stored
// as integers, stored = physical x factor; reading multiplies by the inverse factor.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace mv::formats {

inline constexpr std::string_view SQL_TABLE_DATA_HIST = "DATA_HIST";

inline constexpr std::string_view SQL_COL_TIMESTAMP = "timestamp";  // ms since the Unix epoch (UTC)
inline constexpr std::string_view SQL_COL_DEVICE_ID = "device_id";
inline constexpr std::string_view SQL_COL_META = "meta";
inline constexpr std::string_view SQL_COL_LAT = "lat";
inline constexpr std::string_view SQL_COL_LON = "lon";

using ColumnFactor = std::pair<std::string_view, double>;

// Column -> factor. Columns not listed ("timestamp", "timestamp_from", "timestamp_to",
// "device_id", "meta", "aux_relay", "gps_fix", "gps_sat", any other) are stored as they are.
inline constexpr auto SQL_LOOKUP_COL_SCALER = std::to_array<ColumnFactor>({
    {"lat", 10000000},  {"lon", 10000000}, {"alt", 100},        {"head", 25},        {"vel", 100},
    {"roll", 10000},    {"pitch", 10000},  {"yaw", 10000},      {"score", 1},        {"hv_soc", 100.0},
    {"hv_volt", 100.0}, {"hv_curr", 20.0}, {"hv_energy", 10.0}, {"env_temp", 10},    {"env_humid", 2},
    {"env_press", 50},  {"baro_alt", 10},  {"baro_press", 100}, {"baro_temp", 10},   {"bat_soc", 1},
    {"bat_volt", 1000}, {"bat_curr", 10},  {"aux_ac_pwr", 10},  {"aux_ac_volt", 10},
});

// Column -> 1 / factor, for every column of SQL_LOOKUP_COL_SCALER.
inline constexpr auto SQL_LOOKUP_COL_SCALER_INV = [] {
  std::array<ColumnFactor, SQL_LOOKUP_COL_SCALER.size()> inv{};
  for (std::size_t i = 0; i < inv.size(); ++i)
    inv[i] = {SQL_LOOKUP_COL_SCALER[i].first, 1.0 / SQL_LOOKUP_COL_SCALER[i].second};
  return inv;
}();

// The inverse factor of a scaled column; nothing for columns stored as they are.
constexpr std::optional<double> sql_col_scaler_inv(std::string_view column) {
  for (const auto& [name, inv] : SQL_LOOKUP_COL_SCALER_INV)
    if (name == column) return inv;
  return std::nullopt;
}

}  // namespace mv::formats
