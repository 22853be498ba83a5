#include "processing/process_step.hpp"

namespace mv::processing {

void register_basic_steps(ProcessStepTable& /*table*/) {}

}  // namespace mv::processing
