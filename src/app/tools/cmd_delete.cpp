// morvane-tool delete ROOT DATE LOGNUM...: deletes logs with their converted, processed and CAN
// files; the day's event log goes with the last log that records it.
#include <stdexcept>

#include <fmt/format.h>

#include "app/tools/tool_registry.hpp"
#include "core/syslog.hpp"
#include "logfiles/logfile_manager.hpp"

namespace mv::tool {

namespace {

int run_delete(const std::vector<std::string>& args) {
  const LogCommandArgs a = parse_log_command(args, {}, "delete ROOT DATE LOGNUM...");
  syslogger().setLevel(LogLevel::Error);
  ConsoleSilenced quiet;
  logfiles::LogFileManager manager(a.root);
  for (std::int64_t n : a.lognums)
    if (!manager.deleteLogfile(a.date, n)) throw std::runtime_error(fmt::format("no log {} in {}", n, a.date));
  return 0;
}

const bool kRegistered = register_command(
    {"delete", "logs with all their files",
     "delete ROOT DATE LOGNUM...\n  deletes raw, converted, processed and CAN files; a shared event log stays",
     run_delete});

}  // namespace

}  // namespace mv::tool
