/*
 * Post-processing of the high-voltage battery. The current's 16-bit wrap is undone, then the
 * current is integrated into drawn charge. Process_eMerl_Data runs the fix first, so no wrapped
 * samples enter the capacity.
 */
#include <cmath>

#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/data_queries.hpp"
#include "data/trace_access.hpp"
#include "data/trace_arith.hpp"
#include "processing/emerl.hpp"

namespace mv::processing {

namespace {

// Turns A s into mAh; for example, 36 A s becomes 10 mAh.
constexpr double kAs_2_mAh = 0.2777777777777778;  // 1000 / 3600

}  // namespace

void Process_eMerl_FixCurrentOverflow(data::Type_Data& Data, store::Type_Meta&) {
  data::Type_Group* bat = Data.find(data::GROUP_HV_BAT);
  if (!bat || !bat->contains(data::TRACE_CURRENT)) return;
  std::vector<double> i = data::trace_vector(*bat->find(data::TRACE_CURRENT), data::Group_Length(*bat));
  for (double& x : i)
    if (x < HV_CURRENT_OVERFLOW_BELOW) x += HV_CURRENT_OVERFLOW_SPAN;
  data::store_trace(*bat, data::TRACE_CURRENT, std::move(i));
}

void Proces_eMerl_Battery(data::Type_Data& Data, store::Type_Meta&) {
  const data::Type_Group* bat = Data.find(data::GROUP_HV_BAT);
  // The integration needs a time trace; if either trace is missing, the group stays unchanged.
  if (!bat || !bat->contains(data::TRACE_CURRENT) || !bat->contains(data::TRACE_TIME)) return;
  data::Trace_Integrate(Data, data::GROUP_HV_BAT, data::TRACE_CURRENT, data::TRACE_CAPACITY);
  data::Trace_Scale(Data, data::GROUP_HV_BAT, data::TRACE_CAPACITY, kAs_2_mAh, 0.0, data::TRACE_CAPACITY_mAh);
}

}  // namespace mv::processing
