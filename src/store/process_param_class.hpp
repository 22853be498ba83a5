// ProcessParam: the parameters of one log held in `meta`, loaded from and stored to the
// log's parameter files (the base file, or the variant of a sub number).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/process_param.hpp"

namespace mv::store {

class ProcessParam {
 public:
  ProcessParam(std::string datestring, LogNum lognum, std::optional<std::int64_t> subnum = std::nullopt,
               std::string path_logfiles = {});

  Type_Meta meta;  // empty after construction

  std::string getpath() const;  // the log's sub folder
  bool exits() const;           // base file (or the variant of the own sub number) exists
  // Merges the base file and the variant into meta and returns it; an empty map (meta
  // unchanged) when the sub folder does not exist.
  Type_Meta load();
  // Stores meta as the variant of subnum, else of the own sub number, else as the base file.
  std::string store(std::optional<std::int64_t> subnum = std::nullopt);
  std::string set(Type_Meta params);
  std::string update(const Type_Meta& params);
  // A copy of meta (loaded when empty); with path data, the path entries are added and the
  // base file is read over the copy, or "is_first_create" set when there is none.
  Type_Meta get_meta(bool with_path_data = false);
  Value get_event_num();
  bool has(std::string_view key);
  Value get(std::string_view key, const Value& fallback = {});

 private:
  void load_if_empty();
  std::string datestring_;
  LogNum lognum_;
  std::optional<std::int64_t> subnum_;
  std::string root_;
};

}  // namespace mv::store
