// morvane-tool: batch command line for users and scripts.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/tools/batch_heap.hpp"
#include "app/tools/tool_registry.hpp"
#include "core/syslog.hpp"
#include "store/logfile_layout.hpp"

namespace mv::tool {

namespace {
// A function-local static is built on first use, so register_command calls from static
// initialisers in other files work whatever order those files are initialised in.
std::vector<Command>& registry() {
  static std::vector<Command> r;
  return r;
}

// Pads each name to a 12-column field: "export" gets 6 spaces, and a name of 12 or more characters
// gets a single space.
int print_help() {
  std::string out = "usage: morvane-tool COMMAND [ARGS...]\n\ncommands:\n  help  list the commands\n";
  for (const auto& c : commands())
    out += "  " + c.name + std::string(c.name.size() < 12 ? 12 - c.name.size() : 1, ' ') + c.summary + "\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
}  // namespace

namespace {
// std::from_chars must use up the whole text, so "7x", " 7" and "+7" fail; "-1" parses but is
// refused by v < 0. "07" gives 7.
std::int64_t parse_lognum(const std::string& s) {
  std::int64_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 0)
    throw std::runtime_error(fmt::format("not a log number: '{}'", s));
  return v;
}
}  // namespace

// std::from_chars for double also reads "inf" and "nan", and std::isfinite turns those away; "1e3"
// gives 1000.
double parse_number(std::string_view text, std::string_view what) {
  double v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v))
    throw std::runtime_error(fmt::format("{}: '{}' is no number", what, text));
  return v;
}

// Only names in option_names count as options; any other "--word" stays a positional word and so
// usually fails as a log number. When an option is given twice, the last value wins.
LogCommandArgs parse_log_command(const std::vector<std::string>& args, const std::vector<std::string>& option_names,
                                 const std::string& usage) {
  LogCommandArgs out;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 2 && a.starts_with("--") &&
        std::find(option_names.begin(), option_names.end(), a.substr(2)) != option_names.end()) {
      if (i + 1 >= args.size()) throw std::runtime_error(fmt::format("{} needs a value", a));
      out.options[a.substr(2)] = args[++i];
    } else {
      words.push_back(a);
    }
  }
  if (words.size() < 3) throw std::runtime_error("usage: " + usage);
  out.root = words[0];
  out.date = store::checked_component(words[1], "date string");
  for (std::size_t i = 2; i < words.size(); ++i) out.lognums.push_back(parse_lognum(words[i]));
  return out;
}

// Flushes first so text already buffered still reaches the real output. If either dup or open
// fails, standard output stays as it was.
ConsoleSilenced::ConsoleSilenced() {
  std::fflush(stdout);
  saved_.reset(::dup(STDOUT_FILENO));
  const UniqueFd null_fd(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (saved_ && null_fd) ::dup2(null_fd.get(), STDOUT_FILENO);
}

// Resets saved_ after the first restore, so an explicit restore followed by the destructor
// redirects only once.
void ConsoleSilenced::restore() {
  std::fflush(stdout);
  if (saved_) {
    ::dup2(saved_.get(), STDOUT_FILENO);
    saved_.reset();
  }
}

bool register_command(Command c) {
  registry().push_back(std::move(c));
  return true;
}

const std::vector<Command>& commands() { return registry(); }

}  // namespace mv::tool

// Sets up the heap before anything else. "--help" or "-h" is read as help only when it stands
// right after the command name. An exception thrown by a command flushes the system log, prints
// one line on stderr and exits 1, and an unknown command also exits 1.
int main(int argc, char** argv) {
  using namespace mv::tool;
  use_large_page_heap();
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
