// Names in the logfiles tree: date strings, the file-name formats of logs, event logs and their
// side files, and recognition of raw and converted log names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mv::store {

// File-name formats ("{:02}" = whole number, at least two digits; "{}" = text or number).
inline constexpr const char* FILEFORMAT_EVENTLOG_RAW_OLD = "EventLog{:02}.TXT";
inline constexpr const char* FILEFORMAT_EVENTLOG_RAW = "EventLog{:02}.qel";
inline constexpr const char* FILEFORMAT_EVENTLOG = "EventLog{:02}.mat";
inline constexpr const char* FILEFORMAT_COMLOG_RAW_OLD = "COM{:02d}.TXT";
inline constexpr const char* FILEFORMAT_COMLOG_RAW = "COM{:02d}.qel";
inline constexpr const char* FILEFORMAT_COMLOG = "COM{:02d}.mat";
inline constexpr const char* FOLDERFORMAT_LOGFILE = "LOG{:02}";
inline constexpr const char* FILEFORMAT_LOGFILE_EXT = "LOG{:02}.{}";
inline constexpr const char* FILEFORMAT_LOGFILE_RAW_OLD = "LOG{:02}.TXT";
inline constexpr const char* FILEFORMAT_LOGFILE_RAW = "LOG{:02}.qdl";
inline constexpr const char* FILEFORMAT_LOGFILE = "LOG{:02}.mat";
inline constexpr const char* FILEFORMAT_LOGFILE_RAW_CAN = "LOG{:02}_can.qel";
inline constexpr const char* FILEFORMAT_LOGFILE_CAN = "LOG{:02}_can.mat";
inline constexpr const char* FILEFORMAT_LOGFILE_OUT = "LOG{:02}_out.mat";
inline constexpr const char* FILEFORMAT_LOGFILE_POSTFIX = "LOG{:02}_{}.mat";
inline constexpr const char* FILEFORMAT_LOGFILE_POSTFIX_EXT = "LOG{:02}_{}.{}";
inline constexpr const char* FILEFORMAT_VBO_LOGFILE = "LOG{:02}.vbo";
inline constexpr const char* FILEFORMAT_DATA_LAPDATA = "LapData{}_{:02}_{:02}.mat";
inline constexpr const char* FILEFORMAT_DATA_LAPDATA_POSTFIX = "LapData{}_Log{:02}_Lap{:02}{}.mat";
inline constexpr const char* FILEFORMAT_DATA_COURSE_POSTFIX = "LapData{}_Log{:02}_{:02}{}.mat";

inline constexpr const char* FILENAME_PROCESS_PARAM = "process_param.json";
inline constexpr const char* FILENAME_PROCESS_PARAM_SUB = "process_param_{}.json";
inline constexpr const char* FILENAME_CONFIG = "config.txt";
inline constexpr const char* FILENAME_FIRMWARE_BIN = "firmware.bin";
inline constexpr const char* FILENAME_FIRMWARE_UF2 = "firmware.uf2";
inline constexpr const char* FILENAME_README = "README.TXT";
inline constexpr const char* FILENAME_VERSION = "version.json";
inline constexpr const char* FILENAME_BUILD_OUTPUT = "build_output.txt";
inline constexpr const char* FILENAME_CONTENT = "content.txt";
inline constexpr const char* FILENAME_TMP_JSON = "tmp.json";
inline constexpr const char* FILENAME_TMP_JSON_TAG = "tmp_{}.json";
inline constexpr const char* FILENAME_TMP_DATA = "tmp.mat";
inline constexpr const char* FILENAME_TMP_DATA_TAG = "tmp_{}.mat";
inline constexpr const char* FILENAME_CMPLaps = "CompareLab.mat";

// Prefixes and extensions that name recognition looks for (case-sensitive).
inline constexpr std::string_view DATALOGFILE_START = "LOG";
inline constexpr std::string_view EVENTFILE_START = "EventLog";
inline constexpr std::string_view DATALOGFILE_RAW_END = ".qdl";
inline constexpr std::string_view DATALOGFILE_RAW_END_OLD = ".TXT";
inline constexpr std::string_view EVENTFILE_RAW_END = ".qel";
inline constexpr std::string_view EVENTFILE_RAW_END_OLD = ".TXT";
inline constexpr std::string_view LOGFILE_END = ".mat";

// True for "Y-M-D" or "Y-M-D_free text" with decimal digits in Y, M and D (no range check)
// and no slash or backslash anywhere.
bool isValidDatestring(std::string_view name);
// Today's local date as YYYY-MM-DD.
std::string getDateString();

// Raw data log LOGnn.qdl / LOGnn.TXT, nn digits only.
bool isDataLogfileRAW(std::string_view filename);
// Converted data set LOGnn.mat.
bool isDataLogfile(std::string_view filename);
// Raw event log EventLogee.qel / EventLogee.TXT.
bool isEventlogfileRAW(std::string_view filename);
// Converted event log EventLogee.mat.
bool isEventLogfile(std::string_view filename);
// The number of a raw or converted data log name; nullopt for other names.
std::optional<long long> getLogfileNum(std::string_view filename);
// The number of a raw or converted event log name; nullopt for other names.
std::optional<long long> getEventfileNum(std::string_view filename);

}  // namespace mv::store
