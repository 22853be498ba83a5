// morvane-tool: batch command line for users and scripts.
#include <charconv>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/tools/tool_registry.hpp"
#include "core/syslog.hpp"

namespace mv::tool {

namespace {
std::vector<Command>& registry() {
  static std::vector<Command> r;
  return r;
}

int print_help() {
  std::string out = "usage: morvane-tool COMMAND [ARGS...]\n\ncommands:\n  help  list the commands\n";
  for (const auto& c : commands()) out += "  " + c.name + std::string(c.name.size() < 12 ? 12 - c.name.size() : 1, ' ') + c.summary + "\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
}  // namespace

std::int64_t parse_lognum(const std::string& s) {
  std::int64_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 0) throw std::runtime_error(fmt::format("not a log number: '{}'", s));
  return v;
}

bool register_command(Command c) {
  registry().push_back(std::move(c));
  return true;
}

const std::vector<Command>& commands() { return registry(); }

}  // namespace mv::tool

int main(int argc, char** argv) {
  using namespace mv::tool;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") return print_help();
  for (const auto& c : commands()) {
    if (c.name != args[0]) continue;
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
      std::printf("usage: morvane-tool %s\n%s\n", c.usage.c_str(), c.summary.c_str());
      return 0;
    }
    try {
      return c.run(rest);
    } catch (const std::exception& e) {
      mv::syslogger().flush();
      std::fprintf(stderr, "morvane-tool %s: %s\n", c.name.c_str(), e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "morvane-tool: unknown command '%s' (see morvane-tool help)\n", args[0].c_str());
  return 1;
}
