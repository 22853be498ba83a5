// The inertial navigation of one log: the "INS" group on a 25 ms grid over "Gyroscope" with
// the sensor inputs, the references from "VDY_Ref", the enable flags, the state integrated
// sample by sample with Nav_Step (or Nav_Step_SideSlip) and the error traces against the
// references.
#pragma once

#include <functional>
#include <string_view>

#include "data/type_data.hpp"
#include "processing/nav_step.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

// The reference variant the configurations use, kept under its own name.
inline constexpr std::string_view GROUP_VDY_REF_USED = "VDY_Ref_IMU_Velx_Head_Posi";

// Called after the reference is built and before "INS" takes it over, to alter "VDY_Ref".
using NavRefModFunc = std::function<void(data::Type_Data&, store::Type_Meta&)>;

// Needs "Accelerometer", "Gyroscope" and "GPS_Dynamics" (silently skipped otherwise).
void Process_Nav_INS(data::Type_Data& Data, store::Type_Meta& meta, const NavRefModFunc& ref_mod = {});

// "INS" on the 25 ms grid over "Gyroscope": "AccelX_sen" ... "GyroZ_sen" (linear) and the
// enable flags, all 1.
void Process_Nav_INS_CreateGroup(data::Type_Data& Data, store::Type_Meta& meta);
// The "INS" reference traces from "VDY_Ref" (order 0.5; a missing source gives NaN).
void Process_Nav_INS_SetupRef_From_VDY_Ref(data::Type_Data& Data, store::Type_Meta& meta);
// "ins_start_vel", "ins_start_ori", "ins_start_geo" from REF_GROUP at the first "INS" time.
void Process_Nav_INS_Setup_StartValues(data::Type_Data& Data, store::Type_Meta& meta,
                                       std::string_view REF_GROUP = GROUP_VDY_REF_USED);
// The six reference weights by "logger_type"; weights already in the parameters are kept.
void Process_Nav_Setup_RefAlpha(data::Type_Data& Data, store::Type_Meta& meta);
// The integration over every "INS" sample and its output traces.
void Process_Nav_INS_Calculate(data::Type_Data& Data, store::Type_Meta& meta);
// Error traces of the state against the references, and the distances.
void Process_Nav_INS_Analyse(data::Type_Data& Data, store::Type_Meta& meta);

// Cut-off frequencies (Hz) of the reference weights by logger type.
struct NavCutoffs {
  double v, roll, pitch, yaw, p, a;
};
NavCutoffs nav_ref_cutoffs(std::string_view logger_type);
// Weights on the 25 ms grid from the cut-offs.
NavWeights nav_ref_weights(const NavCutoffs& fc);

}  // namespace mv::processing
