#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "formats/dbc_dmc_tables.hpp"
#include "processing/bit_traces.hpp"
#include "processing/emerl.hpp"

namespace mv::processing {

// Splits the limit and status words of DMC_Status into per-bit traces, but only when the motor and
// battery groups exist too. A missing word skips just its own bits.
void Process_SilixconDMC(data::Type_Data& Data, store::Type_Meta&) {
  if (!Data.contains(data::GROUP_DMC_MOTOR) || !Data.contains(data::GROUP_HV_BAT)) return;
  data::Type_Group* status = Data.find(data::GROUP_DMC_STATUS);
  if (!status) return;
  namespace dmc = formats::Defines_Silixcon;
  Group_SplitBits(*status, data::TRACE_DMC_LIMIT, "DMC_LIMIT_", dmc::DRIVER_LIMIT_BIT_LOOKUP);
  Group_SplitBits(*status, data::TRACE_DMC_STAT, "DMC_STAT_", dmc::DRIVER_STATUS_BIT_LOOKUP);
}

}  // namespace mv::processing
