// Views of the browser interface: names and sidebar icons, the list of views the options make
// available, the list a user sees, the options handed to the page, and which uploaded file
// names are accepted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/value.hpp"

namespace mv::web {

inline constexpr const char* VIEW_BASE = "view_base";
inline constexpr const char* VIEW_OVERVIEW = "view_overview";
inline constexpr const char* VIEW_SETTINGS = "view_settings";
inline constexpr const char* VIEW_STREAM = "view_stream";
inline constexpr const char* VIEW_STREAM2 = "view_stream2";
inline constexpr const char* VIEW_SERIAL_ONLY = "view_serial_only";
inline constexpr const char* VIEW_STATE = "view_state";
inline constexpr const char* VIEW_STATE_VECTOR = "view_state_vector";
inline constexpr const char* VIEW_CONFIG = "view_config";
inline constexpr const char* VIEW_CHARTS = "view_charts";
inline constexpr const char* VIEW_CHARTS2 = "view_charts2";
inline constexpr const char* VIEW_IMU = "view_imu";
inline constexpr const char* VIEW_MAP = "view_map";
inline constexpr const char* VIEW_SCENE = "view_scene";
inline constexpr const char* VIEW_LOGFILES = "view_logfiles";
inline constexpr const char* VIEW_LOGFILE = "view_logfile";
inline constexpr const char* VIEW_LOGDATA = "view_logdata";
inline constexpr const char* VIEW_LOGDATA_MULTI = "view_logdata_multi";
inline constexpr const char* VIEW_LAPDATA_MULTI = "view_lapdata_multi";
inline constexpr const char* VIEW_DB_STATUS = "view_db_status";
inline constexpr const char* VIEW_DB_DATAHIST = "view_db_datahist";
inline constexpr const char* VIEW_DB_DEVICES = "view_db_devices";
inline constexpr const char* VIEW_TRACKS = "view_tracks";
inline constexpr const char* VIEW_DEV_SKETCH = "view_dev_sketch";
inline constexpr const char* VIEW_DEV_DEV1 = "view_dev_dev1";
inline constexpr const char* VIEW_DEV_DEV2 = "view_dev_dev2";
inline constexpr const char* VIEW_DEV_DEV3 = "view_dev_dev3";
inline constexpr const char* VIEW_DEV_DB = "view_dev_db";
inline constexpr const char* VIEW_DEV_TEST = "view_dev_test";
inline constexpr const char* VIEW_DEV_BACKEND = "view_dev_backend";
inline constexpr const char* VIEW_DEV_FRONTEND = "view_dev_frontend";
inline constexpr const char* VIEW_DEV_UI = "view_dev_ui";
inline constexpr const char* VIEW_DEV_SCENE = "view_dev_scene";
inline constexpr const char* VIEW_DEV_LAPDATA_MULTI = "view_dev_lapdata_multi";
inline constexpr const char* VIEW_DEV_DEMO = "view_dev_demo";
inline constexpr const char* VIEW_DEV_VANDREL_TOPIC = "view_dev_vandrel_topic";
inline constexpr const char* VIEW_TESTBENCH_ESC = "view_testbench_esc";
inline constexpr const char* VIEW_TESTBENCH_LOADCELL = "view_testbench_loadcell";
inline constexpr const char* VIEW_TESTBENCH_QUADRO = "view_testbench_quadro";
inline constexpr const char* VIEW_DEBUG_AT = "view_debug_at";
inline constexpr const char* VIEW_LAPTIMES = "view_laptimes";
inline constexpr const char* VIEW_BMS = "view_bms";
inline constexpr const char* VIEW_FIRMWARE = "view_firmware";
inline constexpr const char* VIEW_ONSEN = "view_onsen";

const std::vector<std::string>& LIST_VIEWS_DEV();
const std::vector<std::string>& LIST_ALL_OPT_PASS();
const std::vector<std::string>& VIEW_NAMES_NOT_SELECTABLE();  // empty
const std::vector<std::string>& VIEW_NAMES_MIN();             // empty

// The sidebar icon of a view.
std::string getViewIcon(std::string_view view, std::string_view fallback = "icon-basic");
// The available views for these options (a dict of option name -> value), in order.
std::vector<std::string> getViewNames(const Value& opts);
// The views a user sees: all available ones for "admin" and "default", else the views of the
// user's configured list (`user_views`, null when none) that are available, in its order.
std::vector<std::string> getUserViews(const std::string& user, const Value& user_views, const Value& opts);
// The options handed to the page: every name of LIST_ALL_OPT_PASS that is an option.
Value getOptionsPassed(const Value& opts);
// True when an uploaded file of this name may be stored.
bool allowed_file(const std::string& filename);

}  // namespace mv::web
