// morvane-tool info ROOT DATE LOGNUM: the log's info record (files, device, duration, times,
// process parameters) as JSON on standard output.
#include <cstdio>
#include <stdexcept>

#include <fmt/format.h>

#include "app/tools/tool_registry.hpp"
#include "core/json.hpp"
#include "core/syslog.hpp"
#include "logfiles/logfile.hpp"

namespace mv::tool {

namespace {

constexpr const char* kUsage = "info ROOT DATE LOGNUM";

int run_info(const std::vector<std::string>& args) {
  const LogCommandArgs a = parse_log_command(args, {}, kUsage);
  if (a.lognums.size() != 1) throw std::runtime_error(fmt::format("usage: {}", kUsage));
  syslogger().setLevel(LogLevel::Warning);
  Dict info;
  {
    ConsoleSilenced quiet;
    logfiles::LogFile log(a.date, a.lognums.front(), std::nullopt, a.root);
    if (!log.exits()) throw std::runtime_error(fmt::format("no log {} in {}", a.lognums.front(), a.date));
    info = log.get_info();
  }
  std::fputs((json_dump_file_form(Value(std::move(info))) + "\n").c_str(), stdout);
  return 0;
}

const bool kRegistered = register_command(
    {"info", "the info record of a log as JSON",
     "info ROOT DATE LOGNUM\n  prints device, size, duration, start/end times, state and process parameters",
     run_info});

}  // namespace

}  // namespace mv::tool
