/*
 * Holds the program's path settings in one process-wide Paths record and fills it at start-up.
 * init_paths sets the working directory from the executable's location. load then reads the
 * optional paths.json and version.json from there, and recompute_derived rebuilds the paths that
 * follow from the data, resource and temporary folders. After that the folders are created and
 * config.json is applied. kStrFields lists the text fields once, so set_field and to_dict share
 * the same names.
 */
#include "core/paths.hpp"

#include <fmt/format.h>

#include <ctime>
#include <stdexcept>

#include "core/config.hpp"
#include "core/json.hpp"
#include "core/syslog.hpp"

namespace fs = std::filesystem;

namespace mv {

// Created on first call; every caller shares the same record.
Paths& PATH() {
  static Paths p;
  return p;
}

namespace {
// Field table: name -> member. One place lists the fields for loading and dumping.
using StrField = std::string Paths::*;
struct StrFieldEntry {
  const char* name;
  StrField field;
};
constexpr StrFieldEntry kStrFields[] = {
    {"APP_NAME", &Paths::APP_NAME},
    {"FILE_MAIN", &Paths::FILE_MAIN},
    {"DIR_WORKING", &Paths::DIR_WORKING},
    {"PATH_CONFIG_JSON", &Paths::PATH_CONFIG_JSON},
    {"DIR_LOGFILES", &Paths::DIR_LOGFILES},
    {"DIR_TMP", &Paths::DIR_TMP},
    {"DIR_TMP_LOCAL", &Paths::DIR_TMP_LOCAL},
    {"DIR_TMP_EXTERN", &Paths::DIR_TMP_EXTERN},
    {"DIR_RES", &Paths::DIR_RES},
    {"DIR_DATA", &Paths::DIR_DATA},
    {"DIR_LOG", &Paths::DIR_LOG},
    {"DIR_LOG_SYS", &Paths::DIR_LOG_SYS},
    {"DIR_DBC_FILES", &Paths::DIR_DBC_FILES},
    {"DIR_DEFINITIONS", &Paths::DIR_DEFINITIONS},
    {"DIR_OUTPUT", &Paths::DIR_OUTPUT},
    {"DIR_FIRMWARE", &Paths::DIR_FIRMWARE},
    {"DIR_TRACKS", &Paths::DIR_TRACKS},
    {"DIR_DIADEM_DOCUMENTS", &Paths::DIR_DIADEM_DOCUMENTS},
    {"PATH_DATABASE_STATUS", &Paths::PATH_DATABASE_STATUS},
    {"PATH_DATABASE_DATA", &Paths::PATH_DATABASE_DATA},
    {"PATH_DIADEM", &Paths::PATH_DIADEM},
    {"PATH_PLATFORMIO_CORE", &Paths::PATH_PLATFORMIO_CORE},
    {"PATH_NODE_BIN", &Paths::PATH_NODE_BIN},
    {"DIR_WEBSERVER_UPLOAD", &Paths::DIR_WEBSERVER_UPLOAD},
    {"DIR_WEBSERVER_DOWNLOAD", &Paths::DIR_WEBSERVER_DOWNLOAD},
};

// Throws naming the field and showing the offending value.
std::string need_text(const std::string& name, const Value& v) {
  if (!v.is_string()) throw std::runtime_error(fmt::format("{} must be a text, got {}", name, repr(v)));
  return v.as_string();
}
}  // namespace

bool Paths::set_field(const std::string& name, const Value& v) {
  // Text fields are found by a linear scan of the table, and the matching value must be a string.
  for (const auto& f : kStrFields) {
    if (name == f.name) {
      this->*f.field = need_text(name, v);
      return true;
    }
  }
  if (name == "APP_VERSION") {
    // APP_VERSION keeps any value kind as it is.
    APP_VERSION = v;
  } else if (name == "IS_BUNDLED") {
    IS_BUNDLED = v.truthy();
  } else if (name == "DIRS_LOGFILES") {
    if (!v.is_list()) throw std::runtime_error("DIRS_LOGFILES must be a list of texts");
    // The list is cleared before its entries are checked, so a non-text entry throws after the
    // earlier ones were stored.
    DIRS_LOGFILES.clear();
    for (const auto& e : v.as_list()) DIRS_LOGFILES.push_back(need_text(name, e));
  } else {
    // Unknown names are reported by the return value, not by an error.
    return false;
  }
  return true;
}

Value Paths::to_dict() const {
  Dict d;
  for (const auto& f : kStrFields) d.set(f.name, this->*f.field);
  d.set("APP_VERSION", APP_VERSION);
  d.set("IS_BUNDLED", IS_BUNDLED);
  List dirs;
  for (const auto& s : DIRS_LOGFILES) dirs.emplace_back(s);
  d.set("DIRS_LOGFILES", std::move(dirs));
  return d;
}

void Paths::load() {
  // A relative name, so it resolves against the working directory that init_paths has already set.
  if (fs::exists("paths.json")) {
    Value j = json_load_file("paths.json");
    if (!j.is_dict()) throw JsonError("paths.json: expected a JSON object");
    try {
      // Unknown keys are skipped because set_field's false result is ignored; type errors are
      // rethrown with the file name.
      for (const auto& [k, v] : j.as_dict()) set_field(k, v);
    } catch (const std::runtime_error& e) {
      throw JsonError(std::string("paths.json: ") + e.what());
    }
    LogD("paths.json loaded");
  }
  if (fs::exists("version.json")) {
    Value j = json_load_file("version.json");
    if (!j.is_dict()) throw JsonError("version.json: expected a JSON object");
    // name must be text when present; version is stored whatever its kind.
    if (const Value* n = j.get("name")) {
      if (!n->is_string()) throw JsonError("version.json: \"name\" must be a text");
      APP_NAME = n->as_string();
    }
    if (const Value* v = j.get("version")) APP_VERSION = *v;
    LogD("version.json loaded");
  }
}

// Overwrites these fields even when paths.json set them, so they always follow DIR_DATA, DIR_RES
// and DIR_TMP.
void Paths::recompute_derived() {
  PATH_CONFIG_JSON = path_join({DIR_DATA, "config.json"});
  DIR_FIRMWARE = path_join({DIR_DATA, "firmware"});
  DIR_TRACKS = path_join({DIR_RES, "tracks"});
  PATH_DATABASE_STATUS = path_join({DIR_DATA, "status.db"});
  PATH_DATABASE_DATA = path_join({DIR_DATA, "data.db"});
  DIR_WEBSERVER_UPLOAD = path_join({DIR_TMP, "uploads"});
  DIR_WEBSERVER_DOWNLOAD = path_join({DIR_TMP, "downloads"});
}

std::string path_normalize(std::string_view p) {
  std::string out(p);
  // Both slash kinds become the platform separator; on POSIX a\b turns into a/b.
  for (char& c : out)
    if (c == '\\' || c == '/') c = static_cast<char>(fs::path::preferred_separator);
  return out;
}

std::string path_join(std::initializer_list<std::string_view> parts) {
  fs::path out;
  // fs::path /= replaces the result when a part is absolute, and an empty first part adds nothing.
  for (auto part : parts) out /= path_normalize(part);
  return out.string();
}

std::string timestamp_for_filename() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  // Local time as year-month-day_hour-minute-second, with no colons, so it can be used in file
  // names.
  std::strftime(buf, sizeof buf, "%Y-%m-%d_%H-%M-%S", &tm);
  return buf;
}

void init_paths(const fs::path& file_main) {
  Paths& P = PATH();
  P.FILE_MAIN = fs::absolute(file_main).lexically_normal().string();
  fs::path dir = fs::path(P.FILE_MAIN).parent_path();
  // A parent folder named MacOS marks an application package.
  if (dir.filename() == "MacOS") {
    // Executable inside an application package: its files live in the sibling "Resources".
    P.IS_BUNDLED = true;
    LogD("detected mac app bundle");
    dir = dir.parent_path() / "Resources";
  }
  // Everything read later by relative name, such as paths.json, is resolved against this folder.
  fs::current_path(dir);
  P.DIR_WORKING = dir.string();
  LogD(fmt::format("Working Dir: {}", P.DIR_WORKING));

  // load must run before recompute_derived so the derived paths use the loaded base folders.
  P.load();
  P.recompute_derived();
  // Read the settings before anything is created, so a malformed file leaves no trace.
  Value config_file;
  bool have_config = fs::exists(P.PATH_CONFIG_JSON);
  if (have_config) {
    config_file = json_load_file(P.PATH_CONFIG_JSON);
    if (!config_file.is_dict()) throw JsonError(P.PATH_CONFIG_JSON + ": expected a JSON object");
  }
  // Existing folders are left as they are; a failure throws with the folder and the system
  // message.
  for (const std::string* d :
       {&P.DIR_TMP_LOCAL, &P.DIR_DATA, &P.DIR_LOGFILES, &P.DIR_LOG, &P.DIR_LOG_SYS, &P.DIR_TRACKS}) {
    std::error_code ec;
    fs::create_directories(*d, ec);
    if (ec) throw std::runtime_error(fmt::format("cannot create folder {}: {}", *d, ec.message()));
  }
  if (have_config) {
    // Settings are applied only after the folders exist.
    CONFIG().update(config_file);
    Log(fmt::format("{} loaded", P.PATH_CONFIG_JSON));
  }
  fs::path log_dir = fs::absolute(P.DIR_LOG_SYS).lexically_normal();
  // Each start writes the system log to a new file named with the start time.
  syslogger().setLogfile(log_dir / fmt::format("syslog_{}.log", timestamp_for_filename()));
}

}  // namespace mv
