/*
 * Keeps the catalogue of processing steps as a list of name and function pairs and builds it once
 * from each module's registration call. Adding a name that is already present replaces its
 * function, so a later registration overrides an earlier one.
 */
#include "processing/process_step.hpp"

namespace mv::processing {

// Stores the caller's string_view, so the text of each name must outlive the table.
void ProcessStepTable::add(std::string_view name, ProcessStepFunc func) {
  for (auto& e : entries_) {
    if (e.name == name) {
      e.func = func;
      return;
    }
  }
  entries_.push_back({name, func});
}

ProcessStepFunc ProcessStepTable::find(std::string_view name) const {
  for (const auto& e : entries_) {
    if (e.name == name) return e.func;
  }
  return nullptr;
}

const ProcessStepTable& process_steps() {
  // A function-local static, so the table is built on the first call only, and that build is
  // thread-safe by the language rules.
  static const ProcessStepTable table = [] {
    ProcessStepTable t;
    register_basic_steps(t);
    register_gps_steps(t);
    register_ev_steps(t);
    register_nav_steps(t);
    register_imu_steps(t);
    return t;
  }();
  return table;
}

}  // namespace mv::processing
