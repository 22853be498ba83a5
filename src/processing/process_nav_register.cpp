/*
 * Registers the Process_Nav step in a step table.
 */
#include "processing/nav_process.hpp"
#include "processing/process_step.hpp"

namespace mv::processing {

void register_nav_steps(ProcessStepTable& table) { table.add("Process_Nav", &Process_Nav); }

}  // namespace mv::processing
