/*
 * Builds the motor map by putting finite, non-negative motor speeds into 250 rpm bins keyed by
 * their centre. Each bin keeps the largest power seen in it. Because the std::map keys are sorted,
 * they become the ascending speed axis of a new group that has no time trace.
 */
#include <cmath>
#include <map>
#include <vector>

#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/data_queries.hpp"
#include "data/trace_access.hpp"
#include "processing/emerl.hpp"

namespace mv::processing {

namespace {

constexpr std::string_view GROUP_DMC_MAP_MOTOR = "DMC_MAP_Motor";

}  // namespace

void Process_MotorMap(data::Type_Data& Data, store::Type_Meta&) {
  const data::Type_Group* motor = Data.find(data::GROUP_DMC_MOTOR);
  if (!motor || !motor->contains(data::TRACE_MOTOR_SPEED) || !motor->contains(data::TRACE_MOTOR_POWER)) return;
  const std::size_t n = data::Group_Length(*motor);
  const std::vector<double> rpm = data::trace_vector(*motor->find(data::TRACE_MOTOR_SPEED), n);
  const std::vector<double> power = data::trace_vector(*motor->find(data::TRACE_MOTOR_POWER), n);
  // Bin centre -> largest power; a bin whose powers are all invalid keeps NaN.
  std::map<double, double> bins;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(rpm[i]) || rpm[i] < 0) continue;
    // Example: 1130 rpm gives fmod 130, so 1000 + 125 puts the sample in the 1125 rpm bin.
    const double centre = rpm[i] - std::fmod(rpm[i], MOTOR_MAP_BIN_RPM) + MOTOR_MAP_BIN_RPM / 2;
    auto [it, fresh] = bins.try_emplace(centre, power[i]);
    // The first sample seeds its bin even when its power is NaN. The negated >= test lets a later
    // finite power replace a NaN seed, since every comparison with NaN is false.
    if (!fresh && std::isfinite(power[i]) && !(it->second >= power[i])) it->second = power[i];
  }
  // With no valid speeds, no map group is stored at all.
  if (bins.empty()) return;
  std::vector<double> centres, maxima;
  for (const auto& [c, p] : bins) {
    centres.push_back(c);
    maxima.push_back(p);
  }
  data::Type_Group map;
  map.set(data::TRACE_MOTOR_SPEED, data::Type_Trace(std::move(centres)));
  map.set(data::TRACE_MOTOR_POWER, data::Type_Trace(std::move(maxima)));
  Data.set(GROUP_DMC_MAP_MOTOR, std::move(map));
}

}  // namespace mv::processing
