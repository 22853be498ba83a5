// The logfiles tree: path builders for a log's files by (date string, log number), the
// enumeration of date folders, logs and event logs, and existence tests. Every function that
// works below the root takes it last; an empty root means the configured PATH().DIR_LOGFILES.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mv::store {

// A log number, or a text that names the log's files instead.
using LogNum = std::variant<std::int64_t, std::string>;

// A date string or log text that would leave its folder (separators, "." or "..").
class PathError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The name itself when it is one name inside a folder (no separator, not "." or ".."); throws
// PathError naming `what` otherwise. Date strings and log texts from outside pass through it.
std::string_view checked_component(std::string_view name, const char* what);

// The root to use: the given one, or the configured logfiles root.
std::string logfiles_root(const std::string& path_logfiles);

std::string getLogfilefolder(std::string_view datestring, const std::string& path_logfiles = {});
std::string getLogfileSubfolderName(std::int64_t lognum);
std::string getLogfileSubfolder(std::string_view datestring, const LogNum& lognum,
                                const std::string& path_logfiles = {});
// Creates the sub folder and missing parents; returns its path.
std::string CreateLogFileSubfolder(std::string_view datestring, const LogNum& lognum,
                                   const std::string& path_logfiles = {});
std::string getLogRAW_Path(std::string_view datestring, std::int64_t lognum, const std::string& path_logfiles = {});
// LOGnn.mat or LOGnn_postfix.mat in the date folder; a text names the file itself.
std::string getLogfilepath_Converted(std::string_view datestring, const LogNum& lognum, std::string_view postfix = {},
                                     const std::string& path_logfiles = {});
std::string getLogfilepath(std::string_view datestring, std::int64_t lognum, std::string_view extension = "mat",
                           const std::string& path_logfiles = {});
// sub folder / LOGnn_postfix.extension, or for a text sub folder / postfix.extension.
std::string getLogfilepath_Processed(std::string_view datestring, const LogNum& lognum,
                                     std::string_view extension = "mat", std::string_view postfix = "out",
                                     bool make_folder = false, const std::string& path_logfiles = {});
std::string getEventLogRaw_Path(std::string_view datestring, std::int64_t eventnum,
                                const std::string& path_logfiles = {});
std::string getEventLog_Path(std::string_view datestring, std::int64_t eventnum, const std::string& path_logfiles = {});
std::string getEventLogOut_Path(std::string_view datestring, const LogNum& lognum, std::int64_t eventnum,
                                const std::string& path_logfiles = {});
std::string getLogfilefolder_content(std::string_view datestring, const std::string& path_logfiles = {});
std::string getFilename_DataLap(std::string_view datestring, const LogNum& lognum, std::int64_t lapnum,
                                const std::string& path_logfiles = {});
// The name of the folder holding the file.
std::string getDateString_byPath(std::string_view filepath);

// Valid date strings among the root's sub folders, in listing order.
std::vector<std::string> getAllDatestrings(const std::string& path_logfiles = {});
// Raw log numbers (.qdl and .TXT), ascending; a number present in both forms is listed twice.
std::vector<std::int64_t> getAllLogRAWNum(std::string_view datestring, const std::string& path_logfiles = {});
std::vector<std::int64_t> getAllLogNumRaw_byPath(const std::string& folder);
// Converted log numbers (LOGnn.mat), ascending.
std::vector<std::int64_t> getAllLogfileNum(std::string_view datestring, const std::string& path_logfiles = {});
std::vector<std::int64_t> getAllLogfileNum_byPath(const std::string& folder);
// Event-log numbers of raw (.TXT, .qel) or converted (.mat) event logs, ascending.
std::vector<std::int64_t> getAllEventfileNum(std::string_view datestring, bool raw = true,
                                             const std::string& path_logfiles = {});
std::vector<std::int64_t> getAllEventLogNum_byPath(const std::string& folder, bool raw = true);
// Sub numbers k of process_param_k.json in the log's sub folder, ascending.
std::vector<std::int64_t> getAllProcessSubParam(std::string_view datestring, const LogNum& lognum,
                                                const std::string& path_logfiles = {});
// The largest raw log number of the date folder.
std::optional<std::int64_t> getLatestLogfileNum(std::string_view datestring, const std::string& path_logfiles = {});

// Whether LOGnn.qdl (raw) or LOGnn.mat (converted) exists, honouring the requirements.
bool Logfile_exists(std::string_view datestring, std::int64_t lognum, bool require_raw = false,
                    bool require_converted = false, const std::string& path_logfiles = {});

}  // namespace mv::store
