/*
 * Looks up a named processing configuration by exact, case-sensitive comparison with five fixed
 * names; any other name, including an empty one, gives nullptr.
 */
#include "processing/process_configs.hpp"

namespace mv::processing {

const StepList* process_config_byName(std::string_view name) {
  if (name == "basic") return &PROCESS_CFG_BASIC;
  if (name == "default") return &PROCESS_CFG_DEFAULT;
  if (name == "develop") return &PROCESS_CFG_DEVELOP;
  if (name == "drive") return &PROCESS_CFG_DRIVE;
  if (name == "master_nav") return &PROCESS_CFG_MASTER_NAV;
  return nullptr;
}

}  // namespace mv::processing
