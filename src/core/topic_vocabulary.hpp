// The fixed vocabulary that modules and browser pages share: topic, subtopic, key, command,
// state, result and event names, and a few related name lists and whole-number modes.
// Each list is also available as an array (VOCAB_*) in the order of its declaration.
#pragma once

#include <array>
#include <string_view>

namespace mv {

// ---- Topics ----
inline constexpr const char* TOPIC_BENCHMARK = "benchmark";
// Each name is a pointer to a string literal, so an incoming topic must be compared by content,
// for example std::string_view(TOPIC_CAN) == received. A received text lives in its own buffer, so
// comparing pointers would not find a match even when the characters are equal.
inline constexpr const char* TOPIC_BLE_CLIENT = "ble_client";
inline constexpr const char* TOPIC_CAN = "can";
// "clients" is also the text of SUBTOPIC_CLIENTS. These are two variables with equal content, so
// the text alone cannot tell which list it came from. Only the message field it arrived in can.
inline constexpr const char* TOPIC_CLIENTS = "clients";
inline constexpr const char* TOPIC_CONN_APPS = "conn_apps";
inline constexpr const char* TOPIC_DASHBOARD = "dashboard";
// The text on the wire is "db", much shorter than the constant name. A search of logged messages
// must look for the value, not for the word in the name.
inline constexpr const char* TOPIC_DATABASE = "db";
// Shares the "db" prefix with TOPIC_DATABASE and TOPIC_DATABASE_STATUS. A prefix test for "db"
// would accept all three, so topics are told apart only by comparing the whole text.
inline constexpr const char* TOPIC_DATABASE_DATA = "db_data";
inline constexpr const char* TOPIC_DATABASE_STATUS = "db_status";
// In VOCAB_TOPICS, "data_hist" (index 9) comes after "db" and "db_status" (indexes 6 to 8). The
// array is ordered by constant name, not by text, so std::binary_search or lower_bound on the text
// would miss entries; use a linear std::find.
inline constexpr const char* TOPIC_DATA_HIST = "data_hist";
// "debug" is also the text of KEY_DEBUG and MSG_TYPE_DEBUG.
inline constexpr const char* TOPIC_DEBUG = "debug";
inline constexpr const char* TOPIC_DESKTOP = "desktop";
// "dev1", "dev2" and "dev3" are also the texts of CMD_DEV1 to CMD_DEV3. A topic and a command of
// the same text are still read from different message fields.
inline constexpr const char* TOPIC_DEV1 = "dev1";
inline constexpr const char* TOPIC_DEV2 = "dev2";
inline constexpr const char* TOPIC_DEV3 = "dev3";
inline constexpr const char* TOPIC_DEVELOP = "develop";
// One text, "device", is held by four distinct variables: TOPIC_DEVICE, SUBTOPIC_DEVICE,
// KEY_DEVICE and ROLE_DEVICE. Changing one of them does not change the others, so any renaming
// must be done in each list where it is meant.
inline constexpr const char* TOPIC_DEVICE = "device";
// "devices" is also the text of SUBTOPIC_DEVICES and KEY_DEVICES.
inline constexpr const char* TOPIC_DEVICES = "devices";
inline constexpr const char* TOPIC_DL24 = "dl24";
// Same text as SIM_DMC, the only entry of LIST_SIMULATIONS.
inline constexpr const char* TOPIC_DMC = "dmc";
inline constexpr const char* TOPIC_EVENTS = "events";
// "files" is also the text of KEY_FILES.
inline constexpr const char* TOPIC_FILES = "files";
inline constexpr const char* TOPIC_FIRMWARE = "firmware";
// This entry breaks the name order that the other topics keep: it sits between FIRMWARE and
// LAPTIMES, at index 23 of VOCAB_TOPICS. Code that stores array indexes instead of texts shifts
// for every entry inserted above it.
inline constexpr const char* TOPIC_VANDREL = "vandrel";
inline constexpr const char* TOPIC_LAPTIMES = "laptimes";
// "logdata" and "logdata_multi" differ only by a suffix, and "logfile" and "logfiles" by one
// letter. Only an exact, whole-text comparison keeps them apart.
inline constexpr const char* TOPIC_LOGDATA = "logdata";
inline constexpr const char* TOPIC_LOGDATA_MULTI = "logdata_multi";
inline constexpr const char* TOPIC_LOGFILE = "logfile";
inline constexpr const char* TOPIC_LOGFILES = "logfiles";
// The text is "log", while SUBTOPIC_LOGGING is "logging". The two similarly named constants
// therefore never match each other.
inline constexpr const char* TOPIC_LOGGING = "log";
inline constexpr const char* TOPIC_MONITOR = "monitor";
// "mqtt" is a prefix of "mqtt_stream" on the next line; the same exact-comparison rule applies.
inline constexpr const char* TOPIC_MQTT = "mqtt";
inline constexpr const char* TOPIC_MQTT_STREAM = "mqtt_stream";
inline constexpr const char* TOPIC_MSGS = "msgs";
// "none" is an ordinary member of VOCAB_TOPICS, so a membership test accepts it as a valid topic.
// The same text is also RESULT_NONE and ROLE_NONE.
inline constexpr const char* TOPIC_NONE = "none";
inline constexpr const char* TOPIC_PPK2 = "ppk2";
inline constexpr const char* TOPIC_PUBSTATE = "pubstate";
inline constexpr const char* TOPIC_RTCM3 = "rtcm3";
inline constexpr const char* TOPIC_SECURITY = "security";
// The text is "ser", and the next constant is "ser2". Neither contains the word in the constant
// names.
inline constexpr const char* TOPIC_SERIAL = "ser";
inline constexpr const char* TOPIC_SERIAL2 = "ser2";
// "state_update" is also the text of SUBTOPIC_STATE_UPDATE.
inline constexpr const char* TOPIC_STATE_UPDATE = "state_update";
// "stream" is also the text of KEY_STREAM. "streams" on the next line differs from it by one
// letter.
inline constexpr const char* TOPIC_STREAM = "stream";
inline constexpr const char* TOPIC_STREAMS = "streams";
// Both test streams share the "stream_" prefix with KEY_STREAM_CHANNEL and the other stream keys.
// Those keys live in a different list and are not topics.
inline constexpr const char* TOPIC_STREAM_TEST1 = "stream_test1";
inline constexpr const char* TOPIC_STREAM_TEST2 = "stream_test2";
inline constexpr const char* TOPIC_SYSTEM = "system";
inline constexpr const char* TOPIC_TCP_SERVER = "tcp_server";
inline constexpr const char* TOPIC_TEMPLATE = "template";
// "test1" to "test3" on the following lines are also the texts of CMD_TEST1 to CMD_TEST3.
inline constexpr const char* TOPIC_TEST = "test";
inline constexpr const char* TOPIC_TEST1 = "test1";
inline constexpr const char* TOPIC_TEST2 = "test2";
inline constexpr const char* TOPIC_TEST3 = "test3";
// SUBTOPIC_TB_MODE is "testbench_mode", which starts with this topic's text; a prefix test would
// confuse the two.
inline constexpr const char* TOPIC_TESTBENCH = "testbench";
// "tracks" is also SUBTOPIC_TRACKS. KEY_TRACK ("track") is outside every VOCAB_* array.
inline constexpr const char* TOPIC_TRACKS = "tracks";
inline constexpr const char* TOPIC_UDP_SERVER = "udp_server";
inline constexpr const char* TOPIC_USER = "user";
// Every CMD_VALIDATE_* text starts with this word followed by an underscore. Those commands are in
// VOCAB_COMMANDS, not in this list.
inline constexpr const char* TOPIC_VALIDATE = "validate";
inline constexpr const char* TOPIC_WEB = "web";
// "ws_client" is a prefix of "ws_client_topic" two entries on, and "ws_server" of both
// "ws_server_out" and "ws_server_topic".
inline constexpr const char* TOPIC_WS_CLIENT = "ws_client";
inline constexpr const char* TOPIC_WS_CLIENT_TOPIC = "ws_client_topic";
inline constexpr const char* TOPIC_WS_SERVER = "ws_server";
inline constexpr const char* TOPIC_WS_SERVER_OUT = "ws_server_out";
inline constexpr const char* TOPIC_WS_SERVER_TOPIC = "ws_server_topic";
// Placed last, outside name order, so it is index 64, the final entry of VOCAB_TOPICS. "state" is
// also SUBTOPIC_STATE and KEY_STATE.
inline constexpr const char* TOPIC_STATE = "state";
// The element count, 65, must equal the number of initializers. One too many fails to compile. One
// too few compiles and leaves a trailing default-constructed string_view that a membership scan
// would still visit. Each entry is built from its pointer at compile time and views the same
// static literal, so it never dangles.
inline constexpr std::array<std::string_view, 65> VOCAB_TOPICS = {TOPIC_BENCHMARK,
                                                                  TOPIC_BLE_CLIENT,
                                                                  TOPIC_CAN,
                                                                  TOPIC_CLIENTS,
                                                                  TOPIC_CONN_APPS,
                                                                  TOPIC_DASHBOARD,
                                                                  TOPIC_DATABASE,
                                                                  TOPIC_DATABASE_DATA,
                                                                  TOPIC_DATABASE_STATUS,
                                                                  TOPIC_DATA_HIST,
                                                                  TOPIC_DEBUG,
                                                                  TOPIC_DESKTOP,
                                                                  TOPIC_DEV1,
                                                                  TOPIC_DEV2,
                                                                  TOPIC_DEV3,
                                                                  TOPIC_DEVELOP,
                                                                  TOPIC_DEVICE,
                                                                  TOPIC_DEVICES,
                                                                  TOPIC_DL24,
                                                                  TOPIC_DMC,
                                                                  TOPIC_EVENTS,
                                                                  TOPIC_FILES,
                                                                  TOPIC_FIRMWARE,
                                                                  TOPIC_VANDREL,
                                                                  TOPIC_LAPTIMES,
                                                                  TOPIC_LOGDATA,
                                                                  TOPIC_LOGDATA_MULTI,
                                                                  TOPIC_LOGFILE,
                                                                  TOPIC_LOGFILES,
                                                                  TOPIC_LOGGING,
                                                                  TOPIC_MONITOR,
                                                                  TOPIC_MQTT,
                                                                  TOPIC_MQTT_STREAM,
                                                                  TOPIC_MSGS,
                                                                  TOPIC_NONE,
                                                                  TOPIC_PPK2,
                                                                  TOPIC_PUBSTATE,
                                                                  TOPIC_RTCM3,
                                                                  TOPIC_SECURITY,
                                                                  TOPIC_SERIAL,
                                                                  TOPIC_SERIAL2,
                                                                  TOPIC_STATE_UPDATE,
                                                                  TOPIC_STREAM,
                                                                  TOPIC_STREAMS,
                                                                  TOPIC_STREAM_TEST1,
                                                                  TOPIC_STREAM_TEST2,
                                                                  TOPIC_SYSTEM,
                                                                  TOPIC_TCP_SERVER,
                                                                  TOPIC_TEMPLATE,
                                                                  TOPIC_TEST,
                                                                  TOPIC_TEST1,
                                                                  TOPIC_TEST2,
                                                                  TOPIC_TEST3,
                                                                  TOPIC_TESTBENCH,
                                                                  TOPIC_TRACKS,
                                                                  TOPIC_UDP_SERVER,
                                                                  TOPIC_USER,
                                                                  TOPIC_VALIDATE,
                                                                  TOPIC_WEB,
                                                                  TOPIC_WS_CLIENT,
                                                                  TOPIC_WS_CLIENT_TOPIC,
                                                                  TOPIC_WS_SERVER,
                                                                  TOPIC_WS_SERVER_OUT,
                                                                  TOPIC_WS_SERVER_TOPIC,
                                                                  TOPIC_STATE};

// ---- Subtopics ----
inline constexpr const char* SUBTOPIC_CHANGE = "change";
// "client" and "clients" on the next line differ by one letter. "clients" is also TOPIC_CLIENTS.
inline constexpr const char* SUBTOPIC_CLIENT = "client";
inline constexpr const char* SUBTOPIC_CLIENTS = "clients";
// "connected" is also the text of KEY_CONNECTED, STATE_CONNECTED and EVENT_CONNECTED.
inline constexpr const char* SUBTOPIC_CONNECTED = "connected";
// CMD_RQST_CONTENT_INFO's text is "rqst_content_info", which ends with this subtopic's text.
inline constexpr const char* SUBTOPIC_CONTENT_INFO = "content_info";
// Same text as KEY_DATA; a subtopic value and a key name of "data" are read from different places
// in a message.
inline constexpr const char* SUBTOPIC_DATA = "data";
// CMD_LIST_DATA_STRUCTURE has the text "list_logfile_data", which does not contain
// "data_structure". Search by value when tracing which command relates to this subtopic.
inline constexpr const char* SUBTOPIC_DATA_STRUCTURE = "data_structure";
inline constexpr const char* SUBTOPIC_DEVICE = "device";
inline constexpr const char* SUBTOPIC_DEVICES = "devices";
// "disconnected" is also STATE_DISCONNECTED and EVENT_DISCONNECTED.
inline constexpr const char* SUBTOPIC_DISCONNECTED = "disconnected";
// CMD_RQST_FILE_DETAILS has the text "rqst_file_info", which ends with this subtopic's text rather
// than with the word in its constant name.
inline constexpr const char* SUBTOPIC_FILE_INFO = "file_info";
inline constexpr const char* SUBTOPIC_IO = "io";
// The IO in the constant name is not part of the text: the wire value is just "dc_power".
inline constexpr const char* SUBTOPIC_IO_DC_POWER = "dc_power";
// Same text as KEY_LAP, which is one of the program's own keys outside VOCAB_KEYS.
inline constexpr const char* SUBTOPIC_LAP = "lap";
// "laptimes" is also TOPIC_LAPTIMES.
inline constexpr const char* SUBTOPIC_LAPTIMES = "laptimes";
inline constexpr const char* SUBTOPIC_LOGDATA = "logdata";
// "logfiles" and "logfiles_sd" on the next line differ by a suffix. CMD_LIST_FILES_SD ends in the
// same "_sd".
inline constexpr const char* SUBTOPIC_LOGFILES = "logfiles";
inline constexpr const char* SUBTOPIC_LOGFILES_SD = "logfiles_sd";
// The text is "logging", unlike TOPIC_LOGGING's "log".
inline constexpr const char* SUBTOPIC_LOGGING = "logging";
// The word order is "mode" then "rqst", the reverse of the rqst_* command texts. A search for
// texts starting with "rqst" does not find it.
inline constexpr const char* SUBTOPIC_MODE_RQST = "mode_rqst";
inline constexpr const char* SUBTOPIC_NEW = "new";
// "publish" is also the text of CMD_PUBLISH.
inline constexpr const char* SUBTOPIC_PUBLISH = "publish";
inline constexpr const char* SUBTOPIC_REGISTRATION = "registration";
// "rx" is paired with "tx" at SUBTOPIC_TX further down; the two are not next to each other in the
// array.
inline constexpr const char* SUBTOPIC_RX = "rx";
inline constexpr const char* SUBTOPIC_STATE_NEW = "state_new";
// Same text as TOPIC_STATE_UPDATE.
inline constexpr const char* SUBTOPIC_STATE_UPDATE = "state_update";
// CMD_RQST_STATS is "rqst_stats", which ends with this text.
inline constexpr const char* SUBTOPIC_STATS = "stats";
inline constexpr const char* SUBTOPIC_STATUS = "status";
// The text is "testbench_mode", not the shortened form used in the constant name.
inline constexpr const char* SUBTOPIC_TB_MODE = "testbench_mode";
// "topic" is also KEY_TOPIC.
inline constexpr const char* SUBTOPIC_TOPIC = "topic";
// "track" is also KEY_TRACK, and "tracks" on the next line is also TOPIC_TRACKS.
inline constexpr const char* SUBTOPIC_TRACK = "track";
inline constexpr const char* SUBTOPIC_TRACKS = "tracks";
inline constexpr const char* SUBTOPIC_TX = "tx";
// This and the next three entries come after "tx", outside name order. Their texts ("cmd",
// "state", "result", "event") are also KEY_CMD, KEY_STATE, KEY_RESULT and KEY_EVENT, which
// likewise sit at the end of the key list.
inline constexpr const char* SUBTOPIC_CMD = "cmd";
inline constexpr const char* SUBTOPIC_STATE = "state";
inline constexpr const char* SUBTOPIC_RESULT = "result";
inline constexpr const char* SUBTOPIC_EVENT = "event";
// 37 entries. The last four sit at indexes 33 to 36, and "tx" is at index 32. As with
// VOCAB_TOPICS, the count must match the initializers and the texts are not in ascending order.
inline constexpr std::array<std::string_view, 37> VOCAB_SUBTOPICS = {
    SUBTOPIC_CHANGE,       SUBTOPIC_CLIENT,       SUBTOPIC_CLIENTS,        SUBTOPIC_CONNECTED,
    SUBTOPIC_CONTENT_INFO, SUBTOPIC_DATA,         SUBTOPIC_DATA_STRUCTURE, SUBTOPIC_DEVICE,
    SUBTOPIC_DEVICES,      SUBTOPIC_DISCONNECTED, SUBTOPIC_FILE_INFO,      SUBTOPIC_IO,
    SUBTOPIC_IO_DC_POWER,  SUBTOPIC_LAP,          SUBTOPIC_LAPTIMES,       SUBTOPIC_LOGDATA,
    SUBTOPIC_LOGFILES,     SUBTOPIC_LOGFILES_SD,  SUBTOPIC_LOGGING,        SUBTOPIC_MODE_RQST,
    SUBTOPIC_NEW,          SUBTOPIC_PUBLISH,      SUBTOPIC_REGISTRATION,   SUBTOPIC_RX,
    SUBTOPIC_STATE_NEW,    SUBTOPIC_STATE_UPDATE, SUBTOPIC_STATS,          SUBTOPIC_STATUS,
    SUBTOPIC_TB_MODE,      SUBTOPIC_TOPIC,        SUBTOPIC_TRACK,          SUBTOPIC_TRACKS,
    SUBTOPIC_TX,           SUBTOPIC_CMD,          SUBTOPIC_STATE,          SUBTOPIC_RESULT,
    SUBTOPIC_EVENT};

// ---- Keys ----
inline constexpr const char* KEY_AGE = "age";
// Key texts are matched against dictionary keys exactly and case-sensitively. They convert
// implicitly to std::string_view, so they can be passed straight to topic_data_get_param, or
// listed in topic_data_check_param and ParamRule.
inline constexpr const char* KEY_ALTITUDE = "altitude";
// "avg" is a separate key from KEY_VALUE_AVG ("value_avg"); a dictionary may carry either or both.
inline constexpr const char* KEY_AVG = "avg";
inline constexpr const char* KEY_BAUD = "baud";
inline constexpr const char* KEY_BEARING = "bearing";
// "board_name" is distinct from KEY_DEVICE_NAME and KEY_NAME; all three can appear side by side.
inline constexpr const char* KEY_BOARD_NAME = "board_name";
inline constexpr const char* KEY_BRANCH = "branch";
// "build_date" and "build_name" on the next line share a prefix with CMD_BUILD_FIRMWARE's text
// only by the word "build".
inline constexpr const char* KEY_BUILD_DATE = "build_date";
inline constexpr const char* KEY_BUILD_NAME = "build_name";
inline constexpr const char* KEY_CAPACITY = "capacity";
// The text keeps the mixed case "capacity_mAh". Lookups are case-sensitive, so "capacity_mah"
// would not match it.
inline constexpr const char* KEY_CAPACITY_mAh = "capacity_mAh";
inline constexpr const char* KEY_CATEGORY = "category";
inline constexpr const char* KEY_CHANNEL = "channel";
// The plural comes first in "channels_active" but the singular in "channel_excluded" on the next
// line. Spelling must follow each constant exactly.
inline constexpr const char* KEY_CHANNELS_ACTIVE = "channels_active";
inline constexpr const char* KEY_CHANNEL_EXCLUDED = "channel_excluded";
// "clients_connected" is distinct from KEY_CONNECTED ("connected").
inline constexpr const char* KEY_CLIENTS_CONNECTED = "clients_connected";
// "client_id" is one of several id keys, alongside KEY_DEVICE_ID, KEY_USER_ID, KEY_OWNER_ID,
// KEY_CREATOR_ID and plain KEY_ID, each a separate dictionary key.
inline constexpr const char* KEY_CLIENT_ID = "client_id";
inline constexpr const char* KEY_COLUMNS = "columns";
inline constexpr const char* KEY_COMMENT = "comment";
inline constexpr const char* KEY_CONDITIONS = "conditions";
// "connected" is also a subtopic, a state and an event text.
inline constexpr const char* KEY_CONNECTED = "connected";
// "content" is the field that topic_check_result inspects when its second argument is true. The
// result fails if this key is missing or holds an empty text, list, dict, byte string, array or
// null.
inline constexpr const char* KEY_CONTENT = "content";
// "count" is also the text of CMD_COUNT. KEY_COUNTS ("counts") is a separate key outside this
// list.
inline constexpr const char* KEY_COUNT = "count";
inline constexpr const char* KEY_COUNTRY = "country";
inline constexpr const char* KEY_COURSE = "course";
inline constexpr const char* KEY_CREATOR_ID = "creator_id";
inline constexpr const char* KEY_CURRENT = "current";
// The text "cutoffvoltage" has no underscore, unlike KEY_FREQ_CUTOFF's "freq_cutoff".
// "cutoff_voltage" would not match.
inline constexpr const char* KEY_CUTOFF_VOLTAGE = "cutoffvoltage";
// "data" is also SUBTOPIC_DATA.
inline constexpr const char* KEY_DATA = "data";
// "data_func", "data_raw" and "data_txt" all begin with KEY_DATA's text. Prefix matching on "data"
// would catch four keys.
inline constexpr const char* KEY_DATA_FUNC = "data_func";
inline constexpr const char* KEY_DATA_RAW = "data_raw";
inline constexpr const char* KEY_DATA_TXT = "data_txt";
inline constexpr const char* KEY_DATE = "date";
// The three datestring keys differ only by suffix: "datestring", "datestring_dst" and
// "datestring_new".
inline constexpr const char* KEY_DATESTRING = "datestring";
inline constexpr const char* KEY_DATESTRING_DST = "datestring_dst";
inline constexpr const char* KEY_DATESTRING_NEW = "datestring_new";
// "debug" is also TOPIC_DEBUG and MSG_TYPE_DEBUG.
inline constexpr const char* KEY_DEBUG = "debug";
inline constexpr const char* KEY_DEPTH = "depth";
inline constexpr const char* KEY_DESCRIPTION = "description";
// The shared "device" text; see TOPIC_DEVICE.
inline constexpr const char* KEY_DEVICE = "device";
inline constexpr const char* KEY_DEVICES = "devices";
// "devices_available" and KEY_PORTS_AVAILABLE ("ports_available") follow the same noun_available
// pattern.
inline constexpr const char* KEY_DEVICES_AVAILABLE = "devices_available";
inline constexpr const char* KEY_DEVICE_ADDRESS = "device_address";
// "device_id" is distinct from plain "id". CMD_GET_DEVICE_ID and CMD_LIST_DEVICE_IDS are command
// texts, not keys.
inline constexpr const char* KEY_DEVICE_ID = "device_id";
inline constexpr const char* KEY_DEVICE_NAME = "device_name";
inline constexpr const char* KEY_DEVICE_SOURCES = "device_sources";
inline constexpr const char* KEY_DISTANCE = "distance";
inline constexpr const char* KEY_DISTINCT = "distinct";
inline constexpr const char* KEY_DO_BUILD = "do_build";
inline constexpr const char* KEY_DO_BUNDLE = "do_bundle";
inline constexpr const char* KEY_DO_CLEAN = "do_clean";
inline constexpr const char* KEY_DO_CONVERT = "do_convert";
inline constexpr const char* KEY_DO_PROCESSING = "do_processing";
inline constexpr const char* KEY_DO_RELOAD = "do_reload";
// "dst" pairs with KEY_SRC ("src"). KEY_DATESTRING_DST and KEY_STREAM_DST are other keys that end
// in the same word.
inline constexpr const char* KEY_DST = "dst";
inline constexpr const char* KEY_DURATION = "duration";
// "duration_string" and KEY_SIZE_STRING ("size_string") follow the same noun_string pattern,
// separate from "duration" and "size".
inline constexpr const char* KEY_DURATION_STRING = "duration_string";
inline constexpr const char* KEY_ELAPSED_TIME = "elapsed_time";
inline constexpr const char* KEY_ENABLED = "enabled";
inline constexpr const char* KEY_ENABLE_BIDIRECTIONAL = "enable_bidirectional";
// "epoch_time" is one of several time keys, with "time", "millis", "timestamp" and "elapsed_time".
// Each is a separate dictionary key.
inline constexpr const char* KEY_EPOCH_TIME = "epoch_time";
// "error" is also STATE_ERROR, RESULT_ERROR and MSG_TYPE_ERROR. The next three keys, "error_code",
// "error_count" and "error_msg", begin with it.
inline constexpr const char* KEY_ERROR = "error";
inline constexpr const char* KEY_ERROR_CODE = "error_code";
inline constexpr const char* KEY_ERROR_COUNT = "error_count";
inline constexpr const char* KEY_ERROR_MSG = "error_msg";
// "eventlognum" is written as one word with no underscores, unlike "lognum" combined with another
// word elsewhere.
inline constexpr const char* KEY_EVENTLOGNUM = "eventlognum";
inline constexpr const char* KEY_FILE = "file";
// "filename", "filenames", "filename_bin" and "filename_txt" differ by suffix only, and "file" and
// "files" precede them.
inline constexpr const char* KEY_FILENAME = "filename";
inline constexpr const char* KEY_FILENAMES = "filenames";
inline constexpr const char* KEY_FILENAME_BIN = "filename_bin";
inline constexpr const char* KEY_FILENAME_TXT = "filename_txt";
inline constexpr const char* KEY_FILES = "files";
// "file_path" and KEY_FOLDER_PATH ("folder_path") are separate keys from the plain KEY_PATH
// ("path").
inline constexpr const char* KEY_FILE_PATH = "file_path";
inline constexpr const char* KEY_FILTER = "filter";
inline constexpr const char* KEY_FINISHED = "finished";
inline constexpr const char* KEY_FOLDER_PATH = "folder_path";
inline constexpr const char* KEY_FORCE = "force";
inline constexpr const char* KEY_FREQUENCY = "frequency";
// The text is "freq_cutoff", abbreviated. KEY_FREQUENCY above is spelled out as "frequency".
inline constexpr const char* KEY_FREQ_CUTOFF = "freq_cutoff";
inline constexpr const char* KEY_FUNCTION = "function";
inline constexpr const char* KEY_FUNC_STR = "func_str";
// "geo_gate_a" and "geo_gate_b" differ only in their last letter.
inline constexpr const char* KEY_GEO_GATE_A = "geo_gate_a";
inline constexpr const char* KEY_GEO_GATE_B = "geo_gate_b";
inline constexpr const char* KEY_GIT_REPO_URL = "git_repo_url";
// "group" is followed by "groups" and five "group_" keys. KEY_GROUP_POS and KEY_FIRST_GROUPS
// belong to the program's own keys, outside this list.
inline constexpr const char* KEY_GROUP = "group";
inline constexpr const char* KEY_GROUPS = "groups";
inline constexpr const char* KEY_GROUP_NEW = "group_new";
inline constexpr const char* KEY_GROUP_RES = "group_res";
inline constexpr const char* KEY_GROUP_SYNC = "group_sync";
inline constexpr const char* KEY_GROUP_X = "group_x";
inline constexpr const char* KEY_GROUP_Y = "group_y";
// "hash" is a plain key text; nothing here computes a hash.
inline constexpr const char* KEY_HASH = "hash";
inline constexpr const char* KEY_HAS_CAN = "has_can";
inline constexpr const char* KEY_HAS_TIMESTAMP = "has_timestamp";
inline constexpr const char* KEY_HEADING = "heading";
inline constexpr const char* KEY_HEIGHT = "height";
// Plain "id" is separate from every other *_id key.
inline constexpr const char* KEY_ID = "id";
inline constexpr const char* KEY_INDEX = "index";
inline constexpr const char* KEY_IP = "ip";
inline constexpr const char* KEY_IS_ALIVE = "is_alive";
inline constexpr const char* KEY_IS_CONVERTED = "is_converted";
inline constexpr const char* KEY_IS_PROCESSED = "is_processed";
inline constexpr const char* KEY_IS_RAW = "is_raw";
// The text is the singular "iteration", although the constant name is plural.
inline constexpr const char* KEY_ITERATIONS = "iteration";
// "i_range" and KEY_T_RANGE ("t_range") are distinct from KEY_RANGE ("range"), which is outside
// this list.
inline constexpr const char* KEY_I_RANGE = "i_range";
inline constexpr const char* KEY_KILLED = "killed";
inline constexpr const char* KEY_LANGUAGE = "language";
inline constexpr const char* KEY_LAPTIME = "laptime";
inline constexpr const char* KEY_LAP_SECTORS = "lap_sectors";
// "latitude" and "latitude_e7" on the next line are two separate keys, as are the two longitude
// keys. KEY_TRACE_LAT and KEY_TRACE_LON, outside this list, are further separate keys.
inline constexpr const char* KEY_LATITUDE = "latitude";
inline constexpr const char* KEY_LATITUDE_E7 = "latitude_e7";
// The text is "len", the same word that topic_data_filter_for_print documents in its "... len=N"
// marker. KEY_PATH_LENGTH is "length", a different key.
inline constexpr const char* KEY_LENGTH = "len";
inline constexpr const char* KEY_LOAD_CAN = "load_can";
// "lognum" and "lognums" differ by one letter. KEY_EVENTLOGNUM is a third, separate key.
inline constexpr const char* KEY_LOGNUM = "lognum";
inline constexpr const char* KEY_LOGNUMS = "lognums";
inline constexpr const char* KEY_LONGITUDE = "longitude";
inline constexpr const char* KEY_LONGITUDE_E7 = "longitude_e7";
inline constexpr const char* KEY_MAC_ADDRESS = "mac_address";
// "make_permanent" is a plain key text.
inline constexpr const char* KEY_MAKE_PERMANENT = "make_permanent";
inline constexpr const char* KEY_MANEUVER = "maneuver";
// "max" and "min" two lines down are separate from KEY_VALUE_MAX and KEY_VALUE_MIN, and from the
// x_/y_ bounds outside this list.
inline constexpr const char* KEY_MAX = "max";
inline constexpr const char* KEY_MILLIS = "millis";
inline constexpr const char* KEY_MIN = "min";
inline constexpr const char* KEY_MODE = "mode";
// "msg" and "msg_id" on the next line are separate keys. KEY_ERROR_MSG is a third.
inline constexpr const char* KEY_MSG = "msg";
inline constexpr const char* KEY_MSG_ID = "msg_id";
inline constexpr const char* KEY_NAME = "name";
inline constexpr const char* KEY_NONCE = "nonce";
// The text is "num", not the word in the constant name.
inline constexpr const char* KEY_NUMBER = "num";
inline constexpr const char* KEY_OFFSET = "offset";
inline constexpr const char* KEY_OVERRIDE = "override";
inline constexpr const char* KEY_OWNER_ID = "owner_id";
// "param" is distinct from KEY_PARAM_CMD ("param_cmd") near the end of the list and from
// KEY_PROCESS_PARAM ("process_param").
inline constexpr const char* KEY_PARAM = "param";
inline constexpr const char* KEY_PASSWORD = "password";
// "path" is separate from "path_device", "path_firmware_bundle" and "path_logfiles" below it, and
// from KEY_SUBPATH ("subpath").
inline constexpr const char* KEY_PATH = "path";
inline constexpr const char* KEY_PATH_DEVICE = "path_device";
inline constexpr const char* KEY_PATH_FIRMWARE_BUNDLE = "path_firmware_bundle";
inline constexpr const char* KEY_PATH_LOGFILES = "path_logfiles";
inline constexpr const char* KEY_PLATFORM = "platform";
inline constexpr const char* KEY_PORT = "port";
inline constexpr const char* KEY_PORTS_AVAILABLE = "ports_available";
inline constexpr const char* KEY_POSITION = "position";
// "process_param" and CMD_PROCESS_PARAM_UPDATE ("process_param_update") share the prefix but live
// in different lists.
inline constexpr const char* KEY_PROCESS_PARAM = "process_param";
inline constexpr const char* KEY_PROGRESS = "progress";
inline constexpr const char* KEY_PROJECT_NAME = "project_name";
inline constexpr const char* KEY_RADIUS = "radius";
inline constexpr const char* KEY_RATE = "rate";
inline constexpr const char* KEY_REMAINING_TIME = "remaining_time";
inline constexpr const char* KEY_RESET = "reset";
inline constexpr const char* KEY_RETURNING = "returning";
inline constexpr const char* KEY_ROLE = "role";
// "rqst_id" and "rqst_sub_id" on the next line are separate keys; matching on "rqst_" would find
// both.
inline constexpr const char* KEY_RQST_ID = "rqst_id";
inline constexpr const char* KEY_RQST_SUB_ID = "rqst_sub_id";
inline constexpr const char* KEY_RUNNING = "running";
inline constexpr const char* KEY_SALT = "salt";
// "sample_count", "sample_count_limit" and "sample_dt" begin with the same word as KEY_SAMPLE_MODE
// ("sample_mode") at the end of the list.
inline constexpr const char* KEY_SAMPLE_COUNT = "sample_count";
inline constexpr const char* KEY_SAMPLE_COUNT_LIMIT = "sample_count_limit";
inline constexpr const char* KEY_SAMPLE_DT = "sample_dt";
inline constexpr const char* KEY_SECTORS = "sectors";
inline constexpr const char* KEY_SEED = "seed";
// The text is "seq_num", shorter than the constant name.
inline constexpr const char* KEY_SEQUENCE_NUMBER = "seq_num";
// The SER in the constant name is not in the text: these two keys are just "dtr" and "rts".
inline constexpr const char* KEY_SER_DTR = "dtr";
inline constexpr const char* KEY_SER_RTS = "rts";
inline constexpr const char* KEY_SESSION_TOKEN = "session_token";
// "signal_id" and "signal_name" on the next line match the endings of CMD_LIST_SIGNAL_IDS and
// CMD_LIST_SIGNAL_NAMES only by wording; commands and keys are different lists.
inline constexpr const char* KEY_SIGNAL_ID = "signal_id";
inline constexpr const char* KEY_SIGNAL_NAME = "signal_name";
inline constexpr const char* KEY_SIGNED = "signed";
inline constexpr const char* KEY_SIZE = "size";
// "size_string" is separate from "size" on the line above.
inline constexpr const char* KEY_SIZE_STRING = "size_string";
// "src" is the counterpart of KEY_DST.
inline constexpr const char* KEY_SRC = "src";
// "started" and "stopped" two lines down are also the texts of STATE_STARTED and STATE_STOPPED.
inline constexpr const char* KEY_STARTED = "started";
inline constexpr const char* KEY_STATUS_ID = "status_id";
inline constexpr const char* KEY_STOPPED = "stopped";
// "stream" is also TOPIC_STREAM. The four "stream_" keys after it are separate from it.
inline constexpr const char* KEY_STREAM = "stream";
inline constexpr const char* KEY_STREAM_CHANNEL = "stream_channel";
inline constexpr const char* KEY_STREAM_DST = "stream_dst";
inline constexpr const char* KEY_STREAM_SRC = "stream_src";
inline constexpr const char* KEY_STREAM_TOPIC = "stream_topic";
inline constexpr const char* KEY_STRUCTURE = "structure";
inline constexpr const char* KEY_SUBPATH = "subpath";
// "subtopic", "topic" and "topic_data" are three distinct keys; "topic" is also SUBTOPIC_TOPIC.
inline constexpr const char* KEY_SUBTOPIC = "subtopic";
inline constexpr const char* KEY_SUSPENDED = "suspended";
inline constexpr const char* KEY_SWITCH_IN = "switch_in";
inline constexpr const char* KEY_SYNC_TO_DATA = "sync_to_data";
inline constexpr const char* KEY_SYNC_TYPE = "sync_type";
inline constexpr const char* KEY_TABLE = "table";
inline constexpr const char* KEY_TAG = "tag";
inline constexpr const char* KEY_TEXT = "text";
inline constexpr const char* KEY_THREADS_COUNT = "threads_count";
// "time" is separate from "time_end", "time_start", "t_start", "t_end" and the timestamp_* keys. A
// handler reading one will not see a value sent under another.
inline constexpr const char* KEY_TIME = "time";
inline constexpr const char* KEY_TIMEOUT = "timeout";
// "timestamp" prefixes six further keys, from "timestamp_connected" to "timestamp_start".
inline constexpr const char* KEY_TIMESTAMP = "timestamp";
inline constexpr const char* KEY_TIMESTAMP_CONNECTED = "timestamp_connected";
inline constexpr const char* KEY_TIMESTAMP_CREATED = "timestamp_created";
inline constexpr const char* KEY_TIMESTAMP_DISCONNECTED = "timestamp_disconnected";
inline constexpr const char* KEY_TIMESTAMP_END = "timestamp_end";
inline constexpr const char* KEY_TIMESTAMP_MODIFIED = "timestamp_modified";
inline constexpr const char* KEY_TIMESTAMP_START = "timestamp_start";
// "time_end" and "time_start" on the next line are spelled differently from KEY_T_END, KEY_T_START
// and KEY_TIMESTAMP_END/START. Each pair is a separate set of keys.
inline constexpr const char* KEY_TIME_END = "time_end";
inline constexpr const char* KEY_TIME_START = "time_start";
inline constexpr const char* KEY_TITLE = "title";
// "token" is separate from KEY_SESSION_TOKEN ("session_token").
inline constexpr const char* KEY_TOKEN = "token";
// The three tolerance keys differ only after "tolerance_": altitude, distance and heading.
inline constexpr const char* KEY_TOLERANCE_ALTITUDE = "tolerance_altitude";
inline constexpr const char* KEY_TOLERANCE_DISTANCE = "tolerance_distance";
inline constexpr const char* KEY_TOLERANCE_HEADING = "tolerance_heading";
// "topic" is also SUBTOPIC_TOPIC.
inline constexpr const char* KEY_TOPIC = "topic";
inline constexpr const char* KEY_TOPIC_DATA = "topic_data";
// "trace" and "traces", then "trace_1" to "trace_3" and six more "trace_" keys follow. The
// DATA_FUNC_* texts also begin with "trace_", but they are a different list.
inline constexpr const char* KEY_TRACE = "trace";
inline constexpr const char* KEY_TRACES = "traces";
inline constexpr const char* KEY_TRACE_1 = "trace_1";
inline constexpr const char* KEY_TRACE_2 = "trace_2";
inline constexpr const char* KEY_TRACE_3 = "trace_3";
inline constexpr const char* KEY_TRACE_NEW = "trace_new";
inline constexpr const char* KEY_TRACE_RES = "trace_res";
inline constexpr const char* KEY_TRACE_SYNC = "trace_sync";
inline constexpr const char* KEY_TRACE_TIME = "trace_time";
inline constexpr const char* KEY_TRACE_X = "trace_x";
inline constexpr const char* KEY_TRACE_Y = "trace_y";
// "track_data", "track_id" and "track_path" begin with the same word as KEY_TRACK, which is
// outside this list.
inline constexpr const char* KEY_TRACK_DATA = "track_data";
inline constexpr const char* KEY_TRACK_ID = "track_id";
inline constexpr const char* KEY_TRACK_PATH = "track_path";
inline constexpr const char* KEY_TRAPS = "traps";
// "type" is separate from KEY_FILE_TYPE ("file_type") and KEY_SYNC_TYPE ("sync_type").
inline constexpr const char* KEY_TYPE = "type";
// The seven "t_" keys (delta, end, from, range, shift, start, to) each match exactly one text;
// "t_start" is not the same key as "time_start".
inline constexpr const char* KEY_T_DELTA = "t_delta";
inline constexpr const char* KEY_T_END = "t_end";
inline constexpr const char* KEY_T_FROM = "t_from";
inline constexpr const char* KEY_T_RANGE = "t_range";
inline constexpr const char* KEY_T_SHIFT = "t_shift";
inline constexpr const char* KEY_T_START = "t_start";
inline constexpr const char* KEY_T_TO = "t_to";
inline constexpr const char* KEY_UNIT = "unit";
inline constexpr const char* KEY_USED = "used";
inline constexpr const char* KEY_USER_ID = "user_id";
inline constexpr const char* KEY_USER_NAME = "user_name";
inline constexpr const char* KEY_USE_PROCESSED = "use_processed";
// "value" and "values" are followed by twelve value_ keys. KEY_VALUES_X and KEY_VALUES_Y use
// "values_", the rest "value_".
inline constexpr const char* KEY_VALUE = "value";
inline constexpr const char* KEY_VALUES = "values";
inline constexpr const char* KEY_VALUES_X = "values_x";
inline constexpr const char* KEY_VALUES_Y = "values_y";
inline constexpr const char* KEY_VALUE_AVG = "value_avg";
// "value_default" is an ordinary key name.
inline constexpr const char* KEY_VALUE_DEFAULT = "value_default";
inline constexpr const char* KEY_VALUE_FIRST = "value_first";
inline constexpr const char* KEY_VALUE_LAST = "value_last";
inline constexpr const char* KEY_VALUE_MAX = "value_max";
inline constexpr const char* KEY_VALUE_MIN = "value_min";
inline constexpr const char* KEY_VALUE_OFFSET = "value_offset";
inline constexpr const char* KEY_VALUE_SCALE = "value_scale";
inline constexpr const char* KEY_VELOCITY = "velocity";
// "verbose" is separate from KEY_DEBUG.
inline constexpr const char* KEY_VERBOSE = "verbose";
inline constexpr const char* KEY_VERSION = "version";
inline constexpr const char* KEY_VOLTAGE = "voltage";
inline constexpr const char* KEY_WIDTH = "width";
// From here to the end of the list the keys are out of name order, at indexes 252 to 259 of
// VOCAB_KEYS. "cmd" is also SUBTOPIC_CMD.
inline constexpr const char* KEY_CMD = "cmd";
// "param_cmd" is a separate key from both "param" and "cmd".
inline constexpr const char* KEY_PARAM_CMD = "param_cmd";
inline constexpr const char* KEY_STATE = "state";
// "result" is the field that topic_check_result reads, and RESULT_OK's "ok" is the only value it
// accepts. For example, {"result": "partial"} makes it return false.
inline constexpr const char* KEY_RESULT = "result";
inline constexpr const char* KEY_EVENT = "event";
// "load_event" is separate from "event" on the line above.
inline constexpr const char* KEY_LOAD_EVENT = "load_event";
// "file_type" is a plain key text. The FILE_TYPE_* names further down are a separate list of
// values.
inline constexpr const char* KEY_FILE_TYPE = "file_type";
// The last key, at index 259. It is spelled "sample_mode", like the other sample_ keys.
inline constexpr const char* KEY_SAMPLE_MODE = "sample_mode";
// 260 entries, a count that must be raised together with each key added. The program's own keys,
// from KEY_COUNTS onward, are not among them, so a check against VOCAB_KEYS rejects those texts.
inline constexpr std::array<std::string_view, 260> VOCAB_KEYS = {KEY_AGE,
                                                                 KEY_ALTITUDE,
                                                                 KEY_AVG,
                                                                 KEY_BAUD,
                                                                 KEY_BEARING,
                                                                 KEY_BOARD_NAME,
                                                                 KEY_BRANCH,
                                                                 KEY_BUILD_DATE,
                                                                 KEY_BUILD_NAME,
                                                                 KEY_CAPACITY,
                                                                 KEY_CAPACITY_mAh,
                                                                 KEY_CATEGORY,
                                                                 KEY_CHANNEL,
                                                                 KEY_CHANNELS_ACTIVE,
                                                                 KEY_CHANNEL_EXCLUDED,
                                                                 KEY_CLIENTS_CONNECTED,
                                                                 KEY_CLIENT_ID,
                                                                 KEY_COLUMNS,
                                                                 KEY_COMMENT,
                                                                 KEY_CONDITIONS,
                                                                 KEY_CONNECTED,
                                                                 KEY_CONTENT,
                                                                 KEY_COUNT,
                                                                 KEY_COUNTRY,
                                                                 KEY_COURSE,
                                                                 KEY_CREATOR_ID,
                                                                 KEY_CURRENT,
                                                                 KEY_CUTOFF_VOLTAGE,
                                                                 KEY_DATA,
                                                                 KEY_DATA_FUNC,
                                                                 KEY_DATA_RAW,
                                                                 KEY_DATA_TXT,
                                                                 KEY_DATE,
                                                                 KEY_DATESTRING,
                                                                 KEY_DATESTRING_DST,
                                                                 KEY_DATESTRING_NEW,
                                                                 KEY_DEBUG,
                                                                 KEY_DEPTH,
                                                                 KEY_DESCRIPTION,
                                                                 KEY_DEVICE,
                                                                 KEY_DEVICES,
                                                                 KEY_DEVICES_AVAILABLE,
                                                                 KEY_DEVICE_ADDRESS,
                                                                 KEY_DEVICE_ID,
                                                                 KEY_DEVICE_NAME,
                                                                 KEY_DEVICE_SOURCES,
                                                                 KEY_DISTANCE,
                                                                 KEY_DISTINCT,
                                                                 KEY_DO_BUILD,
                                                                 KEY_DO_BUNDLE,
                                                                 KEY_DO_CLEAN,
                                                                 KEY_DO_CONVERT,
                                                                 KEY_DO_PROCESSING,
                                                                 KEY_DO_RELOAD,
                                                                 KEY_DST,
                                                                 KEY_DURATION,
                                                                 KEY_DURATION_STRING,
                                                                 KEY_ELAPSED_TIME,
                                                                 KEY_ENABLED,
                                                                 KEY_ENABLE_BIDIRECTIONAL,
                                                                 KEY_EPOCH_TIME,
                                                                 KEY_ERROR,
                                                                 KEY_ERROR_CODE,
                                                                 KEY_ERROR_COUNT,
                                                                 KEY_ERROR_MSG,
                                                                 KEY_EVENTLOGNUM,
                                                                 KEY_FILE,
                                                                 KEY_FILENAME,
                                                                 KEY_FILENAMES,
                                                                 KEY_FILENAME_BIN,
                                                                 KEY_FILENAME_TXT,
                                                                 KEY_FILES,
                                                                 KEY_FILE_PATH,
                                                                 KEY_FILTER,
                                                                 KEY_FINISHED,
                                                                 KEY_FOLDER_PATH,
                                                                 KEY_FORCE,
                                                                 KEY_FREQUENCY,
                                                                 KEY_FREQ_CUTOFF,
                                                                 KEY_FUNCTION,
                                                                 KEY_FUNC_STR,
                                                                 KEY_GEO_GATE_A,
                                                                 KEY_GEO_GATE_B,
                                                                 KEY_GIT_REPO_URL,
                                                                 KEY_GROUP,
                                                                 KEY_GROUPS,
                                                                 KEY_GROUP_NEW,
                                                                 KEY_GROUP_RES,
                                                                 KEY_GROUP_SYNC,
                                                                 KEY_GROUP_X,
                                                                 KEY_GROUP_Y,
                                                                 KEY_HASH,
                                                                 KEY_HAS_CAN,
                                                                 KEY_HAS_TIMESTAMP,
                                                                 KEY_HEADING,
                                                                 KEY_HEIGHT,
                                                                 KEY_ID,
                                                                 KEY_INDEX,
                                                                 KEY_IP,
                                                                 KEY_IS_ALIVE,
                                                                 KEY_IS_CONVERTED,
                                                                 KEY_IS_PROCESSED,
                                                                 KEY_IS_RAW,
                                                                 KEY_ITERATIONS,
                                                                 KEY_I_RANGE,
                                                                 KEY_KILLED,
                                                                 KEY_LANGUAGE,
                                                                 KEY_LAPTIME,
                                                                 KEY_LAP_SECTORS,
                                                                 KEY_LATITUDE,
                                                                 KEY_LATITUDE_E7,
                                                                 KEY_LENGTH,
                                                                 KEY_LOAD_CAN,
                                                                 KEY_LOGNUM,
                                                                 KEY_LOGNUMS,
                                                                 KEY_LONGITUDE,
                                                                 KEY_LONGITUDE_E7,
                                                                 KEY_MAC_ADDRESS,
                                                                 KEY_MAKE_PERMANENT,
                                                                 KEY_MANEUVER,
                                                                 KEY_MAX,
                                                                 KEY_MILLIS,
                                                                 KEY_MIN,
                                                                 KEY_MODE,
                                                                 KEY_MSG,
                                                                 KEY_MSG_ID,
                                                                 KEY_NAME,
                                                                 KEY_NONCE,
                                                                 KEY_NUMBER,
                                                                 KEY_OFFSET,
                                                                 KEY_OVERRIDE,
                                                                 KEY_OWNER_ID,
                                                                 KEY_PARAM,
                                                                 KEY_PASSWORD,
                                                                 KEY_PATH,
                                                                 KEY_PATH_DEVICE,
                                                                 KEY_PATH_FIRMWARE_BUNDLE,
                                                                 KEY_PATH_LOGFILES,
                                                                 KEY_PLATFORM,
                                                                 KEY_PORT,
                                                                 KEY_PORTS_AVAILABLE,
                                                                 KEY_POSITION,
                                                                 KEY_PROCESS_PARAM,
                                                                 KEY_PROGRESS,
                                                                 KEY_PROJECT_NAME,
                                                                 KEY_RADIUS,
                                                                 KEY_RATE,
                                                                 KEY_REMAINING_TIME,
                                                                 KEY_RESET,
                                                                 KEY_RETURNING,
                                                                 KEY_ROLE,
                                                                 KEY_RQST_ID,
                                                                 KEY_RQST_SUB_ID,
                                                                 KEY_RUNNING,
                                                                 KEY_SALT,
                                                                 KEY_SAMPLE_COUNT,
                                                                 KEY_SAMPLE_COUNT_LIMIT,
                                                                 KEY_SAMPLE_DT,
                                                                 KEY_SECTORS,
                                                                 KEY_SEED,
                                                                 KEY_SEQUENCE_NUMBER,
                                                                 KEY_SER_DTR,
                                                                 KEY_SER_RTS,
                                                                 KEY_SESSION_TOKEN,
                                                                 KEY_SIGNAL_ID,
                                                                 KEY_SIGNAL_NAME,
                                                                 KEY_SIGNED,
                                                                 KEY_SIZE,
                                                                 KEY_SIZE_STRING,
                                                                 KEY_SRC,
                                                                 KEY_STARTED,
                                                                 KEY_STATUS_ID,
                                                                 KEY_STOPPED,
                                                                 KEY_STREAM,
                                                                 KEY_STREAM_CHANNEL,
                                                                 KEY_STREAM_DST,
                                                                 KEY_STREAM_SRC,
                                                                 KEY_STREAM_TOPIC,
                                                                 KEY_STRUCTURE,
                                                                 KEY_SUBPATH,
                                                                 KEY_SUBTOPIC,
                                                                 KEY_SUSPENDED,
                                                                 KEY_SWITCH_IN,
                                                                 KEY_SYNC_TO_DATA,
                                                                 KEY_SYNC_TYPE,
                                                                 KEY_TABLE,
                                                                 KEY_TAG,
                                                                 KEY_TEXT,
                                                                 KEY_THREADS_COUNT,
                                                                 KEY_TIME,
                                                                 KEY_TIMEOUT,
                                                                 KEY_TIMESTAMP,
                                                                 KEY_TIMESTAMP_CONNECTED,
                                                                 KEY_TIMESTAMP_CREATED,
                                                                 KEY_TIMESTAMP_DISCONNECTED,
                                                                 KEY_TIMESTAMP_END,
                                                                 KEY_TIMESTAMP_MODIFIED,
                                                                 KEY_TIMESTAMP_START,
                                                                 KEY_TIME_END,
                                                                 KEY_TIME_START,
                                                                 KEY_TITLE,
                                                                 KEY_TOKEN,
                                                                 KEY_TOLERANCE_ALTITUDE,
                                                                 KEY_TOLERANCE_DISTANCE,
                                                                 KEY_TOLERANCE_HEADING,
                                                                 KEY_TOPIC,
                                                                 KEY_TOPIC_DATA,
                                                                 KEY_TRACE,
                                                                 KEY_TRACES,
                                                                 KEY_TRACE_1,
                                                                 KEY_TRACE_2,
                                                                 KEY_TRACE_3,
                                                                 KEY_TRACE_NEW,
                                                                 KEY_TRACE_RES,
                                                                 KEY_TRACE_SYNC,
                                                                 KEY_TRACE_TIME,
                                                                 KEY_TRACE_X,
                                                                 KEY_TRACE_Y,
                                                                 KEY_TRACK_DATA,
                                                                 KEY_TRACK_ID,
                                                                 KEY_TRACK_PATH,
                                                                 KEY_TRAPS,
                                                                 KEY_TYPE,
                                                                 KEY_T_DELTA,
                                                                 KEY_T_END,
                                                                 KEY_T_FROM,
                                                                 KEY_T_RANGE,
                                                                 KEY_T_SHIFT,
                                                                 KEY_T_START,
                                                                 KEY_T_TO,
                                                                 KEY_UNIT,
                                                                 KEY_USED,
                                                                 KEY_USER_ID,
                                                                 KEY_USER_NAME,
                                                                 KEY_USE_PROCESSED,
                                                                 KEY_VALUE,
                                                                 KEY_VALUES,
                                                                 KEY_VALUES_X,
                                                                 KEY_VALUES_Y,
                                                                 KEY_VALUE_AVG,
                                                                 KEY_VALUE_DEFAULT,
                                                                 KEY_VALUE_FIRST,
                                                                 KEY_VALUE_LAST,
                                                                 KEY_VALUE_MAX,
                                                                 KEY_VALUE_MIN,
                                                                 KEY_VALUE_OFFSET,
                                                                 KEY_VALUE_SCALE,
                                                                 KEY_VELOCITY,
                                                                 KEY_VERBOSE,
                                                                 KEY_VERSION,
                                                                 KEY_VOLTAGE,
                                                                 KEY_WIDTH,
                                                                 KEY_CMD,
                                                                 KEY_PARAM_CMD,
                                                                 KEY_STATE,
                                                                 KEY_RESULT,
                                                                 KEY_EVENT,
                                                                 KEY_LOAD_EVENT,
                                                                 KEY_FILE_TYPE,
                                                                 KEY_SAMPLE_MODE};

// ---- Commands ----
inline constexpr const char* CMD_ADD = "add";
// Command texts are compared whole and case-sensitively, like the topics. A command missing from
// VOCAB_COMMANDS would fail any membership test that scans that array.
inline constexpr const char* CMD_BRIDGE = "bridge";
// Firmware commands vary their word order: "build_firmware", "check_firmware_updates",
// "download_firmware", "firmware_update", "install_firmware", "list_firmware". No single prefix or
// suffix finds all six.
inline constexpr const char* CMD_BUILD_FIRMWARE = "build_firmware";
// "change_mode", "change_path" and "change_role" share the prefix. EVENT_ROLE_CHANGED
// ("role_changed") puts the words the other way round.
inline constexpr const char* CMD_CHANGE_MODE = "change_mode";
inline constexpr const char* CMD_CHANGE_PATH = "change_path";
inline constexpr const char* CMD_CHANGE_ROLE = "change_role";
inline constexpr const char* CMD_CHECK = "check";
inline constexpr const char* CMD_CHECK_FIRMWARE_UPDATES = "check_firmware_updates";
// "check_login" and "check_secret" are distinct from plain "check" on the line above and from
// CMD_SET_SECRET ("set_secret").
inline constexpr const char* CMD_CHECK_LOGIN = "check_login";
inline constexpr const char* CMD_CHECK_SECRET = "check_secret";
inline constexpr const char* CMD_CLEAR = "clear";
inline constexpr const char* CMD_CLEAR_DATA = "clear_data";
// "commit" and CMD_ROLLBACK ("rollback") are separate commands in this list.
inline constexpr const char* CMD_COMMIT = "commit";
// The three config_ commands differ only after the underscore: log, read and write.
inline constexpr const char* CMD_CONFIG_LOG = "config_log";
inline constexpr const char* CMD_CONFIG_READ = "config_read";
inline constexpr const char* CMD_CONFIG_WRITE = "config_write";
inline constexpr const char* CMD_CONNECT = "connect";
// "count" is also the text of KEY_COUNT.
inline constexpr const char* CMD_COUNT = "count";
// The datestring commands are "create_datestring", "delete_datestring", "list_datestring",
// "rename_datestring" and "upload_datestring". All of them use the singular, including the one
// whose constant name is plural.
inline constexpr const char* CMD_CREATE_DATESTRING = "create_datestring";
// The four db_ commands are separate from plain CMD_INSERT ("insert") and CMD_UPDATE ("update"),
// which carry no prefix.
inline constexpr const char* CMD_DB_DELETE = "db_delete";
inline constexpr const char* CMD_DB_INSERT = "db_insert";
inline constexpr const char* CMD_DB_SELECT = "db_select";
inline constexpr const char* CMD_DB_UPDATE = "db_update";
inline constexpr const char* CMD_DELETE_DATESTRING = "delete_datestring";
// "delete_logfile", CMD_MOVE_LOGFILE, CMD_OPEN_LOGFILE and the other *_logfile texts all end in
// "logfile".
inline constexpr const char* CMD_DELETE_LOGFILE = "delete_logfile";
// Same texts as TOPIC_DEV1 to TOPIC_DEV3.
inline constexpr const char* CMD_DEV1 = "dev1";
inline constexpr const char* CMD_DEV2 = "dev2";
inline constexpr const char* CMD_DEV3 = "dev3";
inline constexpr const char* CMD_DISCONNECT = "disconnect";
// "download", "download_file" and "download_firmware" are distinct from CMD_RQST_DOWNLOAD
// ("rqst_download") and CMD_RQST_DOWNLOAD_PATH.
inline constexpr const char* CMD_DOWNLOAD = "download";
inline constexpr const char* CMD_DOWNLOAD_FILE = "download_file";
inline constexpr const char* CMD_DOWNLOAD_FIRMWARE = "download_firmware";
// "export" is separate from CMD_EXPORT_CSV ("export_csv"), which is not in VOCAB_COMMANDS.
inline constexpr const char* CMD_EXPORT = "export";
inline constexpr const char* CMD_FIRMWARE_UPDATE = "firmware_update";
inline constexpr const char* CMD_FORWARD = "forward";
// The four get_device_ commands differ after the prefix: details, id, name and status.
inline constexpr const char* CMD_GET_DEVICE_DETAILS = "get_device_details";
inline constexpr const char* CMD_GET_DEVICE_ID = "get_device_id";
inline constexpr const char* CMD_GET_DEVICE_NAME = "get_device_name";
inline constexpr const char* CMD_GET_DEVICE_STATUS = "get_device_status";
inline constexpr const char* CMD_GET_LOGFILE_PATH = "get_logfile_path";
// The text "get_minmax" runs the two words together without an underscore.
inline constexpr const char* CMD_GET_MINMAX = "get_minmax";
inline constexpr const char* CMD_GET_SALT = "get_salt";
// "get_state" and "get_status" on the next line differ only in their endings; both are in the
// array.
inline constexpr const char* CMD_GET_STATE = "get_state";
inline constexpr const char* CMD_GET_STATUS = "get_status";
inline constexpr const char* CMD_GET_STRUCTURE = "get_structure";
// "import" and "import_logfile" are separate entries.
inline constexpr const char* CMD_IMPORT = "import";
inline constexpr const char* CMD_IMPORT_LOGFILE = "import_logfile";
inline constexpr const char* CMD_INSERT = "insert";
inline constexpr const char* CMD_INSTALL_FIRMWARE = "install_firmware";
// "laptimes_get_best" puts the noun first, unlike the get_* commands, so a search on "get_" finds
// it only in the middle.
inline constexpr const char* CMD_LAPTIMES_GET_BEST = "laptimes_get_best";
inline constexpr const char* CMD_LIST = "list";
// The text is "list_logfile_data", which does not match the constant name. It sits right after
// "list", which breaks text order in VOCAB_COMMANDS, so binary search on this array is not valid.
inline constexpr const char* CMD_LIST_DATA_STRUCTURE = "list_logfile_data";
// Singular "list_datestring", although the constant name is plural.
inline constexpr const char* CMD_LIST_DATESTRINGS = "list_datestring";
// "list_devices", "list_device_ids" and "list_device_names" differ from each other only after
// "list_device".
inline constexpr const char* CMD_LIST_DEVICES = "list_devices";
inline constexpr const char* CMD_LIST_DEVICE_IDS = "list_device_ids";
inline constexpr const char* CMD_LIST_DEVICE_NAMES = "list_device_names";
inline constexpr const char* CMD_LIST_FILES = "list_files";
// "list_files_sd" is separate from "list_files" on the line above.
inline constexpr const char* CMD_LIST_FILES_SD = "list_files_sd";
inline constexpr const char* CMD_LIST_FIRMWARE = "list_firmware";
// The text is "list_logdatas", the plural formed with an s.
inline constexpr const char* CMD_LIST_LOGDATAS = "list_logdatas";
inline constexpr const char* CMD_LIST_LOGNUMS = "list_lognums";
inline constexpr const char* CMD_LIST_SEGMENTS = "list_segments";
inline constexpr const char* CMD_LIST_SIGNAL_IDS = "list_signal_ids";
inline constexpr const char* CMD_LIST_SIGNAL_NAMES = "list_signal_names";
inline constexpr const char* CMD_LOAD = "load";
// The text is "load_data_db", shorter than the constant name. The load_data_ commands continue to
// the next five lines, while CMD_LOAD_DATA_LAPS is outside the array.
inline constexpr const char* CMD_LOAD_DATA_DATABASE = "load_data_db";
inline constexpr const char* CMD_LOAD_DATA_DIRECT = "load_data_direct";
inline constexpr const char* CMD_LOAD_DATA_FILEPATH = "load_data_filepath";
inline constexpr const char* CMD_LOAD_DATA_LOGFILE = "load_data_logfile";
inline constexpr const char* CMD_LOAD_DATA_MANEUVER = "load_data_maneuver";
inline constexpr const char* CMD_LOAD_DATA_TRACK = "load_data_track";
// "load_to_logdata" is not one of the load_data_ commands, although it also begins with "load_".
inline constexpr const char* CMD_LOAD_TO_LOGDATA = "load_to_logdata";
inline constexpr const char* CMD_LOGFILE_CONVERT = "logfile_convert";
inline constexpr const char* CMD_LOGFILE_PROCESS = "logfile_process";
// The texts are "log_start" and "log_stop" on the next line, not the word in the constant names.
// CMD_LOG_LAPS ("log_laps"), outside the array, shares the "log_" prefix.
inline constexpr const char* CMD_LOGGING_START = "log_start";
inline constexpr const char* CMD_LOGGING_STOP = "log_stop";
inline constexpr const char* CMD_MODIFY_DATA = "modify_data";
inline constexpr const char* CMD_MOVE_LOGFILE = "move_logfile";
inline constexpr const char* CMD_OPEN_DIADEM = "open_diadem";
// "open_filepath", "open_file_explorer", "open_logfile" and "open_web" all use the "open_" prefix.
inline constexpr const char* CMD_OPEN_FILEPATH = "open_filepath";
inline constexpr const char* CMD_OPEN_FILE_EXPLORER = "open_file_explorer";
inline constexpr const char* CMD_OPEN_LOGFILE = "open_logfile";
inline constexpr const char* CMD_OPEN_WEB = "open_web";
// "ping" is a plain command text.
inline constexpr const char* CMD_PING = "ping";
inline constexpr const char* CMD_PROCESS_PARAM_UPDATE = "process_param_update";
// "publish" is also SUBTOPIC_PUBLISH. "publish_cmd" on the next line is a separate command.
inline constexpr const char* CMD_PUBLISH = "publish";
inline constexpr const char* CMD_PUBLISH_CMD = "publish_cmd";
inline constexpr const char* CMD_READ = "read";
inline constexpr const char* CMD_READ_DEVICE_INFO = "read_device_info";
// "register_device" and "register_device_temporary" differ by suffix. CMD_UNREGISTER_DEVICE
// ("unregister_device") contains "register_device" in the middle, so a substring search finds all
// three.
inline constexpr const char* CMD_REGISTER_DEVICE = "register_device";
inline constexpr const char* CMD_REGISTER_DEVICE_TEMPORARY = "register_device_temporary";
inline constexpr const char* CMD_RELOAD = "reload";
// "remote_connect" and "remote_disconnect" are distinct from plain "connect" and "disconnect".
inline constexpr const char* CMD_REMOTE_CONNECT = "remote_connect";
inline constexpr const char* CMD_REMOTE_DISCONNECT = "remote_disconnect";
inline constexpr const char* CMD_RENAME_DATESTRING = "rename_datestring";
inline constexpr const char* CMD_REQUEST = "request";
// "reset" is also the text of KEY_RESET.
inline constexpr const char* CMD_RESET = "reset";
inline constexpr const char* CMD_ROLLBACK = "rollback";
// The rqst_ commands run from here to CMD_RQST_VALUES. CMD_RQST_NEW_DEVICE_ID uses "request_"
// instead and does not match a "rqst_" prefix test.
inline constexpr const char* CMD_RQST_CONTENT_INFO = "rqst_content_info";
inline constexpr const char* CMD_RQST_DATA = "rqst_data";
// "rqst_data_plot" is separate from "rqst_data" on the line above and from CMD_RQST_XY_PLOT, which
// is outside the array.
inline constexpr const char* CMD_RQST_DATA_PLOT = "rqst_data_plot";
inline constexpr const char* CMD_RQST_DOWNLOAD = "rqst_download";
inline constexpr const char* CMD_RQST_DOWNLOAD_PATH = "rqst_download_path";
// The text is "rqst_file_info", not "details" as in the constant name; it ends with
// SUBTOPIC_FILE_INFO's text.
inline constexpr const char* CMD_RQST_FILE_DETAILS = "rqst_file_info";
// The text is spelled out as "request_new_device_id". Placed among the rqst_ entries, it breaks
// the text order of the array.
inline constexpr const char* CMD_RQST_NEW_DEVICE_ID = "request_new_device_id";
// "rqst_stats" ends with SUBTOPIC_STATS's text.
inline constexpr const char* CMD_RQST_STATS = "rqst_stats";
inline constexpr const char* CMD_RQST_VALUES = "rqst_values";
inline constexpr const char* CMD_SAVE = "save";
// "select_file" and "select_logfile" are distinct. STATE_SELECTED is a state text, not a command.
inline constexpr const char* CMD_SELECT_FILE = "select_file";
inline constexpr const char* CMD_SELECT_LOGFILE = "select_logfile";
inline constexpr const char* CMD_SEND = "send";
// "set" is a prefix of "set_secret" and "set_time" on the next two lines; only exact comparison
// tells them apart.
inline constexpr const char* CMD_SET = "set";
inline constexpr const char* CMD_SET_SECRET = "set_secret";
inline constexpr const char* CMD_SET_TIME = "set_time";
inline constexpr const char* CMD_SHUTDOWN = "shutdown";
// "start" and "stop" are separate from CMD_LOGGING_START/STOP ("log_start", "log_stop").
inline constexpr const char* CMD_START = "start";
inline constexpr const char* CMD_STOP = "stop";
inline constexpr const char* CMD_STORE = "store";
// Same texts as TOPIC_TEST1 to TOPIC_TEST3.
inline constexpr const char* CMD_TEST1 = "test1";
inline constexpr const char* CMD_TEST2 = "test2";
inline constexpr const char* CMD_TEST3 = "test3";
// "test_connection" is distinct from the numbered test commands.
inline constexpr const char* CMD_TEST_CONNECTION = "test_connection";
// The track_ commands run to CMD_TRACK_UPDATE. CMD_TRACK_SAVE and CMD_TRACKS_LIST are outside the
// array.
inline constexpr const char* CMD_TRACK_CLEAR = "track_clear";
inline constexpr const char* CMD_TRACK_CONFIGURE = "track_configure";
inline constexpr const char* CMD_TRACK_CREATE = "track_create";
inline constexpr const char* CMD_TRACK_CREATE_PATH_FROM_LOGFILE = "track_create_path_from_logfile";
inline constexpr const char* CMD_TRACK_DELETE = "track_delete";
inline constexpr const char* CMD_TRACK_GET = "track_get";
// "track_list" differs by one letter from CMD_TRACKS_LIST ("tracks_list"), which is not in
// VOCAB_COMMANDS.
inline constexpr const char* CMD_TRACK_LIST = "track_list";
inline constexpr const char* CMD_TRACK_SET = "track_set";
inline constexpr const char* CMD_TRACK_UPDATE = "track_update";
inline constexpr const char* CMD_UNREGISTER_DEVICE = "unregister_device";
// "update" is a prefix of "update_device_entry" on the next line.
inline constexpr const char* CMD_UPDATE = "update";
inline constexpr const char* CMD_UPDATE_DEVICE_ENTRY = "update_device_entry";
// "upload" is followed by three upload_ commands: datestring, file and logfile.
inline constexpr const char* CMD_UPLOAD = "upload";
inline constexpr const char* CMD_UPLOAD_DATESTRING = "upload_datestring";
inline constexpr const char* CMD_UPLOAD_FILE = "upload_file";
inline constexpr const char* CMD_UPLOAD_LOGFILE = "upload_logfile";
// The seven validate_ commands differ only after the prefix. Each is a separate entry.
inline constexpr const char* CMD_VALIDATE_ECHO = "validate_echo";
inline constexpr const char* CMD_VALIDATE_NO_RESULT = "validate_no_result";
// The text ends in "delayed", not in RESULT_DELAY's "delay".
inline constexpr const char* CMD_VALIDATE_RESULT_DELAYED = "validate_result_delayed";
inline constexpr const char* CMD_VALIDATE_RESULT_ERROR = "validate_result_error";
inline constexpr const char* CMD_VALIDATE_RESULT_OK = "validate_result_ok";
inline constexpr const char* CMD_VALIDATE_RESULT_PARTIAL = "validate_result_partial";
inline constexpr const char* CMD_VALIDATE_RESULT_WITH_CONTENT = "validate_result_with_content";
// "write" is a prefix of "write_content" on the next line.
inline constexpr const char* CMD_WRITE = "write";
inline constexpr const char* CMD_WRITE_CONTENT = "write_content";
// 147 entries, the count in the template argument; adding a command means raising it and adding
// the name here. The list is not in ascending text order.
inline constexpr std::array<std::string_view, 147> VOCAB_COMMANDS = {CMD_ADD,
                                                                     CMD_BRIDGE,
                                                                     CMD_BUILD_FIRMWARE,
                                                                     CMD_CHANGE_MODE,
                                                                     CMD_CHANGE_PATH,
                                                                     CMD_CHANGE_ROLE,
                                                                     CMD_CHECK,
                                                                     CMD_CHECK_FIRMWARE_UPDATES,
                                                                     CMD_CHECK_LOGIN,
                                                                     CMD_CHECK_SECRET,
                                                                     CMD_CLEAR,
                                                                     CMD_CLEAR_DATA,
                                                                     CMD_COMMIT,
                                                                     CMD_CONFIG_LOG,
                                                                     CMD_CONFIG_READ,
                                                                     CMD_CONFIG_WRITE,
                                                                     CMD_CONNECT,
                                                                     CMD_COUNT,
                                                                     CMD_CREATE_DATESTRING,
                                                                     CMD_DB_DELETE,
                                                                     CMD_DB_INSERT,
                                                                     CMD_DB_SELECT,
                                                                     CMD_DB_UPDATE,
                                                                     CMD_DELETE_DATESTRING,
                                                                     CMD_DELETE_LOGFILE,
                                                                     CMD_DEV1,
                                                                     CMD_DEV2,
                                                                     CMD_DEV3,
                                                                     CMD_DISCONNECT,
                                                                     CMD_DOWNLOAD,
                                                                     CMD_DOWNLOAD_FILE,
                                                                     CMD_DOWNLOAD_FIRMWARE,
                                                                     CMD_EXPORT,
                                                                     CMD_FIRMWARE_UPDATE,
                                                                     CMD_FORWARD,
                                                                     CMD_GET_DEVICE_DETAILS,
                                                                     CMD_GET_DEVICE_ID,
                                                                     CMD_GET_DEVICE_NAME,
                                                                     CMD_GET_DEVICE_STATUS,
                                                                     CMD_GET_LOGFILE_PATH,
                                                                     CMD_GET_MINMAX,
                                                                     CMD_GET_SALT,
                                                                     CMD_GET_STATE,
                                                                     CMD_GET_STATUS,
                                                                     CMD_GET_STRUCTURE,
                                                                     CMD_IMPORT,
                                                                     CMD_IMPORT_LOGFILE,
                                                                     CMD_INSERT,
                                                                     CMD_INSTALL_FIRMWARE,
                                                                     CMD_LAPTIMES_GET_BEST,
                                                                     CMD_LIST,
                                                                     CMD_LIST_DATA_STRUCTURE,
                                                                     CMD_LIST_DATESTRINGS,
                                                                     CMD_LIST_DEVICES,
                                                                     CMD_LIST_DEVICE_IDS,
                                                                     CMD_LIST_DEVICE_NAMES,
                                                                     CMD_LIST_FILES,
                                                                     CMD_LIST_FILES_SD,
                                                                     CMD_LIST_FIRMWARE,
                                                                     CMD_LIST_LOGDATAS,
                                                                     CMD_LIST_LOGNUMS,
                                                                     CMD_LIST_SEGMENTS,
                                                                     CMD_LIST_SIGNAL_IDS,
                                                                     CMD_LIST_SIGNAL_NAMES,
                                                                     CMD_LOAD,
                                                                     CMD_LOAD_DATA_DATABASE,
                                                                     CMD_LOAD_DATA_DIRECT,
                                                                     CMD_LOAD_DATA_FILEPATH,
                                                                     CMD_LOAD_DATA_LOGFILE,
                                                                     CMD_LOAD_DATA_MANEUVER,
                                                                     CMD_LOAD_DATA_TRACK,
                                                                     CMD_LOAD_TO_LOGDATA,
                                                                     CMD_LOGFILE_CONVERT,
                                                                     CMD_LOGFILE_PROCESS,
                                                                     CMD_LOGGING_START,
                                                                     CMD_LOGGING_STOP,
                                                                     CMD_MODIFY_DATA,
                                                                     CMD_MOVE_LOGFILE,
                                                                     CMD_OPEN_DIADEM,
                                                                     CMD_OPEN_FILEPATH,
                                                                     CMD_OPEN_FILE_EXPLORER,
                                                                     CMD_OPEN_LOGFILE,
                                                                     CMD_OPEN_WEB,
                                                                     CMD_PING,
                                                                     CMD_PROCESS_PARAM_UPDATE,
                                                                     CMD_PUBLISH,
                                                                     CMD_PUBLISH_CMD,
                                                                     CMD_READ,
                                                                     CMD_READ_DEVICE_INFO,
                                                                     CMD_REGISTER_DEVICE,
                                                                     CMD_REGISTER_DEVICE_TEMPORARY,
                                                                     CMD_RELOAD,
                                                                     CMD_REMOTE_CONNECT,
                                                                     CMD_REMOTE_DISCONNECT,
                                                                     CMD_RENAME_DATESTRING,
                                                                     CMD_REQUEST,
                                                                     CMD_RESET,
                                                                     CMD_ROLLBACK,
                                                                     CMD_RQST_CONTENT_INFO,
                                                                     CMD_RQST_DATA,
                                                                     CMD_RQST_DATA_PLOT,
                                                                     CMD_RQST_DOWNLOAD,
                                                                     CMD_RQST_DOWNLOAD_PATH,
                                                                     CMD_RQST_FILE_DETAILS,
                                                                     CMD_RQST_NEW_DEVICE_ID,
                                                                     CMD_RQST_STATS,
                                                                     CMD_RQST_VALUES,
                                                                     CMD_SAVE,
                                                                     CMD_SELECT_FILE,
                                                                     CMD_SELECT_LOGFILE,
                                                                     CMD_SEND,
                                                                     CMD_SET,
                                                                     CMD_SET_SECRET,
                                                                     CMD_SET_TIME,
                                                                     CMD_SHUTDOWN,
                                                                     CMD_START,
                                                                     CMD_STOP,
                                                                     CMD_STORE,
                                                                     CMD_TEST1,
                                                                     CMD_TEST2,
                                                                     CMD_TEST3,
                                                                     CMD_TEST_CONNECTION,
                                                                     CMD_TRACK_CLEAR,
                                                                     CMD_TRACK_CONFIGURE,
                                                                     CMD_TRACK_CREATE,
                                                                     CMD_TRACK_CREATE_PATH_FROM_LOGFILE,
                                                                     CMD_TRACK_DELETE,
                                                                     CMD_TRACK_GET,
                                                                     CMD_TRACK_LIST,
                                                                     CMD_TRACK_SET,
                                                                     CMD_TRACK_UPDATE,
                                                                     CMD_UNREGISTER_DEVICE,
                                                                     CMD_UPDATE,
                                                                     CMD_UPDATE_DEVICE_ENTRY,
                                                                     CMD_UPLOAD,
                                                                     CMD_UPLOAD_DATESTRING,
                                                                     CMD_UPLOAD_FILE,
                                                                     CMD_UPLOAD_LOGFILE,
                                                                     CMD_VALIDATE_ECHO,
                                                                     CMD_VALIDATE_NO_RESULT,
                                                                     CMD_VALIDATE_RESULT_DELAYED,
                                                                     CMD_VALIDATE_RESULT_ERROR,
                                                                     CMD_VALIDATE_RESULT_OK,
                                                                     CMD_VALIDATE_RESULT_PARTIAL,
                                                                     CMD_VALIDATE_RESULT_WITH_CONTENT,
                                                                     CMD_WRITE,
                                                                     CMD_WRITE_CONTENT};

// ---- Commands and keys of this program's own services ----
// Beyond the shared lists above, so not part of the VOCAB_* arrays.
inline constexpr const char* CMD_EXPORT_CSV = "export_csv";
// None of these texts is in any VOCAB_* array, so any code that accepts commands by scanning
// VOCAB_COMMANDS rejects them. They need a separate comparison.
inline constexpr const char* CMD_LOAD_DATA_LAPS = "load_data_laps";
inline constexpr const char* CMD_LOAD_DEMO_DAY = "load_demo_day";
inline constexpr const char* CMD_LOG_LAPS = "log_laps";
// "rqst_lap_delta" begins with "rqst_" like the shared rqst_ commands, but a scan of
// VOCAB_COMMANDS does not find it.
inline constexpr const char* CMD_RQST_LAP_DELTA = "rqst_lap_delta";
// "rqst_xy_plot" is distinct from CMD_RQST_DATA_PLOT ("rqst_data_plot").
inline constexpr const char* CMD_RQST_XY_PLOT = "rqst_xy_plot";
// "track_save" follows the track_ pattern of the shared commands but is not one of them.
inline constexpr const char* CMD_TRACK_SAVE = "track_save";
// "tracks_list" differs from CMD_TRACK_LIST's "track_list" by one letter; both exist, in different
// sets.
inline constexpr const char* CMD_TRACKS_LIST = "tracks_list";
// "counts" is separate from KEY_COUNT's "count".
inline constexpr const char* KEY_COUNTS = "counts";
inline constexpr const char* KEY_DELETED = "deleted";
// "d_end" and "d_start" on the next line follow the pattern of KEY_T_END and KEY_T_START but are
// different keys.
inline constexpr const char* KEY_D_END = "d_end";
inline constexpr const char* KEY_D_START = "d_start";
// "dt" is separate from KEY_SAMPLE_DT ("sample_dt") and KEY_T_DELTA ("t_delta").
inline constexpr const char* KEY_DT = "dt";
// "first_groups" is separate from KEY_GROUPS ("groups").
inline constexpr const char* KEY_FIRST_GROUPS = "first_groups";
// "grid_x" and "grid_y" differ only in their last letter, as do the x_/y_ bound keys at the end of
// this block.
inline constexpr const char* KEY_GRID_X = "grid_x";
inline constexpr const char* KEY_GRID_Y = "grid_y";
// "group_pos" joins the group_ keys by its text, but it is not in VOCAB_KEYS.
inline constexpr const char* KEY_GROUP_POS = "group_pos";
// "lap", "laps" and "lap_time" follow. KEY_LAPTIME is "laptime", without the underscore, so a
// dictionary holding one is not found under the other.
inline constexpr const char* KEY_LAP = "lap";
inline constexpr const char* KEY_LAPS = "laps";
inline constexpr const char* KEY_LAP_TIME = "lap_time";
// The text is "length", not KEY_LENGTH's "len". The two constants are different keys.
inline constexpr const char* KEY_PATH_LENGTH = "length";
inline constexpr const char* KEY_QUEUED = "queued";
// "range" is distinct from KEY_I_RANGE and KEY_T_RANGE.
inline constexpr const char* KEY_RANGE = "range";
inline constexpr const char* KEY_REFERENCE = "reference";
// "ref_time" is separate from KEY_REFERENCE ("reference") on the line above.
inline constexpr const char* KEY_REF_TIME = "ref_time";
// "rows" pairs by wording with KEY_COLUMNS ("columns"), which is in the shared list.
inline constexpr const char* KEY_ROWS = "rows";
inline constexpr const char* KEY_STEP = "step";
// "time_group" is separate from KEY_TIME and from every group_ key.
inline constexpr const char* KEY_TIME_GROUP = "time_group";
// "trace_lat" and "trace_lon" on the next line are separate from KEY_LATITUDE and KEY_LONGITUDE.
inline constexpr const char* KEY_TRACE_LAT = "trace_lat";
inline constexpr const char* KEY_TRACE_LON = "trace_lon";
// "track" is also SUBTOPIC_TRACK's text.
inline constexpr const char* KEY_TRACK = "track";
// "x_axis" is a plain key text.
inline constexpr const char* KEY_X_AXIS = "x_axis";
// The four bounds "x_max", "x_min", "y_max" and "y_min" are separate from KEY_MAX and KEY_MIN.
inline constexpr const char* KEY_X_MAX = "x_max";
inline constexpr const char* KEY_X_MIN = "x_min";
inline constexpr const char* KEY_Y_MAX = "y_max";
inline constexpr const char* KEY_Y_MIN = "y_min";

// ---- States ----
inline constexpr const char* STATE_COMPILING = "compiling";
// "connected" and "connecting" on the next line differ only at the end, as do "disconnected" and
// "disconnecting".
inline constexpr const char* STATE_CONNECTED = "connected";
inline constexpr const char* STATE_CONNECTING = "connecting";
inline constexpr const char* STATE_CONVERTING = "converting";
inline constexpr const char* STATE_COPYING = "copying";
// "disabled" pairs with STATE_ENABLED. The texts "enabled" and KEY_ENABLED are the same.
inline constexpr const char* STATE_DISABLED = "disabled";
inline constexpr const char* STATE_DISCONNECTED = "disconnected";
inline constexpr const char* STATE_DISCONNECTING = "disconnecting";
inline constexpr const char* STATE_DOWNLOADING = "downloading";
inline constexpr const char* STATE_ENABLED = "enabled";
// "error" and "failed" on the next line are separate states. "error" is also a key, a result and a
// message type text.
inline constexpr const char* STATE_ERROR = "error";
inline constexpr const char* STATE_FAILED = "failed";
// "finished" is also the text of KEY_FINISHED.
inline constexpr const char* STATE_FINISHED = "finished";
inline constexpr const char* STATE_IDLE = "idle";
inline constexpr const char* STATE_IMPORTING = "importing";
inline constexpr const char* STATE_INITIALIZED = "initialized";
// "off" is a plain state text.
inline constexpr const char* STATE_OFF = "off";
inline constexpr const char* STATE_PROCESSING = "processing";
// "running" is also KEY_RUNNING's text.
inline constexpr const char* STATE_RUNNING = "running";
inline constexpr const char* STATE_SCAN = "scan";
inline constexpr const char* STATE_SELECTED = "selected";
// "started" and "stopped" on the next line are also KEY_STARTED and KEY_STOPPED.
inline constexpr const char* STATE_STARTED = "started";
inline constexpr const char* STATE_STOPPED = "stopped";
inline constexpr const char* STATE_UPLOADING = "uploading";
inline constexpr const char* STATE_ZIPPING = "zipping";
// Unlike VOCAB_TOPICS, these 25 entries are in ascending text order ("connected" comes before
// "connecting" because 'e' sorts before 'i'). Binary search works here only while new states are
// inserted in that order.
inline constexpr std::array<std::string_view, 25> VOCAB_STATES = {
    STATE_COMPILING,   STATE_CONNECTED,    STATE_CONNECTING,    STATE_CONVERTING,  STATE_COPYING,
    STATE_DISABLED,    STATE_DISCONNECTED, STATE_DISCONNECTING, STATE_DOWNLOADING, STATE_ENABLED,
    STATE_ERROR,       STATE_FAILED,       STATE_FINISHED,      STATE_IDLE,        STATE_IMPORTING,
    STATE_INITIALIZED, STATE_OFF,          STATE_PROCESSING,    STATE_RUNNING,     STATE_SCAN,
    STATE_SELECTED,    STATE_STARTED,      STATE_STOPPED,       STATE_UPLOADING,   STATE_ZIPPING};

// ---- Results ----
inline constexpr const char* RESULT_CANCELLED = "cancelled";
// "delay" is distinct from the "delayed" ending of CMD_VALIDATE_RESULT_DELAYED.
inline constexpr const char* RESULT_DELAY = "delay";
// Shares the text "error" with STATE_ERROR, KEY_ERROR and MSG_TYPE_ERROR.
inline constexpr const char* RESULT_ERROR = "error";
// "no" is a prefix of RESULT_NONE's "none" on the next line, so an exact comparison is needed.
inline constexpr const char* RESULT_NO = "no";
// "none" is also TOPIC_NONE and ROLE_NONE.
inline constexpr const char* RESULT_NONE = "none";
// The only result value that topic_check_result accepts under KEY_RESULT; every other entry here
// makes it return false.
inline constexpr const char* RESULT_OK = "ok";
// "partial" counts as failure for topic_check_result, since only "ok" passes.
inline constexpr const char* RESULT_PARTIAL = "partial";
// "timeout" is also KEY_TIMEOUT's text.
inline constexpr const char* RESULT_TIMEOUT = "timeout";
// "yes" pairs with RESULT_NO.
inline constexpr const char* RESULT_YES = "yes";
// Nine entries in ascending text order: "no" is at index 3, just before "none" at index 4.
inline constexpr std::array<std::string_view, 9> VOCAB_RESULTS = {RESULT_CANCELLED, RESULT_DELAY,   RESULT_ERROR,
                                                                  RESULT_NO,        RESULT_NONE,    RESULT_OK,
                                                                  RESULT_PARTIAL,   RESULT_TIMEOUT, RESULT_YES};

// ---- Events ----
inline constexpr const char* EVENT_CLIENT_CONNECTED = "client_connected";
// "client_connected" and "client_disconnected" on the next line are separate from plain
// "connected" and "disconnected", which are also state texts.
inline constexpr const char* EVENT_CLIENT_DISCONNECTED = "client_disconnected";
inline constexpr const char* EVENT_CONNECTED = "connected";
inline constexpr const char* EVENT_DISCONNECTED = "disconnected";
// "discovered" and "removed" are separate from "port_discovered" and "port_removed" on the next
// two lines.
inline constexpr const char* EVENT_DISCOVERED = "discovered";
inline constexpr const char* EVENT_PORT_DISCOVERED = "port_discovered";
inline constexpr const char* EVENT_PORT_REMOVED = "port_removed";
inline constexpr const char* EVENT_REMOVED = "removed";
// The text "role_changed" reverses the word order of CMD_CHANGE_ROLE ("change_role").
inline constexpr const char* EVENT_ROLE_CHANGED = "role_changed";
// Nine entries in ascending text order.
inline constexpr std::array<std::string_view, 9> VOCAB_EVENTS = {
    EVENT_CLIENT_CONNECTED, EVENT_CLIENT_DISCONNECTED, EVENT_CONNECTED, EVENT_DISCONNECTED, EVENT_DISCOVERED,
    EVENT_PORT_DISCOVERED,  EVENT_PORT_REMOVED,        EVENT_REMOVED,   EVENT_ROLE_CHANGED};

// ---- File types ----
inline constexpr const char* FILE_TYPE_GPX = "gpx";
// Extensions are held without a leading dot, so a filename suffix must have its dot removed before
// it is compared with them.
inline constexpr const char* FILE_TYPE_QDL = "qdl";
inline constexpr const char* FILE_TYPE_QEL = "qel";
// "json" comes after "qel", so VOCAB_FILE_TYPES is not in text order and must be searched
// linearly.
inline constexpr const char* FILE_TYPE_JSON = "json";
inline constexpr const char* FILE_TYPE_MAT = "mat";
inline constexpr const char* FILE_TYPE_TXT = "txt";
inline constexpr const char* FILE_TYPE_VBO = "vbo";
inline constexpr const char* FILE_TYPE_ZIP = "zip";
// Eight entries; the count must be changed together with any file type added.
inline constexpr std::array<std::string_view, 8> VOCAB_FILE_TYPES = {FILE_TYPE_GPX,  FILE_TYPE_QDL, FILE_TYPE_QEL,
                                                                     FILE_TYPE_JSON, FILE_TYPE_MAT, FILE_TYPE_TXT,
                                                                     FILE_TYPE_VBO,  FILE_TYPE_ZIP};

// ---- Message types ----
inline constexpr const char* MSG_TYPE_ALERT = "alert";
// "debug" is also TOPIC_DEBUG and KEY_DEBUG.
inline constexpr const char* MSG_TYPE_DEBUG = "debug";
// Shares "error" with a state, a result and a key.
inline constexpr const char* MSG_TYPE_ERROR = "error";
inline constexpr const char* MSG_TYPE_INFO = "info";
// "toast" is a plain message-type text.
inline constexpr const char* MSG_TYPE_TOAST = "toast";
inline constexpr const char* MSG_TYPE_WARNING = "warning";
// Six entries in ascending text order.
inline constexpr std::array<std::string_view, 6> VOCAB_MSG_TYPES = {MSG_TYPE_ALERT, MSG_TYPE_DEBUG, MSG_TYPE_ERROR,
                                                                    MSG_TYPE_INFO,  MSG_TYPE_TOAST, MSG_TYPE_WARNING};

// ---- Roles ----
inline constexpr const char* ROLE_ADMIN = "admin";
// "device" is shared with a topic, a subtopic and a key; see TOPIC_DEVICE.
inline constexpr const char* ROLE_DEVICE = "device";
inline constexpr const char* ROLE_FORWARDING = "forwarding";
// "none" is an ordinary member of VOCAB_ROLES, so a membership test accepts it as a role.
inline constexpr const char* ROLE_NONE = "none";
inline constexpr const char* ROLE_SATELLITE = "satellite";
// "web_client" is a plain role text.
inline constexpr const char* ROLE_WEB_CLIENT = "web_client";
// Six entries in ascending text order.
inline constexpr std::array<std::string_view, 6> VOCAB_ROLES = {ROLE_ADMIN, ROLE_DEVICE,    ROLE_FORWARDING,
                                                                ROLE_NONE,  ROLE_SATELLITE, ROLE_WEB_CLIENT};

// ---- Sync types ----
inline constexpr const char* SYNC_TYPE_BY_DATA_START = "by_data_start";
// All three sync texts begin with "by_", so a prefix test cannot tell them apart.
inline constexpr const char* SYNC_TYPE_BY_TIMESTAMP = "by_timestamp";
inline constexpr const char* SYNC_TYPE_BY_TRACE = "by_trace";
// Three entries in ascending text order.
inline constexpr std::array<std::string_view, 3> VOCAB_SYNC_TYPES = {SYNC_TYPE_BY_DATA_START, SYNC_TYPE_BY_TIMESTAMP,
                                                                     SYNC_TYPE_BY_TRACE};

// ---- Data functions ----
inline constexpr const char* DATA_FUNC_TRACE_ADD = "trace_add";
// Each text begins with "trace_". The shared KEY_TRACE_* texts begin the same way but are keys,
// not data functions.
inline constexpr const char* DATA_FUNC_TRACE_APPLY_FUNC = "trace_apply_func";
inline constexpr const char* DATA_FUNC_TRACE_COPY = "trace_copy";
// "trace_delete" and "trace_delta" on the next line differ by a single letter before the end, so
// only an exact comparison separates them.
inline constexpr const char* DATA_FUNC_TRACE_DELETE = "trace_delete";
inline constexpr const char* DATA_FUNC_TRACE_DELTA = "trace_delta";
// The text is "trace_derive", not the word in the constant name.
inline constexpr const char* DATA_FUNC_TRACE_DERIVATIVE = "trace_derive";
inline constexpr const char* DATA_FUNC_TRACE_INTEGRATE = "trace_integrate";
// "trace_low_pass" has two underscores after the prefix. KEY_FREQ_CUTOFF is a separate key.
inline constexpr const char* DATA_FUNC_TRACE_LOW_PASS = "trace_low_pass";
inline constexpr const char* DATA_FUNC_TRACE_RENAME = "trace_rename";
// "trace_rename" and "trace_resample" differ from the third letter after the prefix.
inline constexpr const char* DATA_FUNC_TRACE_RESAMPLE = "trace_resample";
inline constexpr const char* DATA_FUNC_TRACE_SCALE = "trace_scale";
inline constexpr const char* DATA_FUNC_TRACE_SMOOTH = "trace_smooth";
// "trace_sub" is the counterpart of DATA_FUNC_TRACE_ADD at the top of the list.
inline constexpr const char* DATA_FUNC_TRACE_SUB = "trace_sub";
// 13 entries in ascending text order: "trace_delete", "trace_delta", "trace_derive".
inline constexpr std::array<std::string_view, 13> VOCAB_DATA_FUNCS = {
    DATA_FUNC_TRACE_ADD,    DATA_FUNC_TRACE_APPLY_FUNC, DATA_FUNC_TRACE_COPY,      DATA_FUNC_TRACE_DELETE,
    DATA_FUNC_TRACE_DELTA,  DATA_FUNC_TRACE_DERIVATIVE, DATA_FUNC_TRACE_INTEGRATE, DATA_FUNC_TRACE_LOW_PASS,
    DATA_FUNC_TRACE_RENAME, DATA_FUNC_TRACE_RESAMPLE,   DATA_FUNC_TRACE_SCALE,     DATA_FUNC_TRACE_SMOOTH,
    DATA_FUNC_TRACE_SUB};

// ---- Testbench, simulation and develop modes ----
inline constexpr const char* TB_MODE_POWER_ON = "power_on";
// The three power modes have no array, so code that needs to list or validate them must name each
// constant itself.
inline constexpr const char* TB_MODE_POWER_OFF = "power_off";
inline constexpr const char* TB_MODE_POWER_RANDOM = "power_random";

// The testbench names are collected in a LIST_ array rather than a VOCAB_ one. They share no text
// with TOPIC_TESTBENCH.
inline constexpr const char* TESTBENCH_ESC = "esc";
inline constexpr const char* TESTBENCH_LOADCELL = "loadcell";
inline constexpr const char* TESTBENCH_QUADRO = "quadro";
// Three entries in ascending text order.
inline constexpr std::array<std::string_view, 3> LIST_TESTBENCHES = {TESTBENCH_ESC, TESTBENCH_LOADCELL,
                                                                     TESTBENCH_QUADRO};

// "dmc" is also TOPIC_DMC's text.
inline constexpr const char* SIM_DMC = "dmc";
// A one-element array; a scan of it accepts only "dmc".
inline constexpr std::array<std::string_view, 1> LIST_SIMULATIONS = {SIM_DMC};

// The mockup names differ only in their last digit.
inline constexpr const char* DEVMODE_SKETCH = "sketch";
inline constexpr const char* DEVMODE_MOCKUP1 = "mockup1";
inline constexpr const char* DEVMODE_MOCKUP2 = "mockup2";
inline constexpr const char* DEVMODE_MOCKUP3 = "mockup3";
// Four entries: "sketch" comes first, so this array is not in text order.
inline constexpr std::array<std::string_view, 4> LIST_DEVELOP_MODES = {DEVMODE_SKETCH, DEVMODE_MOCKUP1, DEVMODE_MOCKUP2,
                                                                       DEVMODE_MOCKUP3};

// ---- Whole-number modes ----
// How chart data is reduced to the requested sample count.
inline constexpr int SAMPLE_MODE_NEAREST = 0;
// Plain int constants, not an enum. Any int compiles where a sample mode is expected, so received
// numbers need a range check: the declared modes are exactly 0, 1 and 2.
inline constexpr int SAMPLE_MODE_INTERPOLATE = 1;
// The highest sample mode, 2. A value of 3 or -1 matches none of the three.
inline constexpr int SAMPLE_MODE_MINMAXAVG = 2;
// How messages are framed on a transport.
inline constexpr int TRANS_MODE_PLAIN = 0;
// Plain ints like the sample modes; 1 and 2 share the "PACKAGED" stem, and 0 stands apart.
inline constexpr int TRANS_MODE_PACKAGED = 1;
// The highest transport mode, 2. A check of 0 to 2 covers every mode declared here.
inline constexpr int TRANS_MODE_PACKAGED_ENCRYPTED = 2;

}  // namespace mv
