// The named processing configurations: ordered lists of step names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mv::processing {

using StepList = std::vector<std::string>;

// Eight steps: the pre steps, then Process_Baro and Process_AGM, with Process_Cleanup last.
// Process_Baro_Pre comes before Process_Baro because Process_Baro takes the Velocity_Altitude that
// Process_Baro_Pre derives and uses it for its pitch angle.
inline const StepList PROCESS_CFG_BASIC = {"Process_Basic",    "Process_Misc", "Process_GPS_Pre", "Process_AGM_Pre",
                                           "Process_Baro_Pre", "Process_Baro", "Process_AGM",     "Process_Cleanup"};

// Basic plus Process_GPS_Create_Group_Dynamics after the pre steps, and the eMerl and BMS steps
// before cleanup. This is the same order as ProcessMain without Process_Develop,
// Process_MLX_Motorcycle and Process_Debug.
inline const StepList PROCESS_CFG_DEFAULT = {
    "Process_Basic",    "Process_Misc",     "Process_GPS_Pre",
    "Process_AGM_Pre",  "Process_Baro_Pre", "Process_GPS_Create_Group_Dynamics",
    "Process_Baro",     "Process_AGM",      "Process_eMerl_Data",
    "Process_BMS_Data", "Process_Cleanup"};

// Default plus Process_Develop and Process_Debug. Process_Debug runs before Process_Cleanup, which
// removes only groups without traces and the tmp names, so the delta_Time traces that
// Process_Debug adds are kept.
inline const StepList PROCESS_CFG_DEVELOP = {
    "Process_Basic",    "Process_Misc",     "Process_GPS_Pre",
    "Process_AGM_Pre",  "Process_Baro_Pre", "Process_GPS_Create_Group_Dynamics",
    "Process_Baro",     "Process_AGM",      "Process_eMerl_Data",
    "Process_BMS_Data", "Process_Develop",  "Process_Debug",
    "Process_Cleanup"};

// Ends without Process_Cleanup.
inline const StepList PROCESS_CFG_DRIVE = {"Process_Basic",   "Process_Misc",       "Process_GPS_Pre",
                                           "Process_AGM_Pre", "Process_Baro_Pre",   "Process_GPS_Create_Group_Dynamics",
                                           "Process_AGM",     "Process_eMerl_Data", "Process_BMS_Data",
                                           "Process_Nav",     "Process_Develop",    "Process_MLX_Motorcycle",
                                           "Process_Debug"};

// Ends without Process_Cleanup.
inline const StepList PROCESS_CFG_MASTER_NAV = {
    "Process_Basic",   "Process_Misc",     "Process_GPS_Pre",
    "Process_AGM_Pre", "Process_Baro_Pre", "Process_GPS_Create_Group_Dynamics",
    "Process_AGM",     "Process_Nav",      "Process_Plot_Basic"};

// The configuration of a short name ("basic", "default", "develop", "drive", "master_nav");
// nullptr for other names.
const StepList* process_config_byName(std::string_view name);

}  // namespace mv::processing
