// CONFIG: the settings object. Starts with the defaults (some taken from the first parse of the
// command line) and is overlaid by data/config.json; unknown keys are kept.
#pragma once

#include <mutex>
#include <string_view>

#include "core/options.hpp"
#include "core/value.hpp"

namespace mv {

class Config {
 public:
  // Defaults, with the network ports taken from the given first parse of the command line.
  explicit Config(const Options& first_parse);

  // Every key of `file_dict` replaces the setting of the same name.
  void update(const Value& file_dict);
  Value get(std::string_view key) const;  // null when missing
  bool get_bool(std::string_view key) const { return get(key).truthy(); }
  Value to_dict() const;

 private:
  mutable std::mutex mu_;
  Value values_;
};

// The process's settings object; created on first use from a quiet parse of the command line.
Config& CONFIG();

}  // namespace mv
