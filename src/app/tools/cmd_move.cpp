// morvane-tool move ROOT DATE LOGNUM NEWDATE: moves a log into another existing date folder. An
// event log that other logs of the day still record is copied, not moved; a move that would
// replace another log's files is refused.
#include <stdexcept>

#include <fmt/format.h>

#include "app/tools/tool_registry.hpp"
#include "core/syslog.hpp"
#include "logfiles/logfile_manager.hpp"

namespace mv::tool {

namespace {

constexpr const char* kUsage = "move ROOT DATE LOGNUM NEWDATE";

int run_move(const std::vector<std::string>& args) {
  if (args.size() != 4) throw std::runtime_error(fmt::format("usage: {}", kUsage));
  const LogCommandArgs a = parse_log_command({args[0], args[1], args[2]}, {}, kUsage);
  syslogger().setLevel(LogLevel::Error);
  ConsoleSilenced quiet;
  logfiles::LogFileManager manager(a.root);
  if (!manager.getLogfile(a.date, a.lognums.front()))
    throw std::runtime_error(fmt::format("no log {} in {}", a.lognums.front(), a.date));
  if (!manager.hasDatestring(args[3])) throw std::runtime_error(fmt::format("no date folder {}", args[3]));
  if (!manager.moveLogfile(a.date, a.lognums.front(), args[3]))
    throw std::runtime_error(
        fmt::format("log {} not moved: {} already holds files of that log", a.lognums.front(), args[3]));
  return 0;
}

const bool kRegistered = register_command(
    {"move", "a log into another date folder",
     "move ROOT DATE LOGNUM NEWDATE\n  moves the log's files; refused when NEWDATE holds files of that log number",
     run_move});

}  // namespace

}  // namespace mv::tool
