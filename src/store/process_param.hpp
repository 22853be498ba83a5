// Reading process parameters with their defaults, and the parameter files of a log:
// process_param.json (the complete parameters) and process_param_k.json (variant k, holding
// only the entries that differ from the base file).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/logfile_layout.hpp"
#include "store/process_param_defines.hpp"

namespace mv::store {

bool META_HAS(const Type_Meta& meta, std::string_view key);
std::vector<bool> META_HAS(const Type_Meta& meta, const std::vector<std::string>& keys);

// The value when present and not null; else the fallback when not null; else the default
// table's value; else null. The list form looks every key up without a fallback.
Value META_GET(const Type_Meta& meta, std::string_view key, const Value& fallback = {});
std::vector<Value> META_GET(const Type_Meta& meta, const std::vector<std::string>& keys);

// The value's truth when present, else the default's, else false; the list form joins the
// single results with the combiner (default: all must hold).
using MetaCombiner = std::function<bool(const std::vector<bool>&)>;
bool META_ENABLED(const Type_Meta& meta, std::string_view key);
bool META_ENABLED(const Type_Meta& meta, const std::vector<std::string>& keys, const MetaCombiner& combiner = {});

// Adds "datestring", "lognum", "path_logfiles", "path_raw", "path_mat", "path_out" and
// "dir_out" for the log and returns the parameters.
Type_Meta ProcessParam_AddPathData(std::string_view datestring, const LogNum& lognum, Type_Meta meta = {},
                                   const std::string& path_logfiles = {});

// The parameter file of a log: the base file, or the variant file of subnum.
std::string ProcessParam_Path(std::string_view datestring, const LogNum& lognum,
                              std::optional<std::int64_t> subnum = std::nullopt, const std::string& path_logfiles = {});
bool ProcessParam_Exists(std::string_view datestring, const LogNum& lognum,
                         std::optional<std::int64_t> subnum = std::nullopt, const std::string& path_logfiles = {});

// Merges the persisted entries of the file (default: "dir_out" / process_param.json) over
// meta. False when the file does not exist. A file that is not a JSON object throws
// JsonError naming it: treating it as absent would let the next store overwrite it.
bool ProcessParam_Update_fromPath(Type_Meta& meta, std::optional<std::string> file = std::nullopt);

// Path entries, base file, then (with subnum) the variant file and "subnum"; empty when
// the log's sub folder does not exist.
Type_Meta ProcessParam_Load(std::string_view datestring, const LogNum& lognum,
                            std::optional<std::int64_t> subnum = std::nullopt, const std::string& path_logfiles = {});

// Missing arguments come from "datestring", "lognum" and "subnum" of meta; creates the sub
// folder and stores. Returns the written file. Throws std::invalid_argument when the log is
// not named.
std::string ProcessParam_Store(const Type_Meta& meta, std::optional<std::string> datestring = std::nullopt,
                               std::optional<LogNum> lognum = std::nullopt,
                               std::optional<std::int64_t> subnum = std::nullopt,
                               const std::string& path_logfiles = {});

// Writes the base file (the base or default entries with meta merged over them) or, with
// subnum, the variant file (only the entries of meta that differ from the base); persisted,
// non-null keys only. The folder defaults to "dir_out". Returns the written file.
std::string ProcessParam_Store_toPath(const Type_Meta& meta, std::optional<std::string> folder = std::nullopt,
                                      std::optional<std::int64_t> subnum = std::nullopt);

// Console lines: a dashed line, the title when given, "key: value" sorted by key, a dashed line.
void ProcessParam_Print(const Type_Meta& meta, std::string_view title = {});

}  // namespace mv::store
