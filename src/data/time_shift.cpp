/*
 * Applies time * clock_speed_correction + dt to the "Time" trace of one group or of every group,
 * and shifts a whole data set so that its earliest first time becomes 0.
 */
#include "data/time_shift.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/data_edit.hpp"
#include "data/trace_access.hpp"

namespace mv::data {

namespace {

void shift_group(Type_Group& g, double dt, double csc) {
  Type_Trace* t = g.find(DEFAULT_TIME_TRACE);
  if (!t) return;
  // A non-double time trace is converted first so the shift can be written in place.
  if (t->form() != TraceForm::F64) *t = Type_Trace(t->to_doubles());
  // Example: 10 s with correction 1.001 and dt -2 becomes 8.01 s.
  for (double& x : t->f64_inplace()) x = x * csc + dt;
}

}  // namespace

void Group_TimeShift(Type_Data& Data, std::string_view GROUP, double dt, double clock_speed_correction,
                     std::string_view GROUP_RES) {
  group_or_throw(Data, GROUP, "Group_TimeShift");
  // A GROUP_RES equal to GROUP counts as in place, so no copy is made.
  if (!GROUP_RES.empty() && GROUP_RES != GROUP) Group_Copy(Data, GROUP, GROUP_RES);
  shift_group(*Data.find(GROUP_RES.empty() ? GROUP : GROUP_RES), dt, clock_speed_correction);
}

void Data_TimeShift(Type_Data& Data, double dt, double clock_speed_correction) {
  for (auto& [name, g] : Data) shift_group(g, dt, clock_speed_correction);
}

std::optional<double> Data_RemoveOffset_TimeTrace(Type_Data& Data) {
  std::optional<double> t0;
  for (const auto& [name, g] : Data) {
    const Type_Trace* t = g.find(DEFAULT_TIME_TRACE);
    if (!t || t->empty()) continue;
    const double first = t->number(0);
    // Only each group's first sample is compared: starts at 5 s and 3 s give t0 = 3, and after the
    // shift the groups start at 2 s and 0 s.
    t0 = t0 ? std::min(*t0, first) : first;
  }
  if (!t0) return std::nullopt;
  mv::console_line(fmt::format("RemoveOffset TimeTrace: t_start={}s", format_double(*t0)));
  Data_TimeShift(Data, -*t0);
  return t0;
}

}  // namespace mv::data
