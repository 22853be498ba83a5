/*
 * Gates and orders the navigation chain. Each missing prerequisite ends it with a console line
 * naming the reason. Otherwise "INS" is built, then "VDY" is derived from it and the start values
 * are zeroed.
 */
#include "processing/nav_process.hpp"

#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "processing/nav_ins.hpp"
#include "processing/nav_vdy.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

void Process_Nav(data::Type_Data& Data, store::Type_Meta& meta) {
  if (!store::META_ENABLED(meta, "vehicle_type_is_motorcycle") && !store::META_ENABLED(meta, "vehicle_type_is_car")) {
    console_line("Process_Nav Skipped - No Vehicle Set");
    return;
  }
  if (!store::META_ENABLED(meta, "imu_mount_set")) {
    console_line("Process_Nav Skipped - Mount not calibrated");
    return;
  }
  if (!store::META_ENABLED(meta, "is_calib_gyro")) {
    console_line("Process_Nav Skipped - Gyro not calibrated");
    return;
  }
  Process_Nav_INS(Data, meta);
  // Process_Nav_INS can return without creating "INS", and the next two steps read it.
  if (!Data.contains(data::GROUP_INS)) return;
  Process_Nav_Create_GroupVDY_fromINS(Data, meta);
  Process_Nav_Zero_StartValues(Data, meta);
}

}  // namespace mv::processing
