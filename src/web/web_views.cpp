/*
 * Builds the lists that decide what the browser interface shows. getViewNames turns an options
 * dict into an ordered list of view names, mostly one boolean option per view, with some groups
 * gated by "db", "dev", "tb" or "debug". getUserViews filters that list by a user's configured
 * views, and getViewIcon maps a view name to its sidebar icon. allowed_file accepts or rejects an
 * upload by its extension and log-file naming. The fixed lists are function-local statics, built
 * on first call and returned by reference.
 */
#include "web/web_views.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "core/syslog.hpp"
#include "core/topic_vocabulary.hpp"
#include "store/logfile_names.hpp"

namespace mv::web {

// The dev views added together when both "dev" and "views_dev" are on, in place of the single
// switches of the else branch in getViewNames.
const std::vector<std::string>& LIST_VIEWS_DEV() {
  static const std::vector<std::string> v = {
      VIEW_DEV_SKETCH, VIEW_DEV_DB,    VIEW_DEV_TEST,          VIEW_DEV_BACKEND, VIEW_DEV_FRONTEND,
      VIEW_DEV_UI,     VIEW_DEV_SCENE, VIEW_DEV_LAPDATA_MULTI, VIEW_DEV_DEMO,    VIEW_DEV_VANDREL_TOPIC};
  return v;
}

// Option names getOptionsPassed copies to the page; a name the options lack is left out, not set
// to null.
const std::vector<std::string>& LIST_ALL_OPT_PASS() {
  static const std::vector<std::string> v = {
      "flavor",    "debug",       "verbose",    "demo", "desktop",      "sys",        "test",
      "dev",       "login",       "ser",        "ser2", "can",          "ble_client", "ws_client",
      "ws_server", "mqtt_stream", "tcp_server", "udp",  "pubstatecoll", "devices",    "firmware",
      "streams",   "files",       "tb",         "ppk2", "dl24"};
  return v;
}

const std::vector<std::string>& VIEW_NAMES_NOT_SELECTABLE() {
  static const std::vector<std::string> v;
  return v;
}
const std::vector<std::string>& VIEW_NAMES_MIN() {
  static const std::vector<std::string> v;
  return v;
}

std::string getViewIcon(std::string_view view, std::string_view fallback) {
  // The transparent comparator std::less<> lets find take the string_view directly, without
  // building a std::string per lookup.
  static const std::map<std::string, std::string, std::less<>> icons = {
      {VIEW_OVERVIEW, "icon-home"},
      {VIEW_SETTINGS, "icon-settings-slider"},
      {VIEW_STREAM, "icon-terminal"},
      {VIEW_STREAM2, "icon-terminal-split"},
      {VIEW_SERIAL_ONLY, "icon-terminal"},
      {VIEW_STATE, "icon-state"},
      {VIEW_STATE_VECTOR, "icon-state"},
      {VIEW_CONFIG, "icon-gear"},
      {VIEW_CHARTS, "icon-chart"},
      {VIEW_CHARTS2, "icon-chart"},
      {VIEW_IMU, "icon-3Dcube"},
      {VIEW_MAP, "icon-map"},
      {VIEW_SCENE, "icon-3d"},
      {VIEW_LOGFILES, "icon-collection"},
      {VIEW_LOGFILE, "icon-grid1x2"},
      {VIEW_LOGDATA, "icon-grid1x2"},
      {VIEW_LOGDATA_MULTI, "icon-stack"},
      {VIEW_LAPDATA_MULTI, "icon-racetrack"},
      {VIEW_DB_STATUS, "icon-database"},
      {VIEW_DB_DATAHIST, "icon-database"},
      {VIEW_DB_DEVICES, "icon-database"},
      {VIEW_TRACKS, "icon-database"},
      {VIEW_DEV_SKETCH, "icon-easel"},
      {VIEW_DEV_DB, "icon-database"},
      {VIEW_DEV_TEST, "icon-cone"},
      {VIEW_DEV_BACKEND, "icon-construction"},
      {VIEW_DEV_FRONTEND, "icon-construction"},
      {VIEW_DEV_UI, "icon-ui"},
      {VIEW_DEV_SCENE, "icon-scene"},
      {VIEW_DEV_LAPDATA_MULTI, "icon-stack"},
      {VIEW_DEV_DEMO, "icon-cone"},
      {VIEW_TESTBENCH_ESC, "icon-display"},
      {VIEW_TESTBENCH_LOADCELL, "icon-display"},
      {VIEW_TESTBENCH_QUADRO, "icon-quadro"},
      {VIEW_DEBUG_AT, "icon-terminal"},
      {VIEW_LAPTIMES, "icon-stopwatch"},
      {VIEW_BMS, "icon-battery_half"},
      {VIEW_FIRMWARE, "icon-chip"},
      {VIEW_ONSEN, "icon-onsen"},
  };
  auto it = icons.find(view);
  // Views without an entry, such as VIEW_BASE or VIEW_DEV_DEV1, get the fallback icon.
  return it == icons.end() ? std::string(fallback) : it->second;
}

std::vector<std::string> getViewNames(const Value& o) {
  auto on = [&o](const char* name) { return o.get_bool(name); };
  // The order of the adds below is the order of the result.
  std::vector<std::string> v(VIEW_NAMES_MIN());
  auto add = [&v](std::initializer_list<const char*> names) {
    for (const char* n : names) v.emplace_back(n);
  };
  if (on("view_overview")) add({VIEW_OVERVIEW});
  // "ser_only" replaces everything added so far, and later switches still append. For example,
  // with view_overview, ser_only and view_stream on, the result starts {view_serial_only,
  // view_stream, view_stream2}.
  if (on("ser_only")) v = {VIEW_SERIAL_ONLY};
  else if (on("view_serial_only")) add({VIEW_SERIAL_ONLY});
  if (on("view_stream")) add({VIEW_STREAM, VIEW_STREAM2});
  if (on("view_state")) add({VIEW_STATE});
  if (on("view_config")) add({VIEW_CONFIG});
  if (on("view_map")) add({VIEW_MAP});
  // The lap comparison belongs to the log views: it comes with them (once).
  if (on("view_logfiles")) add({VIEW_LOGFILES, VIEW_LOGDATA, VIEW_LAPDATA_MULTI});
  if (on("view_logdata_multi")) add({VIEW_LOGDATA_MULTI});
  if (on("view_lapdata_multi") && !on("view_logfiles")) add({VIEW_LAPDATA_MULTI});
  if (on("view_imu")) add({VIEW_IMU});
  if (on("view_bms")) add({VIEW_BMS});
  if (on("view_charts")) add({VIEW_CHARTS});
  // The database views need "db" on as well as their own switch; with "debug" on, the dev database
  // view comes just before the status view.
  if (on("db")) {
    if (on("view_db_status")) {
      if (on("debug")) add({VIEW_DEV_DB});
      add({VIEW_DB_STATUS});
    }
    if (on("view_db_datahist")) add({VIEW_DB_DATAHIST});
    if (on("view_db_devices")) add({VIEW_DB_DEVICES});
  }
  if (on("view_scene")) add({VIEW_SCENE});
  if (on("view_laptimes")) add({VIEW_LAPTIMES});
  if (on("view_tracks")) add({VIEW_TRACKS});
  if (on("view_firmware")) add({VIEW_FIRMWARE});
  if (on("view_debug_at")) add({VIEW_DEBUG_AT});
  // Exactly one testbench view, chosen by the "testbench_type" string; an unknown or empty type
  // only prints a message and adds nothing.
  if (on("tb")) {
    const std::string type = o.get_string("testbench_type");
    if (type == TESTBENCH_ESC) add({VIEW_TESTBENCH_ESC});
    else if (type == TESTBENCH_LOADCELL) add({VIEW_TESTBENCH_LOADCELL});
    else if (type == TESTBENCH_QUADRO) add({VIEW_TESTBENCH_QUADRO});
    else cprint(fmt::format("testbench '{}' not found", type));
  }
  if (on("onsen")) add({VIEW_ONSEN});
  if (on("dev")) {
    if (on("view_dev_sketch")) add({VIEW_DEV_SKETCH});
    if (on("view_dev_dev1")) add({VIEW_DEV_DEV1});
    if (on("view_dev_dev2")) add({VIEW_DEV_DEV2});
    if (on("view_dev_dev3")) add({VIEW_DEV_DEV3});
    if (on("view_dev_backend")) add({VIEW_DEV_BACKEND});
    if (on("views_dev")) {
      v.insert(v.end(), LIST_VIEWS_DEV().begin(), LIST_VIEWS_DEV().end());
    } else {
      if (on("view_dev_db")) add({VIEW_DEV_DB});
      if (on("view_dev_scene")) add({VIEW_DEV_SCENE});
      if (on("view_dev_ui")) add({VIEW_DEV_UI});
      if (on("view_dev_test")) add({VIEW_DEV_TEST});
      if (on("view_dev_demo")) add({VIEW_DEV_DEMO});
    }
  }
  if (on("debug")) add({VIEW_STATE_VECTOR});
  if (on("view_settings")) add({VIEW_SETTINGS});
  return v;
}

// No list (null or any non-list) gives an empty result. Entries that are not strings or not
// available are dropped, and duplicates stay in the user's order. For example, ["view_map", 3,
// "view_bms"] with only view_map available gives ["view_map"].
std::vector<std::string> getUserViews(const std::string& user, const Value& user_views, const Value& opts) {
  std::vector<std::string> available = getViewNames(opts);
  // The full list is returned only for these two user names; every other user is limited to its
  // configured list.
  if (user == "admin" || user == "default") return available;
  std::vector<std::string> out;
  if (!user_views.is_list()) return out;
  for (const Value& v : user_views.as_list())
    if (v.is_string() && std::find(available.begin(), available.end(), v.as_string()) != available.end())
      out.push_back(v.as_string());
  return out;
}

Value getOptionsPassed(const Value& opts) {
  Dict out;
  for (const auto& name : LIST_ALL_OPT_PASS())
    if (const Value* v = opts.get(name)) out.set(name, *v);
  return Value(std::move(out));
}

bool allowed_file(const std::string& filename) {
  auto log = [](const std::string& s) { Log("[webserver::allowed_file] " + s); };
  log(fmt::format("allowed_file: {}", filename));
  // The extension runs from the last dot. For example, "a.b.ZIP" gives stem "a.b" and, after
  // lowercasing, ext ".zip"; a name without a dot gets an empty extension.
  std::size_t dot = filename.rfind('.');
  std::string stem = dot == std::string::npos ? filename : filename.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : filename.substr(dot);
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A zip is taken only when everything before the extension is a valid date string.
  if (ext == ".zip" && store::isValidDatestring(stem)) {
    log(fmt::format("allowed_file: file '{}' as datestring zip accepted", filename));
    return true;
  }
  if (ext == ".db") {
    // The ".db" test is case-insensitive, but "export" is matched case-sensitively anywhere in the
    // name.
    if (filename.find("export") != std::string::npos) return true;
    log(fmt::format("allowed_file: file {} rejected", filename));
    return false;
  }
  // Names with any other extension are checked as a whole by the raw data and event log-file
  // rules.
  if (store::isDataLogfileRAW(filename) || store::isEventlogfileRAW(filename)) return true;
  log(fmt::format("allowed_file: file {} rejected", filename));
  return false;
}

}  // namespace mv::web
