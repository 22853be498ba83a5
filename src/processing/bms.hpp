// Processing of a two-sided battery-management system: per-cell traces from the cell groups
// multiplexed by cell number, status bit traces, temperature groups per sensor, and cell
// voltages clamped to the physical range.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "data/type_data.hpp"
#include "formats/dbc_dmc_tables.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

inline constexpr std::array<formats::Defines_Silixcon::BitName, 5> BMS_STATUS_BIT_LOOKUP = {{
    {"FaultState", 0},
    {"FaultOvervolt", 1},
    {"FaultUndervolt", 2},
    {"FaultPecError", 3},
    {"FaultUndervoltSoft", 4},
}};

inline constexpr std::array<std::pair<int, std::string_view>, 8> BMS_TEMP_ID_LOOKUP = {{
    {0, "DieTemp_L"},
    {1, "DieTemp_R"},
    {2, "NTC_L_0"},
    {3, "NTC_L_1"},
    {4, "NTC_L_2"},
    {5, "NTC_R_0"},
    {6, "NTC_R_1"},
    {7, "NTC_R_2"},
}};

// Cell voltages outside this range (V) are measurement faults and are clamped to it.
inline constexpr double BMS_CELL_VOLTAGE_MIN = 0.0;
inline constexpr double BMS_CELL_VOLTAGE_MAX = 5.0;

// The group of a temperature sensor: "BMS_" + name, or "BMS_Temp_" + number when unknown;
// nothing for an id that is not a whole number.
std::optional<std::string> bms_temp_group_name(double id);
// "Cell" + two digits; nothing for an id that is not a non-negative whole number.
std::optional<std::string> bms_cell_name(double id);

// Process_BMS_Basic, then Process_BMS_CellVoltages.
void Process_BMS_Data(data::Type_Data& Data, store::Type_Meta& meta);
// For each side with status and cell group: cells merged by "ID" into "{value}_CellNN" traces,
// "StatusBits_{bit}" traces; "BMS_Temp" split by "ID" into one group per sensor.
void Process_BMS_Basic(data::Type_Data& Data, store::Type_Meta& meta);
// Traces starting with "Voltage" in "BMS_L_Cell" and "BMS_R_Cell" clamped to 0 ... 5.
void Process_BMS_CellVoltages(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
