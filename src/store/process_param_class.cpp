/*
 * ProcessParam ties one log (date string, log number, optional sub number, root) to the parameter
 * map in its public meta. load merges the log's files into meta, and store writes meta through
 * ProcessParam_Store_toPath into the log's sub folder; set and update change meta and store at
 * once. has, get and get_meta load first when meta is empty, so the first read fills the cache.
 */
#include "store/process_param_class.hpp"

#include <filesystem>

#include "store/logfile_names.hpp"

namespace mv::store {

namespace fs = std::filesystem;

ProcessParam::ProcessParam(std::string datestring, LogNum lognum, std::optional<std::int64_t> subnum,
                           std::string path_logfiles)
    : datestring_(std::move(datestring)),
      lognum_(std::move(lognum)),
      subnum_(subnum),
      root_(std::move(path_logfiles)) {}

std::string ProcessParam::getpath() const { return getLogfileSubfolder(datestring_, lognum_, root_); }

bool ProcessParam::exits() const { return ProcessParam_Exists(datestring_, lognum_, subnum_, root_); }

Type_Meta ProcessParam::load() {
  std::error_code ec;
  if (!fs::is_directory(getpath(), ec)) return {};
  // Merges over what meta already holds: file entries replace in-memory values, other keys stay.
  // Unlike ProcessParam_Load, no path entries are added.
  ProcessParam_Update_fromPath(meta, ProcessParam_Path(datestring_, lognum_, std::nullopt, root_));
  if (subnum_) {
    ProcessParam_Update_fromPath(meta, ProcessParam_Path(datestring_, lognum_, subnum_, root_));
    meta.set("subnum", *subnum_);
  }
  return meta;
}

std::string ProcessParam::store(std::optional<std::int64_t> subnum) {
  // An argument overrides the own sub number; with a sub number set on the object this always
  // writes a variant.
  return ProcessParam_Store_toPath(meta, getpath(), subnum ? subnum : subnum_);
}

std::string ProcessParam::set(Type_Meta params) {
  meta = std::move(params);
  return store();
}

std::string ProcessParam::update(const Type_Meta& params) {
  for (const auto& [key, value] : params) meta.set(key, value);
  return store();
}

void ProcessParam::load_if_empty() {
  // While meta stays empty, for instance when the folder is missing, every call tries to load
  // again.
  if (meta.empty()) load();
}

Type_Meta ProcessParam::get_meta(bool with_path_data) {
  load_if_empty();
  Type_Meta copy = meta;
  if (with_path_data) {
    copy = ProcessParam_AddPathData(datestring_, lognum_, std::move(copy), root_);
    // The base file is read over the copy, so its values replace in-memory ones there; meta itself
    // is not changed.
    if (!ProcessParam_Update_fromPath(copy, ProcessParam_Path(datestring_, lognum_, std::nullopt, root_)))
      copy.set("is_first_create", true);
  }
  return copy;
}

Value ProcessParam::get_event_num() {
  // Always reloads so a value changed on disk is seen; a stored null is returned as null.
  load();
  if (const Value* v = meta.find("eventnum")) return *v;
  return {};
}

bool ProcessParam::has(std::string_view key) {
  load_if_empty();
  // Looks at meta only, not at the default table.
  return META_HAS(meta, key);
}

Value ProcessParam::get(std::string_view key, const Value& fallback) {
  load_if_empty();
  return META_GET(meta, key, fallback);
}

}  // namespace mv::store
