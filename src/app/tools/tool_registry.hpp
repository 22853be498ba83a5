// Subcommands of morvane-tool. Each tools/cmd_*.cpp registers one with a static initialiser.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// A log number given on the command line (a whole number >= 0); throws with a one-line message.
std::int64_t parse_lognum(const std::string& s);

}  // namespace mv::tool
