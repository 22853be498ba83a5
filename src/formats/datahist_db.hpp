// Loading a data-history database (SQLite 3, table "DATA_HIST") into a data set with the one
// group "Data_History": a trace per table column (scaled to physical units), plus "Time",
// "DDMMYY", "HHMMSS", "delta_Time" and, when positions exist, "Posi_X"/"Posi_Y".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/type_data.hpp"

namespace mv::formats {

using DbProgressFn = std::function<void(double)>;

// A file that is not a readable data-history database. query() is the failing SQL text, empty
// when the failure was not a statement; what() names the file and the reason.
class DbDataError : public std::runtime_error {
 public:
  DbDataError(const std::string& message, std::string query = {})
      : std::runtime_error(message), query_(std::move(query)) {}
  const std::string& query() const { return query_; }

 private:
  std::string query_;
};

// Most values (rows x columns) a load takes on; a larger selection is refused.
inline constexpr std::size_t DATAHIST_MAX_CELLS = std::size_t{1} << 28;

// The data set of a data-history database. device_id, when given and non-zero, selects that
// device's rows of a multi-device file; otherwise all rows are read. The file is opened
// read-only: a missing path gives an empty data set and is never created. Files that are not
// such databases, and tables without rows, give an empty data set (with a log line).
data::Type_Data load_dbdata(const std::filesystem::path& path_db, std::optional<std::int64_t> device_id = std::nullopt,
                            const DbProgressFn& callback_progress = {});

// The same, but a file that cannot be read as a data-history database (missing, not a
// database, damaged, no "DATA_HIST" table, no "timestamp" column, too large) throws DbDataError.
data::Type_Data read_dbdata(const std::filesystem::path& path_db, std::optional<std::int64_t> device_id = std::nullopt,
                            const DbProgressFn& callback_progress = {});

}  // namespace mv::formats
