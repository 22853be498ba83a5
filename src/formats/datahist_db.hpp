// Loading a data-history database (SQLite 3, table "DATA_HIST") into a data set with the one
// group "Data_History": a trace per table column (scaled to physical units), plus "Time",
// "DDMMYY", "HHMMSS", "delta_Time" and, when positions exist, "Posi_X"/"Posi_Y".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "data/type_data.hpp"

namespace mv::formats {

using DbProgressFn = std::function<void(double)>;

// The data set of a data-history database. device_id, when given and non-zero, selects that
// device's rows of a multi-device file; otherwise all rows are read. The file is opened
// read-only: a missing path gives an empty data set and is never created. Files that are not
// such databases, and tables without rows, give an empty data set (with a log line).
data::Type_Data load_dbdata(const std::filesystem::path& path_db, std::optional<std::int64_t> device_id = std::nullopt,
                            const DbProgressFn& callback_progress = {});

}  // namespace mv::formats
