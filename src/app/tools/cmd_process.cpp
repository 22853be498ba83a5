// morvane-tool process ROOT DATE LOGNUM... [--config NAME]: processes the converted log of each
// number (LOGnn.mat) into LOGnn/LOGnn_out.mat with process_param.json and Process_Log.json.
#include <stdexcept>

#include <fmt/format.h>

#include "app/tools/tool_registry.hpp"
#include "core/syslog.hpp"
#include "processing/process_configs.hpp"
#include "processing/process_driver.hpp"
#include "store/logfile_layout.hpp"

namespace mv::tool {

namespace {

int run_process(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  std::string config = "default";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--config") {
      if (i + 1 >= args.size()) throw std::runtime_error("--config needs a name");
      config = args[++i];
    } else {
      words.push_back(args[i]);
    }
  }
  const processing::StepList* steps = processing::process_config_byName(config);
  if (!steps)
    throw std::runtime_error(
        fmt::format("unknown configuration '{}' (basic, default, develop, drive, master_nav)", config));
  if (words.size() < 3) throw std::runtime_error("usage: process ROOT DATE LOGNUM... [--config NAME]");
  const std::string& root = words[0];
  const std::string date(store::checked_component(words[1], "date string"));
  std::vector<std::int64_t> nums;
  for (std::size_t i = 2; i < words.size(); ++i) nums.push_back(parse_lognum(words[i]));
  syslogger().setLevel(LogLevel::Warning);
  const auto results = processing::Process_DateNum(date, nums, *steps, {}, root);
  for (std::size_t i = 0; i < nums.size(); ++i)
    if (!results[i])
      throw std::runtime_error(
          fmt::format("no loadable converted log {} in {}", nums[i], store::getLogfilefolder(date, root)));
  return 0;
}

const bool registered = register_command(
    {"process", "converted logs to LOGnn/LOGnn_out.mat with their process parameters",
     "process ROOT DATE LOGNUM... [--config basic|default|develop|drive|master_nav]\n"
     "  runs the named processing configuration (default: default) over each converted log",
     run_process});

}  // namespace

}  // namespace mv::tool
