// Command-line options: the table of every option with kind, default and help text, the parser
// `get_opt`, and the process's options record `opt`.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.hpp"

namespace mv {

enum class OptKind { Flag, Integer, Text, Truth };

struct OptionDef {
  const char* name;  // without the leading dashes
  OptKind kind;
  Value default_value;  // null = absent
  std::string help;
};

// The known options in listing order.
const std::vector<OptionDef>& option_table();

// Parser error (bad value, missing value, rejected combination).
struct OptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One options record: every option of the table by name.
class Options {
 public:
  Options();  // all defaults, derived values applied

  bool flag(std::string_view name) const;             // truth of a flag or truth-value option
  std::int64_t integer(std::string_view name) const;  // 0 when absent
  std::string text(std::string_view name) const;      // "" when absent
  const Value& get(std::string_view name) const;      // throws for unknown names
  void set(std::string_view name, Value v);

  const Dict& values() const { return values_; }
  // Words of the command line the parser did not know, in order.
  std::vector<std::string> unknown;
  bool help_requested = false;

 private:
  Dict values_;
};

struct GetOptSettings {
  bool quiet = false;  // do not log the unknown-arguments line
};

// Parses the given words (without the program name). Unknown words are collected and logged as
// "Ignoring unknown arguments: [...]"; the derived values and implications are applied.
// Throws OptionError for a bad value or for --tracks without both --db and --db_data.
Options get_opt(std::span<const std::string> args, const GetOptSettings& s = {});

// The help listing, one option per line in table order.
std::string options_help(const char* prog);

// The process's options record and its command line (set once at start-up).
Options& opt();
std::vector<std::string>& command_line_args();
// The current options record as a mapping from field name to value.
Value get_opt_as_dict();

// Words of the option set of this program.
inline constexpr const char* kFixedOptionWords =
    "--flavor logdata --web --web_open --files --view_logfiles --web_open --desktop --view_settings";

// Replaces every field of `o` by the fixed option set, except debug, setup_dir_logfiles,
// setup_post_install, web_port and open; then a web port of 5000 becomes 5100.
void fix_option_set(Options& o);

}  // namespace mv
