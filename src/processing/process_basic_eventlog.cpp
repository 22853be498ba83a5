// Parameters recorded in the event log of a log: device, vehicle and navigation switches,
// mounting angles, sensor calibrations and maneuver gates.
#include <cmath>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "convert/eventlog_extract.hpp"
#include "convert/eventlog_lookup.hpp"
#include "core/syslog.hpp"
#include "data/data_queries.hpp"
#include "geo/help_math.hpp"
#include "processing/process_basic.hpp"
#include "processing/process_eventlog.hpp"
#include "store/logfile_layout.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

namespace {

// AsIs stores the event-log value unchanged; NonZeroTrue turns it into a bool.
enum class KeyConv { AsIs, NonZeroTrue };
// One lookup: the event-log key to read, the meta parameter it fills, and how its value converts.
struct KeyParam {
  std::string key;
  std::string param;
  KeyConv conv = KeyConv::AsIs;
};

// A missing key counts as false, so blocks guarded by this check are read when no flag was ever
// set.
bool is_true(const Type_Meta& meta, std::string_view key) {
  const Value* v = meta.find(key);
  return v && v->truthy();
}

// mem.X for every name, then cfg.X: the cfg. value wins when both are found.
void add_mem_cfg(std::vector<KeyParam>& table, const std::vector<std::pair<std::string_view, std::string_view>>& names,
                 bool with_mem = true) {
  // With with_mem false only the "cfg." keys are added. The table is applied in order and meta.set
  // overwrites, so a "cfg." value found later replaces the "mem." value.
  for (std::string_view prefix : {"mem.", "cfg."}) {
    if (prefix == "mem." && !with_mem) continue;
    for (const auto& [name, param] : names) table.push_back({fmt::format("{}{}", prefix, name), std::string(param)});
  }
}

// Device name and logger type are always read. The vehicle and navigation switches are read only
// on the first create. Each mount or calibration block is read only while its "_set" flag is not
// true, so a block that was complete once is not read again.
std::vector<KeyParam> key_table(Type_Meta& meta) {
  std::vector<KeyParam> t{{"device.name", "device_name"}, {"cfg.device_type", "logger_type"}};
  if (store::META_ENABLED(meta, "is_first_create")) {
    console_line("Process_Basic_Eventlog - First Conversion");
    for (std::string_view p : {"vehicle_type_is_free", "vehicle_type_is_car", "vehicle_type_is_motorcycle",
                               "nav_enable_compass", "nav_enable_sideslip", "nav_enable_backwards"})
      t.push_back({fmt::format("cfg.{}", p), std::string(p), KeyConv::NonZeroTrue});
  }
  if (!is_true(meta, "imu_mount_set"))
    add_mem_cfg(t,
                {{"MOUNT_ROLL", "imu_mount_roll"}, {"MOUNT_PITCH", "imu_mount_pitch"}, {"MOUNT_YAW", "imu_mount_yaw"}});
  if (!is_true(meta, "calib_accel_set"))
    add_mem_cfg(t, {{"AX_CALIB_OFFSET", "calib_accel_x_offset"},
                    {"AY_CALIB_OFFSET", "calib_accel_y_offset"},
                    {"AZ_CALIB_OFFSET", "calib_accel_z_offset"},
                    {"AX_CALIB_SCALE", "calib_accel_x_scale"},
                    {"AY_CALIB_SCALE", "calib_accel_y_scale"},
                    {"AZ_CALIB_SCALE", "calib_accel_z_scale"}});
  if (!is_true(meta, "calib_gyro_set"))
    add_mem_cfg(t, {{"GX_BIAS", "calib_gyro_x_bias"},
                    {"GY_BIAS", "calib_gyro_y_bias"},
                    {"GZ_BIAS", "calib_gyro_z_bias"},
                    {"GX_BIAS_TEMP", "calib_gyro_x_temp_bias"},
                    {"GY_BIAS_TEMP", "calib_gyro_y_temp_bias"},
                    {"GZ_BIAS_TEMP", "calib_gyro_z_temp_bias"}});
  if (!is_true(meta, "calib_mag_set"))
    add_mem_cfg(t,
                {{"MX_CALIB_OFFSET", "calib_mag_x_offset"},
                 {"MY_CALIB_OFFSET", "calib_mag_y_offset"},
                 {"MZ_CALIB_OFFSET", "calib_mag_z_offset"},
                 {"MX_CALIB_SCALE", "calib_mag_x_scale"},
                 {"MY_CALIB_SCALE", "calib_mag_y_scale"},
                 {"MZ_CALIB_SCALE", "calib_mag_z_scale"}},
                false);
  // A gate already present in meta as a non-null value is not read again; otherwise its four
  // "cfg.track_gate_" parts are requested.
  for (char gate : {'a', 'b'}) {
    if (!store::META_GET(meta, fmt::format("maneuver_gate_{}", gate)).is_null()) continue;
    for (std::string_view part : {"lat", "lon", "alt", "head"})
      t.push_back({fmt::format("cfg.track_gate_{}_{}", gate, part), fmt::format("maneuver_gate_{}_{}", gate, part)});
  }
  return t;
}

// NonZeroTrue turns numbers and bools into "not zero". Text is parsed for a leading number: "2"
// gives true, "0.0" gives false, and "abc" gives false. Any other kind gives false.
Value convert(const Value& v, KeyConv conv) {
  if (conv == KeyConv::AsIs) return v;
  if (v.is_number() || v.is_bool()) return Value(v.as_double() != 0);
  if (v.is_string()) {  // a number written as text
    char* end = nullptr;
    const double x = std::strtod(v.as_string().c_str(), &end);
    if (end != v.as_string().c_str()) return Value(x != 0);
  }
  return Value(false);
}

// The number of the event log that recorded this log, when it can be found.
std::optional<std::int64_t> find_eventnum(const std::string& datestring, std::int64_t lognum, const std::string& root) {
  // The converted subfolder of the log is searched first and used only when it yields exactly one
  // event-log number. Zero or several matches fall through to the base folder, where the first
  // match is taken.
  const auto converted = store::getAllEventLogNum_byPath(store::getLogfileSubfolder(datestring, lognum, root), false);
  if (converted.size() == 1) {
    console_line(fmt::format("Found Eventlog num {} in subfolder", converted.front()));
    return converted.front();
  }
  const auto raw = convert::getEventLogNum_byLognum({lognum}, store::getLogfilefolder(datestring, root));
  if (!raw.empty()) {
    console_line(fmt::format("Found Eventlog num {} in base folder", raw.front()));
    return raw.front();
  }
  return std::nullopt;
}

void locate_eventlog(const Type_Data& Data, Type_Meta& meta) {
  const Value* ds = meta.find("datestring");
  const Value* ln = meta.find("lognum");
  // Without a text date string and a numeric log number the event log cannot be located, and meta
  // is left unchanged.
  if (!ds || !ln || !ds->is_string() || !ln->is_number()) return;
  const std::string datestring = ds->as_string();
  const std::int64_t lognum = ln->as_int();
  const Value root_v = store::META_GET(meta, "path_logfiles");
  const std::string root = root_v.is_string() ? root_v.as_string() : std::string();

  // An eventnum already in meta is kept; only a missing or null one is searched for.
  if (!meta.contains("eventnum") || meta.find("eventnum")->is_null()) {
    if (auto num = find_eventnum(datestring, lognum, root)) meta.set("eventnum", *num);
  }
  const Value* ev = meta.find("eventnum");
  // A non-numeric or negative eventnum stops before any path is set or any extraction happens.
  if (!ev || !ev->is_number() || ev->as_int() < 0) return;
  const std::int64_t eventnum = ev->as_int();
  const std::string path = store::getEventLogOut_Path(datestring, lognum, eventnum, root);
  meta.set("path_eventlog", path);
  // The data set in hand is the converted log, so its time span cuts the event log (a failure
  // is logged there and processing goes on without the cut).
  if (!std::filesystem::exists(path))
    convert::ExtractEventlog_forLog(datestring, lognum, eventnum, root, data::Data_getTimeStartEnd(Data));
}

// A gate is built only when both its latitude and its longitude were found in this read. Altitude
// and heading are added only when they were found and are valid numbers. All four flat keys are
// then erased, so only the gate dict remains.
void make_gate(Type_Meta& meta, char gate, const std::set<std::string>& found) {
  const std::string base = fmt::format("maneuver_gate_{}", gate);
  if (!found.contains(base + "_lat") || !found.contains(base + "_lon")) return;
  Dict g{{"latitude", meta[base + "_lat"]}, {"longitude", meta[base + "_lon"]}};
  if (const Value* alt = meta.find(base + "_alt"); alt && found.contains(base + "_alt") && geo::isValidNum(*alt))
    g.set("altitude", *alt);
  if (const Value* head = meta.find(base + "_head"); head && found.contains(base + "_head") && geo::isValidNum(*head))
    g.set("heading", *head);
  for (std::string_view part : {"_lat", "_lon", "_alt", "_head"}) meta.erase(base + std::string(part));
  meta.set(base, Value(std::move(g)));
}

// Checks that every listed parameter was found in this read; an empty list gives true.
bool all_found(const std::set<std::string>& found, std::initializer_list<std::string_view> params) {
  for (auto p : params)
    if (!found.contains(std::string(p))) return false;
  return true;
}

}  // namespace

void Process_Basic_Eventlog(Type_Data& Data, Type_Meta& meta) {
  // An eventnum of -1 marks a missing event log, so no search or extraction is attempted.
  if (const Value* ev = meta.find("eventnum"); ev && ev->is_number() && ev->as_int() == -1) {
    console_line("Process_Basic_Eventlog: Eventlog is missing");
    return;
  }
  locate_eventlog(Data, meta);
  // Goes on whenever an eventnum key exists, whatever its value.
  if (!meta.contains("eventnum")) return;

  const std::vector<KeyParam> table = key_table(meta);
  std::vector<std::string> keys;
  // Each key is requested once, in first-seen table order.
  for (const auto& e : table)
    if (std::find(keys.begin(), keys.end(), e.key) == keys.end()) keys.push_back(e.key);
  const Dict values = Process_Eventlog_ExtractKeyValue(meta, keys, true);

  std::set<std::string> found;
  // Values are applied in table order, so for a parameter filled by both keys the "cfg." entry
  // overwrites the "mem." one. Keys with no value leave the parameter untouched and unmarked.
  for (const auto& e : table) {
    const Value* v = values.find(e.key);
    if (!v) continue;
    meta.set(e.param, convert(*v, e.conv));
    found.insert(e.param);
  }

  make_gate(meta, 'a', found);
  make_gate(meta, 'b', found);

  // The accel and mag "_set" flags need all six of their parameters found in this read. Once set,
  // later runs of key_table skip those blocks.
  if (all_found(found, {"calib_accel_x_offset", "calib_accel_y_offset", "calib_accel_z_offset", "calib_accel_x_scale",
                        "calib_accel_y_scale", "calib_accel_z_scale"}))
    meta.set("calib_accel_set", true);
  if (all_found(found, {"calib_mag_x_offset", "calib_mag_y_offset", "calib_mag_z_offset", "calib_mag_x_scale",
                        "calib_mag_y_scale", "calib_mag_z_scale"}))
    meta.set("calib_mag_set", true);
  // The mount angles are converted from radians to degrees only when all three were found.
  // Non-numeric values are left as they are.
  if (all_found(found, {"imu_mount_roll", "imu_mount_pitch", "imu_mount_yaw"})) {
    meta.set("imu_mount_set", true);
    for (std::string_view p : {"imu_mount_roll", "imu_mount_pitch", "imu_mount_yaw"}) {
      const Value& v = meta[p];
      if (v.is_number()) meta.set(p, v.as_double() * RAD2DEG);
    }
  }
}

}  // namespace mv::processing
