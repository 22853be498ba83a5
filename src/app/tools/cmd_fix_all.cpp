// morvane-tool fix-all ROOT: repairs the group names of every converted and processed data set
// under a logfiles root and stores back what changed.
#include <filesystem>
#include <stdexcept>

#include "app/tools/tool_registry.hpp"
#include "store/logdata_fix.hpp"

namespace mv::tool {
namespace {

int run(const std::vector<std::string>& args) {
  if (args.size() != 1) throw std::runtime_error("usage: fix-all ROOT");
  if (!std::filesystem::is_directory(args[0])) throw std::runtime_error("no such folder: " + args[0]);
  mv::store::Logfiles_FixAllLogfiles(args[0]);
  return 0;
}

const bool kRegistered =
    register_command({"fix-all", "repair old group names in every data set of a logfiles root", "fix-all ROOT", run});

}  // namespace
}  // namespace mv::tool
