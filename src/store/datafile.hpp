// Data-set files of the logfiles tree: storing with trace/group ordering and name shortening,
// loading with the repair of old group names, and the per-log shortcuts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/type_data.hpp"
#include "store/logfile_layout.hpp"

namespace mv::store {

// Appends ".mat" when missing, writes "file storing: {}" and replaces the file atomically.
// Throws formats::MatError on failure (e.g. a field name over 31 characters).
void store_mat(const data::Type_Data& Data, std::string filename);
// Appends ".mat" when missing; a missing file gives an empty data set and a console line.
// Throws formats::MatError when the file is not a MAT-file.
data::Type_Data load_mat(std::string filename);

// Groups sorted by name (code points), traces in storing order; copies of the groups.
data::Type_Data sortData_Alphabetic(const data::Type_Data& Data);
// The logfile group order: the known channel groups first, then the others as they are.
std::vector<std::string> sortData_Logfile_names(const data::Type_Data& Data);
data::Type_Data sortData_Logfile(data::Type_Data Data);

struct StoreToPathOptions {
  std::string folder;  // joined before the file name when given
  bool logfile_order = false;
  bool alphabetic = false;
  bool make_folder = false;  // create the file's folder with its parents
};
// Sorts the traces of every group in place, applies the requested group orders, shortens trace
// names over 30 characters and writes the file (see datafile.cpp for the exact steps).
void StoreData_toPath(data::Type_Data& Data, const std::string& filename, const StoreToPathOptions& opt = {});

struct StoreDataOptions {
  std::string postfix;
  bool into_subfolder = true;
  bool logfile_order = false;
  bool alphabetic = false;
  std::string path_logfiles;
};
// Stores a log's data set as LOGnn.mat / LOGnn_postfix.mat (or the text name) in the date
// folder or the log's sub folder, creating the folder. Returns the file path.
std::string StoreData(const data::Type_Data& Data, std::string_view datestring, const LogNum& lognum,
                      const StoreDataOptions& opt = {});

data::Type_Data LoadData_byPath(const std::string& path);
// The processed (or with use_unprocessed the converted) data set of a log, repaired.
data::Type_Data LoadData(std::string_view datestring, const LogNum& lognum, bool use_unprocessed = false,
                         const std::string& path_logfiles = {});
std::optional<data::Type_Data> LoadData_Converted(std::string_view datestring, std::int64_t lognum);
std::optional<data::Type_Data> LoadData_Processed(std::string_view datestring, std::int64_t lognum);
// The day's converted event log, or (use_unprocessed false) its segment in the log's sub folder.
data::Type_Data LoadEventData(std::string_view datestring, std::int64_t eventnum, bool use_unprocessed = true,
                              std::optional<LogNum> lognum = std::nullopt, const std::string& path_logfiles = {});
// The first lap data file of the log's sub folder matching the lap.
std::optional<data::Type_Data> LoadLapData(std::string_view datestring, std::int64_t lognum, std::int64_t lapnum,
                                           const std::string& path_logfiles = {});

}  // namespace mv::store
