// The processing-step contract and the step catalogue.
//
// A step takes the data set of one log and its parameter dictionary, changes both in place and
// returns nothing. A step checks for the groups it needs and returns without change when they are
// missing. Steps are looked up by name so that configurations stay plain lists of names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

using data::Type_Data;
using data::Type_Group;
using data::Type_Trace;
using store::Type_Meta;

using ProcessStepFunc = void (*)(Type_Data& data, Type_Meta& meta);

struct ProcessStepEntry {
  std::string_view name;
  ProcessStepFunc func;
};

// Collects the steps of the processing modules (each module adds its own).
class ProcessStepTable {
 public:
  void add(std::string_view name, ProcessStepFunc func);
  // nullptr when no module of this build provides the step.
  ProcessStepFunc find(std::string_view name) const;
  const std::vector<ProcessStepEntry>& entries() const { return entries_; }

 private:
  std::vector<ProcessStepEntry> entries_;
};

// The catalogue of every step this build provides (built once, read-only afterwards).
const ProcessStepTable& process_steps();

// Per-module registration, called once by process_steps().
void register_basic_steps(ProcessStepTable& table);
void register_gps_steps(ProcessStepTable& table);
void register_ev_steps(ProcessStepTable& table);
void register_nav_steps(ProcessStepTable& table);
void register_imu_steps(ProcessStepTable& table);

}  // namespace mv::processing
