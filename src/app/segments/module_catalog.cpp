#include "app/segments/module_catalog.hpp"

namespace mv {

const std::map<std::string, ModuleFactory>& module_catalog() {
  static const std::map<std::string, ModuleFactory> catalog = {
      // Thread modules register here as they are built.
  };
  return catalog;
}

}  // namespace mv
