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

// Looks up the named step list ("default" when --config is absent) and runs all requested logs in
// one Process_DateNum call. results is read in the same order as a.lognums. The first failed
// number throws only after the whole batch has run, so logs that did process keep their output.
int run_process(const std::vector<std::string>& args) {
  const LogCommandArgs a = parse_log_command(args, {"config"}, "process ROOT DATE LOGNUM... [--config NAME]");
  const std::string config = a.options.contains("config") ? a.options.at("config") : "default";
  const processing::StepList* steps = processing::process_config_byName(config);
  if (!steps)
    throw std::runtime_error(
        fmt::format("unknown configuration '{}' (basic, default, develop, drive, master_nav)", config));
  syslogger().setLevel(LogLevel::Warning);
  const auto results = processing::Process_DateNum(a.date, a.lognums, *steps, {}, a.root);
  for (std::size_t i = 0; i < a.lognums.size(); ++i)
    if (!results[i])
      throw std::runtime_error(
          fmt::format("no loadable converted log {} in {}", a.lognums[i], store::getLogfilefolder(a.date, a.root)));
  return 0;
}

const bool kRegistered =
    register_command({"process", "converted logs to LOGnn/LOGnn_out.mat with their process parameters",
                      "process ROOT DATE LOGNUM... [--config basic|default|develop|drive|master_nav]\n"
                      "  runs the named processing configuration (default: default) over each converted log",
                      run_process});

}  // namespace

}  // namespace mv::tool
