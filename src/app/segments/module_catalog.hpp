// The thread modules this build provides, by class name. Start-up segments add modules only
// through this catalog, so a segment whose modules are not built yet adds nothing and says so.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/app_thread.hpp"

namespace mv {

class qApplication;

using ModuleFactory = std::function<std::unique_ptr<AppThread>(qApplication&)>;

// Class name (e.g. "ThreadModule_StateVector") -> factory.
const std::map<std::string, ModuleFactory>& module_catalog();

}  // namespace mv
