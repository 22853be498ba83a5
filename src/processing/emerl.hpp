// Processing of the electric vehicle with a DMC motor controller and a high-voltage battery:
// controller status and limit bits, the battery current's 16-bit overflow, the charge drawn,
// and the motor map (largest power per speed bin).
#pragma once

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// Width of a motor-map speed bin, rpm.
inline constexpr double MOTOR_MAP_BIN_RPM = 250.0;
// Battery currents below this (A) are 16-bit overflows of large discharge currents ...
inline constexpr double HV_CURRENT_OVERFLOW_BELOW = -200.0;
// ... and get the 16-bit range at 0.01 A added back.
inline constexpr double HV_CURRENT_OVERFLOW_SPAN = 655.35;

// Process_SilixconDMC, Process_eMerl_FixCurrentOverflow, Proces_eMerl_Battery, Process_MotorMap.
void Process_eMerl_Data(data::Type_Data& Data, store::Type_Meta& meta);
// Needs "DMC_Motor", "DMC_Status" and "HV_Battery": "DMC_LIMIT_{bit}" and "DMC_STAT_{bit}"
// traces in "DMC_Status".
void Process_SilixconDMC(data::Type_Data& Data, store::Type_Meta& meta);
// "HV_Battery" "Current" below -200 A gets 655.35 A added.
void Process_eMerl_FixCurrentOverflow(data::Type_Data& Data, store::Type_Meta& meta);
// "HV_Battery" "Capacity" (A s, trapezoidal integral of "Current") and "Capacity_mAh".
void Proces_eMerl_Battery(data::Type_Data& Data, store::Type_Meta& meta);
// Group "DMC_MAP_Motor" (no time trace): 250 rpm bin centres of the non-negative motor speeds,
// ascending, with the largest "Motor_Power" of each bin.
void Process_MotorMap(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
