// Subcommands of morvane-tool. Each tools/cmd_*.cpp registers one with a static initialiser.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/unique_fd.hpp"

namespace mv::tool {

struct Command {
  std::string name;
  std::string summary;  // one line for "morvane-tool help"
  std::string usage;    // shown by "morvane-tool NAME --help"
  // Runs with the words after the subcommand name; returns the exit status. Throwing
  // std::exception prints its message as the one-line error and exits 1.
  std::function<int(const std::vector<std::string>& args)> run;
};

bool register_command(Command c);
const std::vector<Command>& commands();

// The words of a "ROOT DATE LOGNUM... [--name value]..." subcommand: the date string is checked
// as a folder name, log numbers are whole numbers >= 0, options may stand anywhere. Throws a
// one-line message (with `usage` when words are missing).
struct LogCommandArgs {
  std::string root;
  std::string date;
  std::vector<std::int64_t> lognums;
  std::map<std::string, std::string> options;  // given options without their "--"
};
// While alive, the console lines of the library (progress chatter on standard output) go to
// /dev/null, so a subcommand can print a clean result (JSON, a path) afterwards.
class ConsoleSilenced {
 public:
  ConsoleSilenced();
  ~ConsoleSilenced() { restore(); }
  void restore();  // console lines reach standard output again
  ConsoleSilenced(const ConsoleSilenced&) = delete;
  ConsoleSilenced& operator=(const ConsoleSilenced&) = delete;

 private:
  UniqueFd saved_;
};

// A finite number written whole in text (an option's value); throws "WHAT: 'TEXT' is no number".
double parse_number(std::string_view text, std::string_view what);

LogCommandArgs parse_log_command(const std::vector<std::string>& args, const std::vector<std::string>& option_names,
                                 const std::string& usage);

}  // namespace mv::tool
