/*
 * Reads, merges and writes the process parameters of a log. The META_ lookups answer from a
 * parameter map and fall back to the default table; the ProcessParam_ functions find the log's sub
 * folder through the logfile naming helpers and read or write its parameter files. read_param_file
 * is the only reader and keeps only persisted keys, so working keys such as "dir_out" never come
 * back from disk. Loading layers the path entries, then the base file, then the variant file, each
 * over the last. Storing reads the base file (or the defaults) first, so a variant holds only the
 * entries that differ from it.
 */
#include "store/process_param.hpp"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "core/json.hpp"
#include "core/syslog.hpp"
#include "store/logfile_names.hpp"

namespace mv::store {

namespace fs = std::filesystem;

namespace {

// Without subnum this is the base file name; with one, the number is formatted into the variant
// pattern.
std::string param_file_name(std::optional<std::int64_t> subnum) {
  return subnum ? fmt::format(fmt::runtime(FILENAME_PROCESS_PARAM_SUB), *subnum) : FILENAME_PROCESS_PARAM;
}

// An integer log number stays an integer Value; otherwise the string alternative is taken.
Value lognum_value(const LogNum& lognum) {
  if (const auto* n = std::get_if<std::int64_t>(&lognum)) return *n;
  return std::get<std::string>(lognum);
}

// The persisted entries of a parameter file; nullopt when it does not exist.
std::optional<Type_Meta> read_param_file(const fs::path& file) {
  std::error_code ec;
  // The error_code overload makes an unreadable path count as absent instead of throwing, and a
  // directory of that name counts as absent too.
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  Value v = json_load_file(file);
  if (!v.is_dict()) throw JsonError(fmt::format("{}: parameter file is not a JSON object", file.string()));
  Type_Meta out;
  // Keys outside the default table are dropped here; values are moved because the parsed document
  // is discarded.
  for (auto& [key, value] : v.as_dict())
    if (is_persisted_key(key)) out.set(key, std::move(value));
  return out;
}

// Numbers compare by value (a file's 0 equals a default 0.0); everything else exactly.
bool same_value(const Value& a, const Value& b) {
  // Used by the variant store to decide what differs: an integer 0 and 0.0 count as equal, while a
  // NaN never equals itself and so always counts as differing.
  if (a.is_number() && b.is_number()) return a.as_double() == b.as_double();
  return a == b;
}

// Later sources win: each key of over replaces the same key in meta, and keys only in meta stay.
void merge_over(Type_Meta& meta, const Type_Meta& over) {
  for (const auto& [key, value] : over) meta.set(key, value);
}

}  // namespace

// Presence only: a key holding null still counts as present, unlike in META_GET.
bool META_HAS(const Type_Meta& meta, std::string_view key) { return meta.contains(key); }

std::vector<bool> META_HAS(const Type_Meta& meta, const std::vector<std::string>& keys) {
  std::vector<bool> out;
  out.reserve(keys.size());
  for (const auto& k : keys) out.push_back(META_HAS(meta, k));
  return out;
}

Value META_GET(const Type_Meta& meta, std::string_view key, const Value& fallback) {
  // A stored null falls through, so null in meta behaves as unset.
  if (const Value* v = meta.find(key); v && !v->is_null()) return *v;
  if (!fallback.is_null()) return fallback;
  // The default may itself be null (the identity keys); a key such as "calib_accel_x_scale" with
  // no entry and no fallback gives 1.0.
  if (const Value* d = PROCESS_PARAM_DEFAULT().find(key)) return *d;
  return {};
}

std::vector<Value> META_GET(const Type_Meta& meta, const std::vector<std::string>& keys) {
  std::vector<Value> out;
  out.reserve(keys.size());
  for (const auto& k : keys) out.push_back(META_GET(meta, k));
  return out;
}

bool META_ENABLED(const Type_Meta& meta, std::string_view key) {
  // A present entry decides even when it is null; the default is looked at only when the key is
  // absent.
  if (const Value* v = meta.find(key)) return v->truthy();
  if (const Value* d = PROCESS_PARAM_DEFAULT().find(key)) return d->truthy();
  return false;
}

bool META_ENABLED(const Type_Meta& meta, const std::vector<std::string>& keys, const MetaCombiner& combiner) {
  std::vector<bool> single;
  single.reserve(keys.size());
  for (const auto& k : keys) single.push_back(META_ENABLED(meta, k));
  if (combiner) return combiner(single);
  // With an empty key list all_of yields true.
  return std::all_of(single.begin(), single.end(), [](bool b) { return b; });
}

Type_Meta ProcessParam_AddPathData(std::string_view datestring, const LogNum& lognum, Type_Meta meta,
                                   const std::string& path_logfiles) {
  // The root from logfiles_root is used for every path below and is stored as "path_logfiles"
  // instead of the argument.
  const std::string root = logfiles_root(path_logfiles);
  meta.set("datestring", std::string(datestring));
  meta.set("lognum", lognum_value(lognum));
  meta.set("path_logfiles", root);
  // Only an integer log number gets "path_raw"; with a string one, a "path_raw" already in meta is
  // left as it is.
  if (const auto* n = std::get_if<std::int64_t>(&lognum)) meta.set("path_raw", getLogRAW_Path(datestring, *n, root));
  meta.set("path_mat", getLogfilepath_Converted(datestring, lognum, {}, root));
  meta.set("path_out", getLogfilepath_Processed(datestring, lognum, "mat", "out", false, root));
  meta.set("dir_out", getLogfileSubfolder(datestring, lognum, root));
  return meta;
}

std::string ProcessParam_Path(std::string_view datestring, const LogNum& lognum, std::optional<std::int64_t> subnum,
                              const std::string& path_logfiles) {
  return (fs::path(getLogfileSubfolder(datestring, lognum, path_logfiles)) / param_file_name(subnum)).string();
}

bool ProcessParam_Exists(std::string_view datestring, const LogNum& lognum, std::optional<std::int64_t> subnum,
                         const std::string& path_logfiles) {
  std::error_code ec;
  return fs::is_regular_file(ProcessParam_Path(datestring, lognum, subnum, path_logfiles), ec);
}

bool ProcessParam_Update_fromPath(Type_Meta& meta, std::optional<std::string> file) {
  // A missing or non-text "dir_out" gives false without touching meta.
  if (!file) {
    const Value* dir = meta.find("dir_out");
    if (!dir || !dir->is_string()) return false;
    file = (fs::path(dir->as_string()) / FILENAME_PROCESS_PARAM).string();
  }
  const auto entries = read_param_file(*file);
  if (!entries) return false;
  // The merge comes after the whole file is read, so a file that throws leaves meta unchanged.
  merge_over(meta, *entries);
  return true;
}

Type_Meta ProcessParam_Load(std::string_view datestring, const LogNum& lognum, std::optional<std::int64_t> subnum,
                            const std::string& path_logfiles) {
  const std::string folder = getLogfileSubfolder(datestring, lognum, path_logfiles);
  std::error_code ec;
  // A missing folder gives an empty map without path entries either.
  if (!fs::is_directory(folder, ec)) return {};
  Type_Meta meta = ProcessParam_AddPathData(datestring, lognum, {}, path_logfiles);
  // A missing base file is not an error: the path entries stay and later lookups take the
  // defaults.
  ProcessParam_Update_fromPath(meta, (fs::path(folder) / FILENAME_PROCESS_PARAM).string());
  if (subnum) {
    // Applied after the base file so variant entries win; "subnum" is set even when the variant
    // file does not exist.
    ProcessParam_Update_fromPath(meta, (fs::path(folder) / param_file_name(subnum)).string());
    meta.set("subnum", *subnum);
  }
  return meta;
}

std::string ProcessParam_Store(const Type_Meta& meta, std::optional<std::string> datestring,
                               std::optional<LogNum> lognum, std::optional<std::int64_t> subnum,
                               const std::string& path_logfiles) {
  // Explicit arguments win over meta; a "lognum" that is neither integer nor text is ignored and
  // leads to the throw below.
  if (!datestring)
    if (const Value* v = meta.find("datestring"); v && v->is_string()) datestring = v->as_string();
  if (!lognum) {
    if (const Value* v = meta.find("lognum"); v && v->is_int()) lognum = LogNum(v->as_int());
    else if (v && v->is_string()) lognum = LogNum(v->as_string());
  }
  if (!subnum)
    if (const Value* v = meta.find("subnum"); v && v->is_int()) subnum = v->as_int();
  if (!datestring || !lognum) throw std::invalid_argument("ProcessParam_Store: date string or log number missing");
  // The folder comes from CreateLogFileSubfolder, so meta's "dir_out" is not used on this path.
  const std::string folder = CreateLogFileSubfolder(*datestring, *lognum, path_logfiles);
  return ProcessParam_Store_toPath(meta, folder, subnum);
}

std::string ProcessParam_Store_toPath(const Type_Meta& meta, std::optional<std::string> folder,
                                      std::optional<std::int64_t> subnum) {
  if (!folder) {
    const Value* dir = meta.find("dir_out");
    if (!dir || !dir->is_string()) throw std::invalid_argument("ProcessParam_Store_toPath: no folder given");
    folder = dir->as_string();
  }
  // The throwing overload: a folder that cannot be created raises
  // std::filesystem::filesystem_error before anything is read or written.
  fs::create_directories(*folder);
  const fs::path base_file = fs::path(*folder) / FILENAME_PROCESS_PARAM;
  // Read before writing: a base store keeps base entries that meta does not name, and without a
  // base file the defaults fill in.
  const std::optional<Type_Meta> base = read_param_file(base_file);
  const Type_Meta& start = base ? *base : PROCESS_PARAM_DEFAULT();

  Type_Meta merged;
  if (!subnum) {
    merged = start;
    merge_over(merged, meta);
  } else {
    // For example, with a base "calib_gyro_x_bias" of 0.5, a meta value of 0.5 is left out and 0.7
    // is written; base keys absent from meta are not written, as loading takes them from the base
    // file.
    for (const auto& [key, value] : meta) {
      const Value* old = start.find(key);
      if (!old || !same_value(*old, value)) merged.set(key, value);
    }
  }
  Type_Meta out;
  // Dropping nulls means a null in meta removes that key from a base file, while in a variant it
  // has no effect; append is enough because merged keys are already unique.
  for (auto& [key, value] : merged)
    if (!value.is_null() && is_persisted_key(key)) out.append(key, std::move(value));

  const fs::path target = fs::path(*folder) / param_file_name(subnum);
  // The target file is replaced as a whole.
  json_store_file(target, Value(std::move(out)));
  console_line(fmt::format("ProcessParam stored: {}", target.string()));
  return target.string();
}

void ProcessParam_Print(const Type_Meta& meta, std::string_view title) {
  const std::string dashes(60, '-');
  console_line(dashes);
  if (!title.empty()) console_line(title);
  std::vector<const DictEntry*> entries;
  for (const auto& e : meta) entries.push_back(&e);
  // Pointers are sorted so no values are copied; meta itself keeps its order.
  std::sort(entries.begin(), entries.end(), [](const DictEntry* a, const DictEntry* b) { return a->first < b->first; });
  for (const DictEntry* e : entries) console_line(fmt::format("{}: {}", e->first, repr(e->second)));
  console_line(dashes);
}

}  // namespace mv::store
